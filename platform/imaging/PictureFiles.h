#pragma once

// Picture files: conversion to a format, resizing, temporary names. Every
// result goes to a new unique name in the folder the caller gives; a source
// that is not a picture is an error and leaves no file behind.

#include "platform/imaging/PictureFormats.h"

#include <QImage>
#include <QString>

namespace prismara::imaging {

// 32 upper-case hexadecimal digits (the 16 bytes of a new GUID in memory
// order) and the extension as given. With a folder, the folder is put in
// front (with a '/' added when missing). The folder is not created.
QString pictureTempFileName(const QString& extension, const QString& folder = {});

// Reads a whole picture file. Throws ImagingError ("Cannot open file ..." or
// "... is not a picture").
QImage readPictureFile(const QString& path);

// Writes the source as a new file of the format code (0 GIF, 1 PNG, 2 JPEG,
// 3 BMP, 4 TIFF) in the folder and returns its full name. The source is
// never changed. Throws ImagingError; the folder must exist.
QString convertPictureFile(const QString& source, int quality, int formatCode, const QString& folder);

// Stretches the source over width x height pixels (no aspect kept) and
// writes a BMP, 1-bit or 32-bit, under a new name in the folder.
QString resizePictureFile(const QString& source, int width, int height, int pixelsPerInch, bool oneBit,
                          const QString& folder);

// Writes bytes to a new file through a temporary one; throws ImagingError.
void writeNewFile(const QString& path, const QByteArray& bytes);

} // namespace prismara::imaging
