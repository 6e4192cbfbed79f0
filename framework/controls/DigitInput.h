#pragma once
#include <QChar>
#include <QString>
#include <functional>

class QKeyEvent;
class QLineEdit;

namespace prismara {

// Arabic-Indic (U+0660..U+0669) and Eastern Arabic-Indic (U+06F0..U+06F9)
// digits become ASCII digits; the Arabic decimal separator (U+066B) becomes
// ".". Everything else is kept. Numeric edits store what this returns, so a
// user on an Arabic keyboard types numbers without switching layouts.
QChar AsciiDigitOf(QChar c);
QString WithAsciiDigits(const QString& text);

// A typed printable character for a numeric edit: refused with a beep when
// `accepts` says no, put in as its ASCII digit when it is an Arabic one.
// True when the key was handled here; control keys and shortcuts never are.
bool FilterTypedDigit(QLineEdit& edit, QKeyEvent* event, const std::function<bool(QChar)>& accepts);

} // namespace prismara
