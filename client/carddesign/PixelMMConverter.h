#pragma once
// Screen pixels to millimetres from the display's physical size. The values
// are shared by every ruler; tests set them directly because offscreen and
// Xvfb displays report different sizes.
class QScreen;

namespace prismara {

class TPixelMMConverter {
public:
    // Reads the screen: pixels / physical millimetres per axis. A screen
    // that reports no physical size falls back to its logical DPI.
    static void GetPixelsPerMM(const QScreen* screen);
    static void SetPixelsPerMM(double horizontal, double vertical);
    static double PixelsPerMMHorz() { return s_horizontal; }
    static double PixelsPerMMVert() { return s_vertical; }
    // Whole millimetres, truncated toward zero.
    static int PixelsToMMHorz(int pixels);
    static int PixelsToMMVert(int pixels);

private:
    static double s_horizontal;
    static double s_vertical;
};

} // namespace prismara
