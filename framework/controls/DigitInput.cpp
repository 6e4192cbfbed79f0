/*
 * Converts Arabic digits to ASCII, in whole texts and as keys are typed into a numeric edit.
 */
#include "framework/controls/DigitInput.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace prismara {

QChar AsciiDigitOf(QChar c)
{
    const char16_t u = c.unicode();
    // Digits keep their distance from the zero of their block, so U+0663 becomes '3'.
    if (u >= 0x0660 && u <= 0x0669)
        return QChar(char16_t('0' + (u - 0x0660)));
    if (u >= 0x06F0 && u <= 0x06F9)
        return QChar(char16_t('0' + (u - 0x06F0)));
    if (u == 0x066B)
        return QChar('.');
    return c;
}

QString WithAsciiDigits(const QString& text)
{
    QString out = text;
    for (QChar& c : out)
        c = AsciiDigitOf(c);
    return out;
}

bool FilterTypedDigit(QLineEdit& edit, QKeyEvent* event, const std::function<bool(QChar)>& accepts)
{
    const QString typed = event->text();
    // Keys without exactly one printable character, such as arrows or Enter, stay with the edit.
    if (typed.size() != 1 || typed[0].unicode() < 32 || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    // Converted first, so the accepts test only has to know ASCII digits and ".".
    const QChar c = AsciiDigitOf(typed[0]);
    if (!accepts(c)) {
        QApplication::beep();
        event->accept();
        return true;
    }
    // The event still carries the original character, so the converted one is inserted here and
    // the key is consumed.
    if (c != typed[0]) {
        edit.insert(QString(c));
        event->accept();
        return true;
    }
    return false;
}

} // namespace prismara
