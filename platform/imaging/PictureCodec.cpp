/*
 * Turns bytes into upright QImages and QImages into bytes, with Qt as first choice and
 * GraphicsMagick for the rest. decodePicture sniffs the format, refuses documents and cut-off
 * JPEGs, compares the declared size with the pixel limit and reads with Qt; a recognised format
 * that Qt fails on goes on to decodeWithMagick. encodePicture sends PNG, JPEG and opaque BMP to Qt
 * and the others through toMagick and writeMagick. Decoding reports failure as a null image with a
 * reason, while encoding throws ImagingError.
 */
#include "platform/imaging/PictureCodec.h"

#include "platform/imaging/PictureSniff.h"
#include "platform/imaging/PixelLimit.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QTransform>

#include <Magick++.h>

#include <algorithm>
#include <climits>
#include <mutex>

namespace prismara::imaging {

namespace {

// Both ways into GraphicsMagick, toMagick and decodeWithMagick, call this first. With call_once,
// threads that arrive together wait until the library is ready.
void initializeMagick()
{
    static std::once_flag once;
    std::call_once(once, [] { Magick::InitializeMagick(nullptr); });
}

QString magickMessage(const std::exception& error)
{
    return QString::fromLocal8Bit(error.what());
}

Magick::Image toMagick(const QImage& image)
{
    initializeMagick();
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    // Rows of RGBA8888 are width * 4 bytes, always 32-bit aligned: no padding.
    Magick::Image magick(rgba.width(), rgba.height(), "RGBA", Magick::CharPixel, rgba.constBits());
    // The conversion gave every pixel an alpha byte, so whether transparency counts is taken from
    // the source image, not from rgba.
    magick.matte(image.hasAlphaChannel());
    return magick;
}

QImage fromMagick(Magick::Image& magick)
{
    const int width = int(magick.columns());
    const int height = int(magick.rows());
    QImage image(width, height, QImage::Format_RGBA8888);
    magick.write(0, 0, width, height, "RGBA", Magick::CharPixel, image.bits());
    // An opaque picture must not keep an alpha channel: encodePicture looks at hasAlphaChannel()
    // to choose between a 24-bit and a 32-bit BMP.
    return magick.matte() ? image : image.convertToFormat(QImage::Format_RGB32);
}

QByteArray writeMagick(Magick::Image& magick, const char* format)
{
    Magick::Blob blob;
    // A blob has no file name to take a format from, so the coder is named before writing.
    magick.magick(format);
    magick.write(&blob);
    // The blob owns its memory and dies on return; this QByteArray constructor makes a deep copy.
    return QByteArray(static_cast<const char*>(blob.data()), qsizetype(blob.length()));
}

QByteArray writeWithQt(const QImage& image, const char* format, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    // A negative quality leaves the encoder's default in place; values above 100 are capped, so
    // 250 becomes 100.
    if (quality >= 0)
        writer.setQuality(std::min(quality, 100));
    if (!writer.write(image))
        throw ImagingError(QStringLiteral("Cannot encode the picture: %1").arg(writer.errorString()));
    return bytes;
}

// JPEG has no transparency: transparent parts become white, not black.
QImage flattenedOnWhite(const QImage& image)
{
    if (!image.hasAlphaChannel())
        return image;
    QImage flat(image.size(), QImage::Format_RGB32);
    // A new QImage starts with a default resolution, so the source's is carried over for the
    // encoder to record.
    flat.setDotsPerMeterX(image.dotsPerMeterX());
    flat.setDotsPerMeterY(image.dotsPerMeterY());
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, image);
    return flat;
}

// The picture as it is meant to be seen: EXIF/TIFF orientation 1 to 8 undone.
QImage upright(const QImage& image, int orientation)
{
    // Values 5 to 8 swap the sides: a stored 400 x 300 picture with value 6 turns 90 degrees
    // clockwise into 300 x 400. For 5, mirroring and then turning by 270 moves the pixel at (x, y)
    // to (y, x). Value 1 and values outside the range leave the picture as it is.
    switch (orientation) {
    case 2: return image.mirrored(true, false);
    case 3: return image.mirrored(true, true);
    case 4: return image.mirrored(false, true);
    case 5: return image.mirrored(true, false).transformed(QTransform().rotate(270));
    case 6: return image.transformed(QTransform().rotate(90));
    case 7: return image.mirrored(true, false).transformed(QTransform().rotate(90));
    case 8: return image.transformed(QTransform().rotate(270));
    default: return image;
    }
}

// What GraphicsMagick reads for us: only raster formats its own coders
// decode. Anything else (PostScript, PDF, EPS, SVG, formats it would hand to
// an outside program) is never given to it, so it starts no process.
QImage decodeWithMagick(const QByteArray& bytes, const QByteArray& format, QString& reason)
{
    initializeMagick();
    try {
        Magick::Blob blob(bytes.constData(), std::size_t(bytes.size()));
        Magick::Image header;
        // Naming the coder makes GraphicsMagick use the sniffed format instead of choosing one
        // itself.
        header.magick(format.toStdString());
        header.subImage(0);
        header.subRange(1);
        // ping reads the header without the pixels, so the limit is checked before the full read
        // below.
        header.ping(blob);
        // The cap comes before the cast: 3,000,000,000 columns would not fit an int and could turn
        // negative, whereas 2,147,483,647 still goes through the limit check as a large size.
        const QSize size(int(std::min<std::size_t>(header.columns(), INT_MAX)),
                         int(std::min<std::size_t>(header.rows(), INT_MAX)));
        if (size.isEmpty()) {
            reason = QStringLiteral("is not a picture");
            return {};
        }
        if (!WithinPixelLimit(size)) {
            // Cuts the subject off, leaving "is 20000 x 20000 pixels; ...", so that the caller can
            // put a file name in front.
            reason = PixelLimitMessage(size).mid(QStringLiteral("The picture ").size());
            return {};
        }
        // Only the first frame of an animation or a multi-page file.
        Magick::Image magick;
        magick.magick(format.toStdString());
        magick.subImage(0);
        magick.subRange(1);
        magick.read(blob);
        if (magick.columns() == 0 || magick.rows() == 0) {
            reason = QStringLiteral("is not a picture");
            return {};
        }
        // The pixels are copied as stored and turned afterwards. Swapping the sides does not
        // change the pixel count checked above.
        return upright(fromMagick(magick), int(magick.orientation()));
    } catch (const std::exception&) {
        // Exceptions from ping and read end alike: the library's own text is dropped for the
        // general reason.
        reason = QStringLiteral("is not a picture");
        return {};
    }
}

Magick::CompressionType magickCompression(TiffCompression compression)
{
    switch (compression) {
    case TiffCompression::Lzw: return Magick::LZWCompression;
    case TiffCompression::Group3: return Magick::FaxCompression;
    case TiffCompression::Group4: return Magick::Group4Compression;
    case TiffCompression::Rle: return Magick::RLECompression;
    case TiffCompression::None: return Magick::NoCompression;
    }
    // Reached only with a value outside the enum; it falls back to LZW as
    // tiffCompressionFromQuality does.
    return Magick::LZWCompression;
}

} // namespace

