#pragma once

// The client's picture file services: conversion to a configured format,
// resizing, and names in the Temp folder under the program folder.
// Failures throw prismara::imaging::ImagingError with a readable message.

#include "platform/imaging/PictureFormats.h"

#include <QString>

namespace prismara {

// Writes SourceFile as a new file in the Temp folder: Format 0 GIF, 1 PNG,
// 2 JPEG, 3 BMP, 4 TIFF; Quality is the JPEG quality or the TIFF compression
// code. NewFile is cleared first and names the new file on success.
void ConvertImageFile(const QString& SourceFile, int Quality, int Format, QString& NewFile);

// 32 hexadecimal digits and Extension; WithFolder puts the Temp folder in
// front. The folder is not created.
QString PictureTempFileName(const QString& Extension, bool WithFolder);

// Deletes every file in the Temp folder; sub-folders stay. Never fails.
void EmptyTempFolder() noexcept;

} // namespace prismara
