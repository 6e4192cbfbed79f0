/*
 * Converts font settings to and from QFont and a comma-separated line. The text order is fixed, so
 * writer and reader must change together.
 */
#include "framework/core/FontText.h"

#include "framework/core/TextHelpers.h"

#include <QStringList>

namespace prismara {

QFont FontSpec::toQFont() const
{
    QFont font(name);
    // Qt rejects sizes of zero or less, so the font keeps its default size.
    if (size > 0)
        font.setPointSize(size);
    font.setBold(bold);
    font.setItalic(italic);
    font.setUnderline(underline);
    font.setStrikeOut(strikeOut);
    return font;
}

FontSpec FontSpec::fromQFont(const QFont& font, qint32 color, int charset)
{
    FontSpec spec;
    spec.name = font.family();
    spec.charset = charset;
    // pointSize() is -1 for a font sized in pixels; the spec then keeps its default of 8.
    spec.size = font.pointSize() > 0 ? font.pointSize() : spec.size;
    spec.color = color;
    spec.bold = font.bold();
    spec.italic = font.italic();
    spec.underline = font.underline();
    spec.strikeOut = font.strikeOut();
    return spec;
}

QString FontToText(const FontSpec& font)
{
    const auto flag = [](bool on) { return on ? QStringLiteral("T") : QStringLiteral("F"); };
    // A default font gives "Tahoma,1,8,-16777208,F,F,F,F"; the colour is written as a signed
    // number.
    return QStringList{font.name, QString::number(font.charset), QString::number(font.size), QString::number(font.color),
                       flag(font.bold), flag(font.italic), flag(font.underline), flag(font.strikeOut)}
        .join(QLatin1Char(','));
}

FontSpec TextToFont(const QString& text)
{
    FontSpec font;
    // The name is assigned unconditionally below, so blank text must leave here to keep the
    // default name.
    if (IsBlank(text))
        return font;
    const SeparatorSet comma{','};
    QString rest = text;
    font.name = ExtractToken(rest, comma);
    for (int* field : {&font.charset, &font.size, &font.color}) {
        int value = 0;
        // For "Arial,0,x" the name and charset 0 are kept, while size, colour and flags stay at
        // their defaults.
        if (!TryStrToInt(ExtractToken(rest, comma), value))
            return font;
        *field = value;
    }
    for (bool* flag : {&font.bold, &font.italic, &font.underline, &font.strikeOut})
        *flag = ExtractToken(rest, comma) == QLatin1String("T");
    return font;
}

} // namespace prismara
