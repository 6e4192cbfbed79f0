/*
 * Turns the Windows font names and colour values kept in forms into Qt fonts and colours. A font
 * name selects a sans or serif list, the list is cut down to the families the font database has,
 * and the rest becomes the family list of a QFont in order of preference. Colours take a separate
 * path that either splits the value into its bytes or asks the application palette.
 */
#include "framework/controls/FontMap.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPalette>

namespace prismara {

namespace {

const QStringList& SansFamilies()
{
    static const QStringList families{"Noto Sans", "Noto Sans Arabic", "DejaVu Sans"};
    return families;
}

const QStringList& SerifFamilies()
{
    static const QStringList families{"Noto Serif", "Noto Naskh Arabic", "DejaVu Serif"};
    return families;
}

// The result keeps the order of `wanted`, because the first family is the preferred one.
QStringList Installed(const QStringList& wanted)
{
    const QStringList all = QFontDatabase::families();
    QStringList found;
    for (const QString& f : wanted)
        if (all.contains(f, Qt::CaseInsensitive))
            found << f;
    return found;
}

} // namespace

QStringList MappedFontFamilies(const QString& windowsName)
{
    const QString name = windowsName.trimmed().toLower();
    static const QStringList sansNames{"tahoma", "microsoft sans serif", "ms sans serif", "arial",
                                       "verdana", "segoe ui", "ms shell dlg", "ms shell dlg 2",
                                       "simplified arabic", "traditional arabic", "arabic transparent"};
    static const QStringList serifNames{"times new roman", "ms serif", "times"};
    QStringList wanted;
    if (name.isEmpty() || sansNames.contains(name))
        wanted = SansFamilies();
    else if (serifNames.contains(name))
        wanted = SerifFamilies();
    else
        wanted = QStringList{windowsName} + SansFamilies();
    QStringList installed = Installed(wanted);
    // With none of the families installed, the requested name still goes in, so the list is never
    // empty and Qt chooses a substitute.
    if (installed.isEmpty())
        installed << windowsName;
    return installed;
}

QFont MappedFont(const QString& windowsName, double points, bool bold)
{
    QFont font;
    const QStringList families = MappedFontFamilies(windowsName);
    font.setFamilies(families);
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    return font;
}

QColor WinColor(std::uint32_t bgr)
{
    // Only the low byte picks a system colour: 0xFF00000F has 15 there and gives Button, and an
    // index not listed gives Window.
    if ((bgr >> 24) == 0xFF) {
        // System colours: the few the framework uses.
        const QPalette pal = QApplication::palette();
        switch (bgr & 0xFF) {
        case 5: return pal.color(QPalette::Base);          // clWindow
        case 8: return pal.color(QPalette::Text);          // clWindowText
        case 15: return pal.color(QPalette::Button);       // clBtnFace
        case 16: return pal.color(QPalette::Dark);         // clBtnShadow
        case 18: return pal.color(QPalette::ButtonText);   // clBtnText
        case 20: return pal.color(QPalette::Light);        // clBtnHighlight
        default: return pal.color(QPalette::Window);
        }
    }
    // Red is the low byte, so 0x800000 becomes (0, 0, 128), a navy blue.
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

} // namespace prismara
