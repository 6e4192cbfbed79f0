/*
 * Encodes texts for the wire. SQL texts become UTF-8, then form encoding, then letter pairs; names
 * go straight to letter pairs.
 */
#include "client/session/WireText.h"

#include "framework/core/LetterPairs.h"

namespace prismara {

namespace {

bool KeptAsIs(char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    switch (c) {
    case '@': case '!': case '$': case '\'': case '(': case ')': case '*': case '-': case '.': case '_':
        return true;
    default:
        return false;
    }
}

} // namespace

QString UrlFormEncode(const QByteArray& bytes)
{
    static const char hex[] = "0123456789abcdef";
    QString out;
    // Three characters per byte is the worst case, "%xx", so the text never has to grow in the
    // loop.
    out.reserve(bytes.size() * 3);
    for (char c : bytes) {
        if (KeptAsIs(c)) {
            out += QLatin1Char(c);
        } else if (c == ' ') {
            out += QLatin1Char('+');
        } else {
            // Unsigned, so that bytes from 0x80 up give hex indexes 0 to 15: é is C3 A9 in UTF-8
            // and becomes "%c3%a9".
            const auto b = static_cast<unsigned char>(c);
            out += QLatin1Char('%');
            out += QLatin1Char(hex[b >> 4]);
            out += QLatin1Char(hex[b & 0x0F]);
        }
    }
    return out;
}

QString EncodeSqlText(const QString& text)
{
    return EncodeLetterPairs(UrlFormEncode(text.toUtf8()));
}

QString EncodeNameText(const QString& text)
{
    return EncodeLetterPairs(text);
}

} // namespace prismara
