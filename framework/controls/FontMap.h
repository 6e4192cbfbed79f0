#pragma once
#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace prismara {

// Forms and settings name Windows fonts ("Tahoma", "Microsoft Sans Serif").
// This is the one place that turns such a name into installed families with
// Latin and Arabic glyphs; unknown names pass through, with the Arabic
// families behind them as fallbacks.
QStringList MappedFontFamilies(const QString& windowsName);

// A font of the mapped families at the given point size.
QFont MappedFont(const QString& windowsName, double points, bool bold = false);

// Windows colour value 0x00BBGGRR (as stored in forms and settings) to QColor.
// A top byte of 0xFF names a system colour; those map to the palette.
QColor WinColor(std::uint32_t bgr);

// Fully transparent colour, for controls that let the parent show through.
inline QColor TransparentColor() { return QColor(0, 0, 0, 0); }

} // namespace prismara
