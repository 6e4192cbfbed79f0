/*
 * Chooses fonts for drawing report text: a design's font name is looked up in a fixed table of
 * substitute families, and the result is combined with the design's size and style into a QFont.
 * The family lists and the table are built on first use and kept for the life of the program.
 * reportFont relies on installedFamiliesFor for the names and adds the scaling by resolution
 * itself.
 */
#include "platform/report/FontMap.h"

#include <QHash>

namespace prismara::report {

namespace {

const QStringList& sansFamilies()
{
    // knownFonts keeps the address of this list, so it has to be static; the order matters, as Qt
    // tries families from first to last.
    static const QStringList families{QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans"),
                                      QStringLiteral("Noto Sans Arabic")};
    return families;
}

const QStringList& serifFamilies()
{
    static const QStringList families{QStringLiteral("DejaVu Serif"), QStringLiteral("Noto Serif"),
                                      QStringLiteral("Noto Naskh Arabic")};
    return families;
}

const QStringList& monoFamilies()
{
    static const QStringList families{QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Noto Sans Mono"),
                                      QStringLiteral("Noto Sans Arabic")};
    return families;
}

const QStringList& naskhFamilies()
{
    static const QStringList families{QStringLiteral("Noto Naskh Arabic"), QStringLiteral("DejaVu Serif")};
    return families;
}

const QStringList& kufiFamilies()
{
    static const QStringList families{QStringLiteral("Noto Kufi Arabic"), QStringLiteral("Noto Sans Arabic"),
                                      QStringLiteral("DejaVu Sans")};
    return families;
}

const QHash<QString, const QStringList*>& knownFonts()
{
    // Keys are in lower case because installedFamiliesFor lowers the name before the lookup; a key
    // with a capital letter would never match.
    static const QHash<QString, const QStringList*> map{
        {QStringLiteral("tahoma"), &sansFamilies()},
        {QStringLiteral("arial"), &sansFamilies()},
        {QStringLiteral("verdana"), &sansFamilies()},
        {QStringLiteral("segoe ui"), &sansFamilies()},
        {QStringLiteral("ms sans serif"), &sansFamilies()},
        {QStringLiteral("microsoft sans serif"), &sansFamilies()},
        {QStringLiteral("calibri"), &sansFamilies()},
        {QStringLiteral("times new roman"), &serifFamilies()},
        {QStringLiteral("georgia"), &serifFamilies()},
        {QStringLiteral("courier new"), &monoFamilies()},
        {QStringLiteral("courier"), &monoFamilies()},
        {QStringLiteral("traditional arabic"), &naskhFamilies()},
        {QStringLiteral("simplified arabic"), &naskhFamilies()},
        {QStringLiteral("arabic typesetting"), &naskhFamilies()},
        {QStringLiteral("andalus"), &naskhFamilies()},
        {QStringLiteral("arial unicode ms"), &sansFamilies()},
        {QStringLiteral("ae_kufi"), &kufiFamilies()},
    };
    return map;
}

} // namespace

QStringList installedFamiliesFor(const QString& designFont)
{
    const QString key = designFont.trimmed().toLower();
    if (const auto it = knownFonts().constFind(key); it != knownFonts().constEnd())
        return **it;
    QStringList families;
    // An unknown name such as "Foo" gives Foo, DejaVu Sans, Noto Sans, Noto Sans Arabic; a blank
    // name gives the last three.
    if (!key.isEmpty())
        families << designFont.trimmed();
    families << sansFamilies();
    return families;
}

QFont reportFont(const TfrxFont& font, double deviceDpi)
{
    QFont qfont;
    qfont.setFamilies(installedFamiliesFor(font.Name));
    // Text is drawn through a painter scaled by dpi / 96, so the font itself
    // is sized as if on a 96-dpi device.
    const double size = font.Size > 0 ? font.Size : 10.0;
    // At 300 dpi a 10-point font becomes 3.2 points, which the painter's scale of 3.125 brings
    // back to 10.
    qfont.setPointSizeF(size * 96.0 / deviceDpi);
    // Style is a set of bits, so several of these can hold at once.
    qfont.setBold(font.Style & FontBold);
    qfont.setItalic(font.Style & FontItalic);
    qfont.setUnderline(font.Style & FontUnderline);
    qfont.setStrikeOut(font.Style & FontStrikeOut);
    qfont.setHintingPreference(QFont::PreferNoHinting);
    return qfont;
}

} // namespace prismara::report
