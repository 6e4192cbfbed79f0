#include "framework/controls/DigitInput.h"

namespace prismara {

QChar AsciiDigitOf(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= 0x0660 && u <= 0x0669)
        return QChar(char16_t('0' + (u - 0x0660)));
    if (u >= 0x06F0 && u <= 0x06F9)
        return QChar(char16_t('0' + (u - 0x06F0)));
    if (u == 0x066B)
        return QChar('.');
    return c;
}

QString WithAsciiDigits(const QString& text)
{
    QString out = text;
    for (QChar& c : out)
        c = AsciiDigitOf(c);
    return out;
}

} // namespace prismara
