/*
 * Converts between plain text and its stored form, which is UTF-8, then form-style URL encoding,
 * then letter pairs. Decoding undoes the layers in reverse order.
 */
#include "server/security/EncodedText.h"

#include "framework/core/LetterPairs.h"

#include <QByteArray>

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

// "%41+b" becomes "A b". A percent sign without two hex digits after it is kept as it stands.
QByteArray FormUrlDecode(const QByteArray& in)
{
    QByteArray out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        const char c = in[i];
        if (c == '+') {
            out.append(' ');
        } else if (c == '%' && i + 2 < in.size()
                   && HexDigit(in[i + 1]) >= 0 && HexDigit(in[i + 2]) >= 0) {
            out.append(char(HexDigit(in[i + 1]) * 16 + HexDigit(in[i + 2])));
            i += 2;
        } else {
            out.append(c);
        }
    }
    return out;
}

} // namespace

QString DecodeEncodedText(const QString& encoded)
{
    return QString::fromUtf8(FormUrlDecode(DecodeLetterPairBytes(encoded)));
}

QString EncodeEncodedText(const QString& text)
{
    // Spaces are left out of the percent encoding so they can become plus signs. A real plus is
    // already "%2B" by then, so the two stay distinct.
    QByteArray url = text.toUtf8().toPercentEncoding(" ");
    url.replace(' ', '+');
    return EncodeLetterPairBytes(url);
}

} // namespace prismara
