/*
 * Keeps one pixels-per-millimetre scale per axis for the whole program and divides by it; both
 * ways of setting it leave a value above zero, so the conversions never divide by zero.
 */
#include "client/carddesign/PixelMMConverter.h"

#include <QGuiApplication>
#include <QScreen>

namespace prismara {

namespace {
constexpr double kMmPerInch = 25.4;
constexpr double kDefaultPixelsPerMm = 96.0 / kMmPerInch;
} // namespace

double TPixelMMConverter::s_horizontal = kDefaultPixelsPerMm;
double TPixelMMConverter::s_vertical = kDefaultPixelsPerMm;

void TPixelMMConverter::GetPixelsPerMM(const QScreen* screen)
{
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // With no screen at all the previous scale stays.
    if (!screen)
        return;
    const QSizeF mm = screen->physicalSize();
    const QSize pixels = screen->size();
    // 1920 pixels over 480 mm give 4 pixels per mm, so PixelsToMMHorz(103) is 25; a width of 0
    // switches to logical DPI.
    s_horizontal = mm.width() > 0 ? pixels.width() / mm.width() : screen->logicalDotsPerInchX() / kMmPerInch;
    s_vertical = mm.height() > 0 ? pixels.height() / mm.height() : screen->logicalDotsPerInchY() / kMmPerInch;
    if (s_horizontal <= 0)
        s_horizontal = kDefaultPixelsPerMm;
    if (s_vertical <= 0)
        s_vertical = kDefaultPixelsPerMm;
}

void TPixelMMConverter::SetPixelsPerMM(double horizontal, double vertical)
{
    s_horizontal = horizontal > 0 ? horizontal : kDefaultPixelsPerMm;
    s_vertical = vertical > 0 ? vertical : kDefaultPixelsPerMm;
}

int TPixelMMConverter::PixelsToMMHorz(int pixels)
{
    return int(pixels / s_horizontal);
}

int TPixelMMConverter::PixelsToMMVert(int pixels)
{
    return int(pixels / s_vertical);
}

} // namespace prismara
