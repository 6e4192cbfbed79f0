#pragma once
// The text encodings on the wire between the programs. SQL texts, criteria,
// login names and passwords travel as the HTTP form encoding of their UTF-8
// bytes, then letter pairs; provider names and the upload key as letter
// pairs alone. The client encodes, the server decodes: one implementation
// serves both so the two sides cannot drift apart.
#include <QByteArray>
#include <QString>

namespace prismara {

// HTTP form encoding of bytes: letters, digits, '@' and ! $ ' ( ) * - . _
// stay, a blank becomes '+', every other byte "%xx" in lower-case hex.
QString UrlFormEncode(const QByteArray& bytes);

// Form encoding of the UTF-8 bytes, then letter pairs.
QString EncodeSqlText(const QString& text);
// Letter pairs alone.
QString EncodeNameText(const QString& text);

// The inverse of EncodeSqlText: letter pairs decoded, then form decoding
// ("+" is a blank, "%" and two hex digits one byte; a "%" without them stays
// as it is), the bytes read as UTF-8.
QString DecodeWireText(const QString& encoded);

} // namespace prismara
