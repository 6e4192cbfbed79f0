/*
 * Turns text into its wire form and back. Encoding goes from UTF-8 bytes through form encoding to
 * letter pairs, and decoding undoes these steps in the opposite order. Names skip the form step.
 */
#include "common/wire/WireText.h"

#include "framework/core/LetterPairs.h"

namespace prismara {

namespace {
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

QByteArray FormUrlDecode(const QByteArray& in)
{
    QByteArray out;
    // Decoding never lengthens the input, so this reservation is enough.
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        const char c = in[i];
        if (c == '+') {
            // Unambiguous, because the encoder writes a real plus sign as "%2b".
            out.append(' ');
        } else if (c == '%' && i + 2 < in.size()
                   && HexDigit(in[i + 1]) >= 0 && HexDigit(in[i + 2]) >= 0) {
            out.append(char(HexDigit(in[i + 1]) * 16 + HexDigit(in[i + 2])));
            // Skips the two digits just used; the loop itself steps past the percent sign.
            i += 2;
        } else {
            out.append(c);
        }
    }
    return out;
}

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
    // Three characters per byte is the worst case, when every byte is escaped.
    out.reserve(bytes.size() * 3);
    for (char c : bytes) {
        if (KeptAsIs(c)) {
            out += QLatin1Char(c);
        } else if (c == ' ') {
            out += QLatin1Char('+');
        } else {
            // Where char is signed, a byte above 0x7F would be negative and index outside the
            // table. The byte 0xE9 becomes "%e9".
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
    // Without the form step, '+' and '%' have no special meaning here, whereas DecodeWireText
    // would interpret them.
    return EncodeLetterPairs(text);
}

QString DecodeWireText(const QString& encoded)
{
    return QString::fromUtf8(FormUrlDecode(DecodeLetterPairBytes(encoded)));
}

} // namespace prismara
