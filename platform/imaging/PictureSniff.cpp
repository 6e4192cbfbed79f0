#include "platform/imaging/PictureSniff.h"

namespace prismara::imaging {

SniffedFormat sniffPictureFormat(const QByteArray& bytes)
{
    const auto starts = [&bytes](const char* magic, qsizetype size, qsizetype at = 0) {
        return bytes.size() >= at + size && bytes.mid(at, size) == QByteArray::fromRawData(magic, size);
    };
    if (starts("\xFF\xD8\xFF", 3))
        return SniffedFormat::Jpeg;
    if (starts("\x89PNG\r\n\x1A\n", 8))
        return SniffedFormat::Png;
    if (starts("GIF87a", 6) || starts("GIF89a", 6))
        return SniffedFormat::Gif;
    if (starts("BM", 2) && bytes.size() >= 26)
        return SniffedFormat::Bmp;
    if (starts("II*\0", 4) || starts("MM\0*", 4))
        return SniffedFormat::Tiff;
    if (starts("RIFF", 4) && starts("WEBP", 4, 8))
        return SniffedFormat::WebP;
    if (bytes.size() >= 3 && bytes.at(0) == 'P' && bytes.at(1) >= '1' && bytes.at(1) <= '6'
        && QByteArray(" \t\r\n").contains(bytes.at(2)))
        return SniffedFormat::Pnm;
    if (bytes.size() >= 128 && bytes.at(0) == '\x0A' && QByteArray("\0\2\3\4\5", 5).contains(bytes.at(1))
        && bytes.at(2) == '\x01')
        return SniffedFormat::Pcx;
    // PostScript, EPS (also with its binary header), PDF: documents that only
    // an outside interpreter renders.
    if (starts("%!", 2) || starts("%PDF", 4) || starts("\xC5\xD0\xD3\xC6", 4) || starts("\x04%!", 3))
        return SniffedFormat::Document;
    return SniffedFormat::Unknown;
}

QByteArray sniffedFormatName(SniffedFormat format)
{
    switch (format) {
    case SniffedFormat::Jpeg: return "JPEG";
    case SniffedFormat::Png: return "PNG";
    case SniffedFormat::Gif: return "GIF";
    case SniffedFormat::Bmp: return "BMP";
    case SniffedFormat::Tiff: return "TIFF";
    case SniffedFormat::WebP: return "WEBP";
    case SniffedFormat::Pnm: return "PNM";
    case SniffedFormat::Pcx: return "PCX";
    case SniffedFormat::Unknown:
    case SniffedFormat::Document: break;
    }
    return {};
}

bool isTruncatedJpeg(const QByteArray& bytes)
{
    // Walk the marker segments (which hold thumbnails with end markers of
    // their own) to the first scan; the data after it must reach an end
    // marker. Inside scan data a 0xFF byte is never followed by 0xD9.
    qsizetype at = 2;
    while (at + 4 <= bytes.size()) {
        if (uchar(bytes.at(at)) != 0xFF)
            return true;
        const uchar marker = uchar(bytes.at(at + 1));
        if (marker == 0xFF) {   // fill byte
            ++at;
            continue;
        }
        if (marker == 0xD9)
            return false;
        const int length = (uchar(bytes.at(at + 2)) << 8) | uchar(bytes.at(at + 3));
        if (marker == 0xDA)
            return bytes.indexOf(QByteArray("\xFF\xD9", 2), at + 2 + length) < 0;
        at += 2 + length;
    }
    return true;
}

} // namespace prismara::imaging
