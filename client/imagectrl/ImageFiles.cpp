#include "client/imagectrl/ImageFiles.h"

#include "framework/core/AppPaths.h"
#include "platform/imaging/PictureFiles.h"

namespace prismara {

void ConvertImageFile(const QString& SourceFile, int Quality, int Format, QString& NewFile)
{
    NewFile.clear();
    NewFile = imaging::convertPictureFile(SourceFile, Quality, Format, TempFolder());
}

QString PictureTempFileName(const QString& Extension, bool WithFolder)
{
    return imaging::pictureTempFileName(Extension, WithFolder ? TempFolder() : QString());
}

void EmptyTempFolder() noexcept
{
    try {
        imaging::deleteFilesIn(TempFolder());
    } catch (...) {
        // emptying the Temp folder is best effort
    }
}

} // namespace prismara
