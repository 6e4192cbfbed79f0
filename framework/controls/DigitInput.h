#pragma once
#include <QChar>
#include <QString>

namespace prismara {

// Arabic-Indic (U+0660..U+0669) and Eastern Arabic-Indic (U+06F0..U+06F9)
// digits become ASCII digits; the Arabic decimal separator (U+066B) becomes
// ".". Everything else is kept. Numeric edits store what this returns, so a
// user on an Arabic keyboard types numbers without switching layouts.
QChar AsciiDigitOf(QChar c);
QString WithAsciiDigits(const QString& text);

} // namespace prismara