QImage decodePicture(const QByteArray& bytes, QString* error)
{
    // error receives a sentence without its subject, e.g. "is not a picture".
    const auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return QImage();
    };
    const auto tooLarge = [&fail](QSize size) {
        return fail(PixelLimitMessage(size).mid(QStringLiteral("The picture ").size()));
    };
    if (bytes.isEmpty())
        return fail(QStringLiteral("is not a picture (the file is empty)"));
    // The bytes decide the format, whatever the file is called.
    const SniffedFormat sniffed = sniffPictureFormat(bytes);
    if (sniffed == SniffedFormat::Document)
        return fail(QStringLiteral("is not a picture (it is a document such as PostScript or PDF)"));
    // Checked before Qt reads, because a JPEG decoder may return a partly filled picture for a
    // cut-off file and report success.
    if (sniffed == SniffedFormat::Jpeg && isTruncatedJpeg(bytes))
        return fail(QStringLiteral("cannot be used: %1 (it ends before the picture does)")
                        .arg(QLatin1String(kDamagedPictureText)));

    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, sniffedFormatName(sniffed).toLower());
    reader.setDecideFormatFromContent(true);
    // Phones store a photo as the sensor saw it, with an orientation tag:
    // the picture is turned upright here, and stored that way.
    reader.setAutoTransform(true);
    // Some formats give no size before the read. The check is skipped for them, and the allocation
    // limit below is what bounds them in Qt.
    const QSize declared = reader.size();
    if (declared.isValid() && !WithinPixelLimit(declared))
        return tooLarge(declared);
    // Qt's own guard (256 MB by default) follows our limit instead, at up to
    // 8 bytes a pixel (16-bit channels).
    reader.setAllocationLimit(int(std::min<qint64>(PixelLimit() * 8 / (1024 * 1024) + 1, INT_MAX)));
    QImage image = reader.read();
    if (!image.isNull())
        return image;
    // Qt gets its try first, since its plugins may know a format the sniffing does not list.
    // Without a sniffed name there is no coder to give GraphicsMagick.
    if (sniffed == SniffedFormat::Unknown)
        return fail(QStringLiteral("is not a picture"));
    return decodeWithGraphicsMagick(bytes, error);
}

