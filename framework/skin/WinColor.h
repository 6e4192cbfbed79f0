#pragma once
#include <QColor>
#include <QtGlobal>

namespace prismara {

// A colour as settings and stored designs keep it: 0x00BBGGRR (red in the
// lowest byte), or 0xFF0000nn for system colour number nn.
using TColor = qint32;

// System colours that code of this framework names.
inline constexpr TColor clWindow = TColor(0xFF000005u);
inline constexpr TColor clWindowText = TColor(0xFF000008u);
inline constexpr TColor clHighlight = TColor(0xFF00000Du);
inline constexpr TColor clHighlightText = TColor(0xFF00000Eu);
inline constexpr TColor clBtnFace = TColor(0xFF00000Fu);
inline constexpr TColor clGrayText = TColor(0xFF000011u);
inline constexpr TColor clBtnText = TColor(0xFF000012u);

inline bool IsSystemColor(TColor c) { return (quint32(c) >> 24) == 0xFFu; }

// The QColor of a stored value. System colours come from the application's
// palette (an unknown number gives the window colour); other top bytes than
// 0 and 0xFF are ignored, as they were.
QColor ColorFromWin(TColor value);
// The stored value of an opaque RGB colour (never a system colour).
TColor WinFromColor(const QColor& color);

} // namespace prismara
