/*
 * Converts between bytes and Base64 text in groups of three bytes and four characters, each
 * passing through a 24-bit number. The QString functions wrap the byte functions and go through
 * UTF-8. Decoding throws Base64Error on bad input and returns no partial result; empty input gives
 * empty output both ways.
 */
#include "framework/older/Q60Base64.h"

namespace prismara {

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int SextetOf(char c)
{
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}
} // namespace

QByteArray Base64EncodeBytes(const QByteArray& bytes)
{
    QByteArray out;
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (qsizetype i = 0; i < bytes.size(); i += 3) {
        const qsizetype n = std::min<qsizetype>(3, bytes.size() - i);
        // The quint8 step stops bytes above 0x7F from being sign-extended into the other bits.
        // "Ma" gives 0x4D6100, whose sextets 19, 22 and 4 plus one fill make "TWE=".
        quint32 group = quint32(quint8(bytes[i])) << 16;
        if (n > 1) group |= quint32(quint8(bytes[i + 1])) << 8;
        if (n > 2) group |= quint32(quint8(bytes[i + 2]));
        out += kAlphabet[(group >> 18) & 63];
        out += kAlphabet[(group >> 12) & 63];
        out += n > 1 ? kAlphabet[(group >> 6) & 63] : '=';
        out += n > 2 ? kAlphabet[group & 63] : '=';
    }
    return out;
}

QByteArray Base64DecodeBytes(const QByteArray& text)
{
    if (text.size() % 4 != 0)
        throw Base64Error();
    QByteArray out;
    out.reserve(text.size() / 4 * 3);
    for (qsizetype i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        int fill = 0;
        // Fill is recognised only at the end of the last group. Any other '=' reaches SextetOf,
        // gets -1 and throws, as in "A===".
        if (last && text[i + 3] == '=') fill = text[i + 2] == '=' ? 2 : 1;
        quint32 group = 0;
        for (int k = 0; k < 4; ++k) {
            int v = 0;
            if (k < 4 - fill) {
                v = SextetOf(text[i + k]);
                if (v < 0) throw Base64Error();
            }
            // Fill places shift in zeros, so the bytes sit at the same bits in every group.
            group = (group << 6) | quint32(v);
        }
        out += char((group >> 16) & 0xFF);
        if (fill < 2) out += char((group >> 8) & 0xFF);
        if (fill < 1) out += char(group & 0xFF);
    }
    return out;
}

QString Base64Encode(const QString& s)
{
    return QString::fromLatin1(Base64EncodeBytes(s.toUtf8()));
}

QString Base64Decode(const QString& s)
{
    // A character outside Latin-1 can never be part of a Base64 string.
    for (QChar c : s)
        if (c.unicode() > 0x7F) throw Base64Error();
    return QString::fromUtf8(Base64DecodeBytes(s.toLatin1()));
}

} // namespace prismara