QImage decodeWithGraphicsMagick(const QByteArray& bytes, QString* error)
{
    // Sniffed again because this can be called directly. Unknown bytes and documents give an empty
    // name, which keeps them from reaching GraphicsMagick.
    const QByteArray format = sniffedFormatName(sniffPictureFormat(bytes));
    QString reason = QStringLiteral("is not a picture");
    const QImage image = format.isEmpty() ? QImage() : decodeWithMagick(bytes, format, reason);
    if (image.isNull() && error)
        *error = reason;
    return image;
}

QByteArray encodeBmp(const QImage& image, BmpDepth depth, int pixelsPerInch)
{
    if (image.isNull())
        throw ImagingError(QStringLiteral("No picture to encode"));
    try {
        Magick::Image magick = toMagick(image);
        // Each case overrides the matte flag toMagick took from the source, so the requested depth
        // decides: Argb32 keeps an alpha channel even for an opaque picture.
        switch (depth) {
        case BmpDepth::Mono1:
            magick.matte(false);
            magick.type(Magick::BilevelType);
            break;
        case BmpDepth::True24:
            magick.matte(false);
            magick.type(Magick::TrueColorType);
            break;
        case BmpDepth::Argb32:
            magick.matte(true);
            magick.type(Magick::TrueColorMatteType);
            break;
        }
        // Density is a bare number, so its unit is set with it. Zero or less writes no resolution
        // of its own.
        if (pixelsPerInch > 0) {
            magick.resolutionUnits(Magick::PixelsPerInchResolution);
            magick.density(Magick::Geometry(unsigned(pixelsPerInch), unsigned(pixelsPerInch)));
        }
        return writeMagick(magick, "BMP");
    } catch (const std::exception& error) {
        throw ImagingError(QStringLiteral("Cannot encode the picture as BMP: %1").arg(magickMessage(error)));
    }
}

QByteArray encodePicture(const QImage& image, PictureFormat format, int quality)
{
    if (image.isNull())
        throw ImagingError(QStringLiteral("No picture to encode"));
    switch (format) {
    case PictureFormat::Png:
        return writeWithQt(image, "png", -1);
    case PictureFormat::Jpeg:
        return writeWithQt(flattenedOnWhite(image), "jpeg", quality);
    case PictureFormat::Bmp:
        // Converting to RGB32 first makes palette and grey pictures come out as 24-bit too.
        if (!image.hasAlphaChannel())
            return writeWithQt(image.convertToFormat(QImage::Format_RGB32), "bmp", -1);
        return encodeBmp(image, BmpDepth::Argb32);
    case PictureFormat::Gif:
    case PictureFormat::Tiff:
        break;
    }
    try {
        Magick::Image magick = toMagick(image);
        if (format == PictureFormat::Gif)
            return writeMagick(magick, "GIF");
        // For TIFF the quality is a compression code: 4 selects Group 4, while a JPEG-like 85
        // gives LZW.
        magick.compressType(magickCompression(tiffCompressionFromQuality(quality)));
        return writeMagick(magick, "TIFF");
    } catch (const std::exception& error) {
        throw ImagingError(QStringLiteral("Cannot encode the picture: %1").arg(magickMessage(error)));
    }
}

} // namespace prismara::imaging
