/*
 * Number entry is guarded twice: acceptsChar limits which characters get in by key or composed
 * input, and hasValidNumber judges the whole text when the user moves the focus away. The second
 * check is needed because a partial entry such as "-" passes the first. Each numeric reading
 * converts the text with WithAsciiDigits before parsing, so Arabic-Indic digits count as numbers
 * even before they are stored as ASCII.
 */
#include "framework/core/TextHelpers.h"
#include "framework/controls/Tx11Edit.h"

#include "framework/controls/Bilingual.h"
#include "framework/controls/DigitInput.h"
#include "framework/controls/FixedSize.h"
#include "framework/controls/FocusMoves.h"
#include "framework/controls/FontMap.h"
#include "framework/controls/InputErrors.h"

#include <QApplication>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLocale>
#include <limits>

namespace prismara {

bool IsValidInt32Text(const QString& text)
{
    bool ok = false;
    // Parsing in 64 bits first lets 2147483648 be read as a number and then fail the range
    // comparison below.
    const qlonglong v = WithAsciiDigits(text.trimmed()).toLongLong(&ok);
    return ok && v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max();
}

bool IsValidInt64Text(const QString& text)
{
    bool ok = false;
    WithAsciiDigits(text.trimmed()).toLongLong(&ok);
    return ok;
}

bool IsValidFloatText(const QString& text)
{
    bool ok = false;
    // The C locale keeps "." as the decimal separator whatever the system's regional settings are.
    QLocale::c().toDouble(WithAsciiDigits(text.trimmed()), &ok);
    return ok;
}

bool IsUserFocusMove(const QFocusEvent* event)
{
    const Qt::FocusReason r = event->reason();
    // Switching windows or opening a menu or popup must not set off the check on a half-typed
    // number.
    return r != Qt::ActiveWindowFocusReason && r != Qt::PopupFocusReason &&
           r != Qt::MenuBarFocusReason;
}

Tx11Edit::Tx11Edit(QWidget* parent)
    : QLineEdit(parent), m_colorEnabled(WinColor(0xFFFFFF)), m_colorDisabled(WinColor(0xF0F0F0))
{
    setFont(MappedFont("Microsoft Sans Serif", 8));
    setFixedSize(1);
    // changeEvent reacts only to later changes, so the starting colour is set here.
    applyColor();
}

void Tx11Edit::setFixedSize(int preset)
{
    m_fixedSize = preset;
    ApplyFixedSize(this, preset);
}

void Tx11Edit::applyColor()
{
    QPalette pal = palette();
    pal.setColor(QPalette::Base, isEnabled() ? m_colorEnabled : m_colorDisabled);
    setPalette(pal);
}

void Tx11Edit::changeEvent(QEvent* event)
{
    // Qt also sends this event when a parent is enabled or disabled, so the colour follows that
    // too.
    if (event->type() == QEvent::EnabledChange)
        applyColor();
    QLineEdit::changeEvent(event);
}

int Tx11Edit::AsInteger() const
{
    // The 32-bit range applies even with wide integers on: "3000000000" reads as 0 here.
    if (IsEmpty() || !IsValidInt32Text(text()))
        return 0;
    return WithAsciiDigits(text().trimmed()).toInt();
}

void Tx11Edit::setAsInteger(int value)
{
    setText(QString::number(value));
}

double Tx11Edit::AsFloat() const
{
    bool ok = false;
    const double v = QLocale::c().toDouble(WithAsciiDigits(text().trimmed()), &ok);
    return ok ? v : 0.0;
}

void Tx11Edit::setAsFloat(double value)
{
    // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 is shown as "0.3".
    setText(QLocale::c().toString(value, 'g', 15));
}

bool Tx11Edit::IsEmpty() const
{
    return IsBlank(text());
}

bool Tx11Edit::hasValidNumber() const
{
    // Blank counts as valid, so a number field can be left empty.
    if (text().trimmed().isEmpty())
        return true;
    switch (m_dataEntry) {
    case DeInteger: return m_wideIntegers ? IsValidInt64Text(text()) : IsValidInt32Text(text());
    case DeFloat: return IsValidFloatText(text());
    default: return true;
    }
}

QString Tx11Edit::textWithoutSelection() const
{
    QString t = text();
    // The selection is about to be replaced, so with ".5" selected in "1.5" a new "." is still
    // accepted.
    if (hasSelectedText())
        t.remove(selectionStart(), selectedText().size());
    return t;
}

bool Tx11Edit::acceptsChar(QChar c) const
{
    if (m_dataEntry == DeAnything)
        return true;
    const QString rest = textWithoutSelection();
    if (c.isDigit() && c.unicode() < 128)
        return true;
    if (c == '-')
        return rest.isEmpty();
    if (c == '.' && m_dataEntry == DeFloat)
        return !rest.contains('.');
    return false;
}

void Tx11Edit::keyPressEvent(QKeyEvent* event)
{
    // Navigation keys are taken before the filter, which would otherwise see them first.
    if (HandleNavigationKey(this, event, true))
        return;
    if (m_dataEntry != DeAnything && FilterTypedDigit(*this, event, [this](QChar c) { return acceptsChar(c); }))
        return;
    QLineEdit::keyPressEvent(event);
}

void Tx11Edit::inputMethodEvent(QInputMethodEvent* event)
{
    // Composed input could carry letters past the filter; numbers take none.
    if (m_dataEntry != DeAnything && !event->commitString().isEmpty()) {
        const QString s = WithAsciiDigits(event->commitString());
        // One refused character beeps and drops the whole composed block; nothing is inserted
        // until all have passed.
        for (QChar c : s)
            if (!acceptsChar(c)) {
                QApplication::beep();
                event->accept();
                return;
            }
        insert(s);
        event->accept();
        return;
    }
    QLineEdit::inputMethodEvent(event);
}

void Tx11Edit::focusOutEvent(QFocusEvent* event)
{
    if (m_dataEntry != DeAnything && IsUserFocusMove(event)) {
        if (hasValidNumber()) {
            const QString ascii = WithAsciiDigits(text());
            // setText moves the cursor and drops the undo history, so it is called only when a
            // digit was really converted.
            if (ascii != text())
                setText(ascii); // pasted Arabic-Indic digits are stored as ASCII
        } else {
            // The base class finishes the focus change before the error is reported, and the early
            // return keeps it from running twice.
            QLineEdit::focusOutEvent(event);
            ReportControlError(IncorrectNumberText(), this, false);
            return;
        }
    }
    QLineEdit::focusOutEvent(event);
}

} // namespace prismara
