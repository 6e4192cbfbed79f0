#pragma once
// Texts that clients send encoded: SQL texts, criteria and login texts are
// URL-encoded (UTF-8 bytes) and then letter-pair encoded; provider names and
// the upload key carry the letter pairs alone.
#include <QString>

namespace prismara {

// Letter pairs, then URL (form) decoding: "+" is a blank, "%" and two hex
// digits are one byte; the bytes are read as UTF-8.
QString DecodeWireText(const QString& encoded);
// The client's side of DecodeWireText.
QString EncodeWireText(const QString& text);

} // namespace prismara
