/*
 * Turns bytes into letter pairs and back, and computes the CRC-32 of a file. Encoding a text goes
 * through its UTF-8 bytes. Both decoders share pairCodes, which yields one 16-bit code per pair;
 * the byte decoder cuts each code to 8 bits, while the text decoder first tries the codes as UTF-8
 * and otherwise uses them as characters.
 */
#include "framework/core/LetterPairs.h"

#include "framework/core/ErrorHook.h"

#include <QFile>
#include <QList>
#include <QStringDecoder>

#include <array>
#include <cstdint>

namespace prismara {
namespace {

constexpr char kLetters[] = "ABCDEFGHIJKLMNOP";

// The code of one pair; a missing partner counts as code 0.
char16_t pairCode(QChar low, QChar high)
{
    // Takes 'A' off both letters at once: "CB" gives 2 + 16 * 1 = 18. A lone "C" gives 67 - 1105 =
    // -1038, which wraps to 64498.
    const int code = int(low.unicode()) + 16 * int(high.unicode()) - (65 + 16 * 65);
    return static_cast<char16_t>(code & 0xFFFF);
}

QList<char16_t> pairCodes(const QString& text)
{
    QList<char16_t> codes;
    codes.reserve((text.size() + 1) / 2);
    for (qsizetype i = 0; i < text.size(); i += 2)
        codes.append(pairCode(text.at(i), i + 1 < text.size() ? text.at(i + 1) : QChar(u'\0')));
    return codes;
}

constexpr std::array<std::uint32_t, 256> makeCrcTable()
{
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        // Each entry is the effect of eight single-bit steps on one byte value, so the file loop
        // needs one lookup per byte.
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

constexpr std::array<std::uint32_t, 256> kCrcTable = makeCrcTable();

} // namespace

QString EncodeLetterPairBytes(const QByteArray& bytes)
{
    QString out;
    out.reserve(bytes.size() * 2);
    for (char ch : bytes) {
        // char may be signed; without the cast, bytes from 0x80 up could give a negative index
        // after the shift.
        const auto b = static_cast<unsigned char>(ch);
        out.append(QLatin1Char(kLetters[b & 0x0F]));
        out.append(QLatin1Char(kLetters[b >> 4]));
    }
    return out;
}

QString EncodeLetterPairs(const QString& text)
{
    return EncodeLetterPairBytes(text.toUtf8());
}

QByteArray DecodeLetterPairBytes(const QString& text)
{
    QByteArray out;
    const QList<char16_t> codes = pairCodes(text);
    out.reserve(codes.size());
    for (char16_t code : codes)
        out.append(static_cast<char>(code & 0xFF));
    return out;
}

QString DecodeLetterPairs(const QString& text)
{
    const QList<char16_t> codes = pairCodes(text);
    bool bytesOnly = true;
    QByteArray bytes;
    bytes.reserve(codes.size());
    for (char16_t code : codes) {
        // Such a code is no byte, so the pairs cannot spell UTF-8.
        if (code > 0xFF) {
            bytesOnly = false;
            break;
        }
        bytes.append(static_cast<char>(code));
    }
    if (bytesOnly) {
        // Stateless makes a sequence cut off at the end count as an error, and ConvertInitialBom
        // keeps a leading byte order mark as part of the text.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        // Must be a QString: decoding happens on the conversion to it, and hasError() is
        // meaningful only afterwards.
        QString decoded = utf8.decode(bytes);
        if (!utf8.hasError())
            return decoded;
    }
    QString out;
    out.reserve(codes.size());
    for (char16_t code : codes)
        out.append(QChar(code));
    return out;
}

qint32 FileCrc32(const QString& fileName)
{
    std::uint32_t reg = 0xFFFFFFFFu;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        ReportError(file.errorString());
        return static_cast<qint32>(reg);
    }
    QByteArray buffer(32768, Qt::Uninitialized);
    for (;;) {
        const qint64 got = file.read(buffer.data(), buffer.size());
        if (got < 0) {
            ReportError(file.errorString());
            return static_cast<qint32>(reg);
        }
        if (got == 0)
            break;
        const auto* p = reinterpret_cast<const unsigned char*>(buffer.constData());
        for (qint64 i = 0; i < got; ++i)
            reg = kCrcTable[(reg ^ p[i]) & 0xFF] ^ (reg >> 8);
    }
    // The final inversion applies only to a complete read; an empty file gives 0.
    return static_cast<qint32>(~reg);
}

} // namespace prismara
