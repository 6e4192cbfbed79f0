#pragma once

#include <QSizeF>

namespace prismara::report {

// Every length conversion of the report module lives here.
// Report units are 96-dpi pixels; design surfaces are stored at 0.284 mm per
// pixel; millimetres typed by an operator become design pixels at 3.77953
// pixels per millimetre.
inline constexpr double kUnitsPerInch = 96.0;
inline constexpr double kMmPerDesignPixel = 0.284;
inline constexpr double kPixelsPerMm = 3.77953;
inline constexpr double kPointsPerInch = 72.0;

// Millimetres of paper to report units (and back).
constexpr double unitsFromMm(double mm) { return mm * kPixelsPerMm; }
constexpr double mmFromUnits(double units) { return units / kPixelsPerMm; }
// A design surface pixel to millimetres of the stored page.
constexpr double mmFromDesignPixels(double pixels) { return pixels * kMmPerDesignPixel; }
// Millimetres typed by the operator to design surface pixels.
constexpr double designPixelsFromMm(double mm) { return mm * kPixelsPerMm; }
// Font points to report units.
constexpr double unitsFromPoints(double points) { return points * kUnitsPerInch / kPointsPerInch; }
// Report units to device pixels at a device resolution.
constexpr double deviceScale(double deviceDpi) { return deviceDpi / kUnitsPerInch; }

inline QSizeF unitsFromMm(QSizeF mm) { return {unitsFromMm(mm.width()), unitsFromMm(mm.height())}; }

} // namespace prismara::report
