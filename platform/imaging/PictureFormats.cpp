/*
 * Maps the numeric codes callers pass in to picture formats, file extensions and TIFF
 * compressions.
 */
#include "platform/imaging/PictureFormats.h"

namespace prismara::imaging {

std::optional<PictureFormat> pictureFormatFromCode(int code)
{
    // The bounds are the enum's first and last values, so the cast below gives a named format: 4
    // is Tiff, 5 is refused. A format added at the end needs a higher bound.
    if (code < 0 || code > 4)
        return std::nullopt;
    return static_cast<PictureFormat>(code);
}

QString pictureExtension(PictureFormat format)
{
    switch (format) {
    case PictureFormat::Gif: return QStringLiteral(".GIF");
    case PictureFormat::Png: return QStringLiteral(".PNG");
    case PictureFormat::Jpeg: return QStringLiteral(".JPG");
    case PictureFormat::Bmp: return QStringLiteral(".BMP");
    case PictureFormat::Tiff: return QStringLiteral(".TIF");
    }
    return {};
}

TiffCompression tiffCompressionFromQuality(int quality)
{
    switch (quality) {
    case 3: return TiffCompression::Group3;
    case 4: return TiffCompression::Group4;
    case 5: return TiffCompression::Rle;
    case 6: return TiffCompression::None;
    default: return TiffCompression::Lzw;
    }
}

} // namespace prismara::imaging
