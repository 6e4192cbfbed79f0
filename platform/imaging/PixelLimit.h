#pragma once

// The largest picture any decode in this program accepts, counted in pixels.
// A small file can declare a huge picture (a 90 KB PNG of 20000 x 20000
// pixels needs gigabytes once decoded), so every decoder asks here first,
// from the picture's header, before it allocates anything.
//
// The one setting: the environment variable PRISMARA_MAX_PICTURE_PIXELS (a
// whole number of pixels) when it is set and valid, else 100,000,000 pixels
// (10000 x 10000, 400 MB as 32-bit colour). SetPixelLimit overrides both.

#include <QSize>
#include <QString>

namespace prismara::imaging {

inline constexpr qint64 kDefaultPixelLimit = 100'000'000;

// The limit in pixels (always at least 1).
qint64 PixelLimit();
// Changes the limit for the whole process; a value below 1 goes back to the
// environment variable or the default.
void SetPixelLimit(qint64 pixels);

// True for a valid size whose width x height is at most PixelLimit().
bool WithinPixelLimit(QSize size);

// "The picture is 20000 x 20000 pixels; pictures of more than 100000000
// pixels are not opened."; with a name, "\"<name>\" is 20000 x ...".
QString PixelLimitMessage(QSize size, const QString& name = {});

} // namespace prismara::imaging
