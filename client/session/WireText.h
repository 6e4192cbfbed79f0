#pragma once
#include <QByteArray>
#include <QString>

namespace prismara {

// HTTP form encoding of bytes: letters, digits, '@' and ! $ ' ( ) * - . _
// stay, a blank becomes '+', every other byte "%xx" in lower-case hex.
QString UrlFormEncode(const QByteArray& bytes);

// SQL texts, criteria, login names and passwords travel as the form encoding
// of their UTF-8 bytes, then letter pairs; the server reverses both steps.
QString EncodeSqlText(const QString& text);
// Provider names and the upload key travel as letter pairs alone.
QString EncodeNameText(const QString& text);

} // namespace prismara
