#pragma once

// The resize dialog's scaling routine, also used by the "Tile" effect.

#include <QImage>

namespace prismara::editor {

// The resize types of the resize dialog, in its list order.
enum class ResizeFilter { Spline, Bell, Triangle, Box, Hermite, Lanczos3, Mitchell };

// The source resampled to width x height (ARGB32, alpha kept). Box takes
// the nearest pixel; every other type averages the covered area when
// shrinking and resamples smoothly otherwise. A size of 0 or less gives a
// null picture.
QImage ScalePicture(const QImage& source, int width, int height, ResizeFilter filter = ResizeFilter::Mitchell);

} // namespace prismara::editor
