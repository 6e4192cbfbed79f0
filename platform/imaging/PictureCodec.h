#pragma once

// Reading and writing pictures in memory. Qt reads and writes what it can;
// GraphicsMagick reads what Qt cannot and writes GIF, compressed TIFF and
// 1- and 32-bit BMP. No encoder is written here by hand.

#include "platform/imaging/PictureFormats.h"

#include <QByteArray>
#include <QImage>

namespace prismara::imaging {

// A null image when the bytes are not a picture or declare more pixels than
// PixelLimit() (PixelLimit.h); the size is read from the header before any
// pixel memory is taken. error, when given, receives the reason as a
// sentence without its subject ("is not a picture").
// The format is judged from the first bytes (PictureSniff.h), never from a
// name: documents (PostScript, PDF, EPS) are refused, a JPEG without its end
// is refused as damaged. An EXIF or TIFF orientation is applied, so the
// pixels come out upright; of an animation or a multi-page file only the
// first frame is read.
QImage decodePicture(const QByteArray& bytes, QString* error = nullptr);

// The fallback decodePicture uses when Qt cannot read a raster format
// GraphicsMagick's own coders read (TIFF, BMP, PCX, ...): never a format
// that would start an outside program. Same contract as decodePicture.
QImage decodeWithGraphicsMagick(const QByteArray& bytes, QString* error = nullptr);

// Encodes a picture in one of the conversion formats. Quality: JPEG encoder
// quality 0..100 (negative: the encoder's default); TIFF compression (see
// tiffCompressionFromQuality); ignored for GIF, PNG and BMP. BMP is 32-bit
// when the picture has transparency, else 24-bit. Throws ImagingError.
QByteArray encodePicture(const QImage& image, PictureFormat format, int quality);

// A BMP of the given depth; pixelsPerInch > 0 is written as the resolution.
QByteArray encodeBmp(const QImage& image, BmpDepth depth, int pixelsPerInch = 0);

} // namespace prismara::imaging
