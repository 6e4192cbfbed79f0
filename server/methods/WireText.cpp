/*
 * Decodes and encodes client texts in two layers, each function undoing the other's steps in
 * reverse.
 */
#include "server/methods/WireText.h"
#include "framework/core/LetterPairs.h"

#include <QByteArray>

namespace prismara {

QString DecodeWireText(const QString& encoded)
{
    QByteArray bytes = DecodeLetterPairBytes(encoded);
    // Must come before percent decoding, or a real plus sent as %2B would turn into a blank.
    bytes.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(bytes));
}

QString EncodeWireText(const QString& text)
{
    QByteArray url = text.toUtf8().toPercentEncoding(QByteArrayLiteral(" "));
    url.replace(' ', '+');
    return EncodeLetterPairBytes(url);
}

} // namespace prismara
