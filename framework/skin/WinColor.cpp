/*
 * Converts between stored TColor values and QColor. Plain colours are taken apart byte by byte,
 * while system colour numbers are looked up in the application's palette on each call. The way
 * back yields plain RGB, so a system colour does not survive a round trip as a system colour.
 */
#include "framework/skin/WinColor.h"

#include <QGuiApplication>
#include <QPalette>

namespace prismara {

namespace {

QColor systemColor(int index)
{
    const QPalette pal = QGuiApplication::palette();
    switch (index) {
    case 5: return pal.color(QPalette::Base);              // window
    case 8: return pal.color(QPalette::Text);              // window text
    case 13: return pal.color(QPalette::Highlight);
    case 14: return pal.color(QPalette::HighlightedText);
    case 15: return pal.color(QPalette::Button);            // button face
    case 16: return pal.color(QPalette::Mid);               // button shadow
    case 17: return pal.color(QPalette::Disabled, QPalette::Text); // grey text
    case 18: return pal.color(QPalette::ButtonText);
    case 20: return pal.color(QPalette::Light);             // button highlight
    case 21: return pal.color(QPalette::Shadow);            // dark shadow
    case 23: return pal.color(QPalette::ToolTipText);
    case 24: return pal.color(QPalette::ToolTipBase);
    default: return pal.color(QPalette::Window);
    }
}

} // namespace

QColor ColorFromWin(TColor value)
{
    const quint32 v = quint32(value);
    // The low byte is the system colour number: clBtnFace, 0xFF00000F, gives 15 and so the
    // palette's Button colour.
    if (IsSystemColor(value))
        return systemColor(int(v & 0xFFu));
    // For example, 0xFBF0E6 gives red 230, green 240 and blue 251.
    return QColor(int(v & 0xFFu), int((v >> 8) & 0xFFu), int((v >> 16) & 0xFFu));
}

TColor WinFromColor(const QColor& color)
{
    // The colour may be held in another model such as HSV, so it is converted first; its alpha is
    // dropped.
    const QColor c = color.toRgb();
    return TColor(quint32(c.red()) | (quint32(c.green()) << 8) | (quint32(c.blue()) << 16));
}

} // namespace prismara
