#pragma once

// What a picture file is, judged from its first bytes (never from its name):
// the raster formats this program reads, the document formats it refuses,
// and whether a JPEG stops before its end.

#include <QByteArray>

namespace prismara::imaging {

enum class SniffedFormat { Unknown, Jpeg, Png, Gif, Bmp, Tiff, WebP, Pnm, Pcx, Document };

SniffedFormat sniffPictureFormat(const QByteArray& bytes);

// The format's name for Qt's readers and for GraphicsMagick's coders, empty
// for Unknown and Document.
QByteArray sniffedFormatName(SniffedFormat format);

// A JPEG whose image data has no end marker: cut off in transfer or on disk.
bool isTruncatedJpeg(const QByteArray& bytes);

} // namespace prismara::imaging
