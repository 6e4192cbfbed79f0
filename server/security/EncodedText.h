#pragma once
// Texts that clients send "encoded": the URL-encoded UTF-8 bytes of the text,
// then letter-pair encoded (login names and passwords, SQL texts, criteria).
#include <QString>

namespace prismara {

// The text back: letter pairs decoded, then form-URL decoding ("+" is a
// blank, "%" and two hex digits one byte; a "%" without them stays as it
// is), the bytes read as UTF-8.
QString DecodeEncodedText(const QString& encoded);

// The inverse, as a client builds it (for tests and tools).
QString EncodeEncodedText(const QString& text);

} // namespace prismara
