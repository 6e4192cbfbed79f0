#pragma once
#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace prismara {

// Letter-pair encoding: every byte becomes two letters of "ABCDEFGHIJKLMNOP",
// the low four bits first. Texts are encoded through their UTF-8 bytes, so
// Arabic and every other character survive the round trip.
QString EncodeLetterPairs(const QString& text);
// The inverse. Letter pairs that spell valid UTF-8 give that text; anything
// else (stray letters, an odd length) decodes pair by pair to the character
// codes (x - 'A') + 16 * (y - 'A') kept to 16 bits, the odd last letter
// standing alone with a partner of code 0.
QString DecodeLetterPairs(const QString& text);

QString EncodeLetterPairBytes(const QByteArray& bytes);
// Each pair decoded as above, kept to its low 8 bits.
QByteArray DecodeLetterPairBytes(const QString& text);

// CRC-32 (IEEE 802.3, as zlib and PNG) of a file's bytes, as a signed value.
// When the file cannot be opened or read, the error is reported through
// ReportError() and the register as it then stood is returned: -1 when
// opening failed.
qint32 FileCrc32(const QString& fileName);

} // namespace prismara
