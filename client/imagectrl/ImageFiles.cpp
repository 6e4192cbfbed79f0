/*
 * Hands picture conversion, temporary names and clean-up to the imaging and framework layers,
 * supplying the Temp folder.
 */
#include "client/imagectrl/ImageFiles.h"

#include "framework/core/AppPaths.h"
#include "framework/core/TempFolder.h"
#include "platform/imaging/PictureFiles.h"

namespace prismara {

void ConvertImageFile(const QString& SourceFile, int Quality, int Format, QString& NewFile)
{
    // If the conversion throws, the caller is left with an empty name.
    NewFile.clear();
    NewFile = imaging::convertPictureFile(SourceFile, Quality, Format, TempFolder());
}

QString PictureTempFileName(const QString& Extension, bool WithFolder)
{
    return imaging::pictureTempFileName(Extension, WithFolder ? TempFolder() : QString());
}

void EmptyTempFolder() noexcept
{
    ClearTempFolder();
}

} // namespace prismara
