/*
 * Builds one picture from the raw frames of a page. AssemblePage() first has plausible() check
 * each frame's sizes against its data, and the copying code relies on that, as it does no bounds
 * checks of its own. Grey frames are copied line by line in their own depth, while colour goes
 * sample by sample through sample16(), so interleaved and three-pass pages share one routine.
 */
#include "platform/devices/scanner/ScanFrames.h"

#include <cstring>

namespace prismara::devices {

namespace {

// Sample x of a line as 16 bits (a 1-bit sample is 0 or 65535 as sent).
quint16 sample16(const uchar* line, int x, int depth)
{
    switch (depth) {
    case 1: return (line[x / 8] & (0x80 >> (x % 8))) ? 0xFFFF : 0;
    case 8: return quint16(line[x] * 257);
    default: {
        quint16 value;
        // memcpy avoids a misaligned 16-bit read, since the line pointer has no guaranteed
        // alignment.
        std::memcpy(&value, line + 2 * x, 2);
        return value;
    }
    }
}

bool plausible(const ScanFrame& f)
{
    if (f.depth != 1 && f.depth != 8 && f.depth != 16)
        return false;
    const int channels = f.kind == FrameKind::Rgb ? 3 : 1;
    // Rounded up to whole bytes: 10 grey pixels of 1 bit need (10 + 7) / 8 = 2 bytes, and 100 RGB
    // pixels of 8 bits need 300. A longer line is accepted as padding. The 64-bit arithmetic keeps
    // large sizes from overflowing.
    const qint64 needed = (qint64(f.pixelsPerLine) * channels * f.depth + 7) / 8;
    return f.pixelsPerLine > 0 && f.lines > 0 && f.bytesPerLine >= needed
           && f.data.size() >= qint64(f.bytesPerLine) * f.lines;
}

QImage grayPage(const ScanFrame& f)
{
    const auto* bits = reinterpret_cast<const uchar*>(f.data.constData());
    if (f.depth == 1) {
        QImage image(f.pixelsPerLine, f.lines, QImage::Format_Mono);
        // The bits are copied unchanged, so the colour table has to make 0 white and 1 black.
        image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
        for (int y = 0; y < f.lines; ++y)
            std::memcpy(image.scanLine(y), bits + qint64(y) * f.bytesPerLine, (f.pixelsPerLine + 7) / 8);
        return image;
    }
    const QImage::Format format = f.depth == 8 ? QImage::Format_Grayscale8 : QImage::Format_Grayscale16;
    QImage image(f.pixelsPerLine, f.lines, format);
    const int rowBytes = f.pixelsPerLine * f.depth / 8;
    // QImage aligns its lines to 4 bytes while the scanner has its own bytesPerLine, so the block
    // cannot be copied in one piece.
    for (int y = 0; y < f.lines; ++y)
        std::memcpy(image.scanLine(y), bits + qint64(y) * f.bytesPerLine, rowBytes);
    return image;
}

// Colour from one interleaved frame or three single-colour frames.
QImage colourPage(const ScanFrame* red, const ScanFrame* green, const ScanFrame* blue, bool interleaved)
{
    // The pointers must not be null, and the three depths must be equal, because red's depth
    // decides how all of them are read; AssemblePage() ensures both. Frames of different width or
    // height give a null picture.
    const ScanFrame& first = *red;
    const int width = first.pixelsPerLine;
    const int height = first.lines;
    for (const ScanFrame* f : {green, blue})
        if (f->pixelsPerLine != width || f->lines != height)
            return {};
    const bool deep = first.depth == 16;
    QImage image(width, height, deep ? QImage::Format_RGBX64 : QImage::Format_RGB888);
    // Interleaved data passes the same frame three times, told apart by offsets 0, 1 and 2: pixel
    // 2 takes samples 6, 7 and 8. Separate frames use step 1 and no offset.
    const int step = interleaved ? 3 : 1;
    for (int y = 0; y < height; ++y) {
        const auto line = [y](const ScanFrame* f) {
            return reinterpret_cast<const uchar*>(f->data.constData()) + qint64(y) * f->bytesPerLine;
        };
        const uchar* r = line(red);
        const uchar* g = line(green);
        const uchar* b = line(blue);
        if (deep) {
            auto* out = reinterpret_cast<QRgba64*>(image.scanLine(y));
            for (int x = 0; x < width; ++x)
                out[x] = QRgba64::fromRgba64(sample16(r, x * step, 16), sample16(g, x * step + (interleaved ? 1 : 0), 16),
                                             sample16(b, x * step + (interleaved ? 2 : 0), 16), 0xFFFF);
        } else {
            uchar* out = image.scanLine(y);
            for (int x = 0; x < width; ++x) {
                out[3 * x] = uchar(sample16(r, x * step, first.depth) >> 8);
                out[3 * x + 1] = uchar(sample16(g, x * step + (interleaved ? 1 : 0), first.depth) >> 8);
                out[3 * x + 2] = uchar(sample16(b, x * step + (interleaved ? 2 : 0), first.depth) >> 8);
            }
        }
    }
    return image;
}

} // namespace

QImage AssemblePage(const QList<ScanFrame>& frames)
{
    for (const ScanFrame& f : frames)
        if (!plausible(f))
            return {};
    if (frames.size() == 1 && frames[0].kind == FrameKind::Gray)
        return grayPage(frames[0]);
    if (frames.size() == 1 && frames[0].kind == FrameKind::Rgb)
        return colourPage(&frames[0], &frames[0], &frames[0], true);
    const ScanFrame* red = nullptr;
    const ScanFrame* green = nullptr;
    const ScanFrame* blue = nullptr;
    // The frames may come in any order. A repeated colour overwrites its pointer and leaves
    // another one null, so red, red, green is refused below.
    for (const ScanFrame& f : frames) {
        if (f.kind == FrameKind::Red)
            red = &f;
        else if (f.kind == FrameKind::Green)
            green = &f;
        else if (f.kind == FrameKind::Blue)
            blue = &f;
    }
    // An empty list also ends here and gives a null picture.
    if (frames.size() != 3 || !red || !green || !blue || red->depth != green->depth || red->depth != blue->depth)
        return {};
    return colourPage(red, green, blue, false);
}

} // namespace prismara::devices
