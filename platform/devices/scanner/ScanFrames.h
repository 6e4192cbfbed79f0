#pragma once

// Turns the raw frames of one scanned page into a picture. SANE sends a page
// as one frame (grey or interleaved colour) or, on three-pass scanners, as
// a red, a green and a blue frame; samples are 1, 8 or 16 bits (16-bit ones
// in this machine's byte order; in 1-bit grey, a set bit is black).

#include <QByteArray>
#include <QImage>
#include <QList>

namespace prismara::devices {

enum class FrameKind { Gray, Rgb, Red, Green, Blue };

struct ScanFrame {
    FrameKind kind = FrameKind::Gray;
    int depth = 8;
    int pixelsPerLine = 0;
    int bytesPerLine = 0;
    int lines = 0;          // lines actually received
    QByteArray data;
};

// A null picture when the frames do not form a page (unknown depth, a
// three-pass page missing a colour, sizes that disagree). Grey pages become
// 1-bit, 8-bit or 16-bit grey pictures; colour pages 24-bit or 64-bit colour.
QImage AssemblePage(const QList<ScanFrame>& frames);

} // namespace prismara::devices
