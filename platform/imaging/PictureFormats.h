#pragma once

#include <QString>

#include <optional>
#include <stdexcept>

namespace prismara::imaging {

// Any failure of a picture operation: unreadable source, a source that is
// not a picture, an unknown format code, a target that cannot be written.
class ImagingError : public std::runtime_error {
public:
    explicit ImagingError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// Part of the reason a damaged picture file (a JPEG cut off) is refused with,
// so callers can tell it from a file that is no picture at all.
inline constexpr char kDamagedPictureText[] = "the picture file is damaged";

// Format codes of picture conversion; the numbers are stored in settings.
enum class PictureFormat { Gif = 0, Png = 1, Jpeg = 2, Bmp = 3, Tiff = 4 };

std::optional<PictureFormat> pictureFormatFromCode(int code);
// ".GIF", ".PNG", ".JPG", ".BMP", ".TIF"
QString pictureExtension(PictureFormat format);

// TIFF compression chosen by the quality argument: 2 LZW, 3 CCITT group 3,
// 4 CCITT group 4, 5 RLE, 6 none; any other value LZW.
enum class TiffCompression { Lzw, Group3, Group4, Rle, None };
TiffCompression tiffCompressionFromQuality(int quality);

enum class BmpDepth { Mono1, True24, Argb32 };

} // namespace prismara::imaging
