/*
 * Turns typed text into an HHMM number and back into "HH:MM". Typing is filtered key by key, which
 * still lets incomplete or impossible times through, so the full check waits until the user leaves
 * the edit. ParseTimeText tests only for digits; the range of the day is tested in focusOutEvent.
 */
#include "framework/controls/Tx11TimeEdit.h"

#include "framework/controls/DigitInput.h"
#include "framework/controls/FixedSize.h"
#include "framework/controls/FocusMoves.h"
#include "framework/controls/FontMap.h"
#include "framework/controls/InputErrors.h"
#include "framework/controls/Tx11Edit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>

namespace prismara {

namespace {

// The digits are checked one by one because toInt alone would also accept a sign or surrounding
// spaces.
std::optional<int> StrictNumber(const QString& digits)
{
    for (QChar c : digits)
        if (c < '0' || c > '9')
            return std::nullopt;
    return digits.toInt();
}

} // namespace

std::optional<int> ParseTimeText(const QString& text)
{
    const QString t = WithAsciiDigits(text);
    qsizetype sep = -1;
    for (qsizetype i = 0; i < t.size(); ++i)
        if (t[i] == '.' || t[i] == ':') {
            sep = i;
            break;
        }
    // Without a separator only the hours are read: "123" gives "12" and no minutes, so 1200. Empty
    // text gives 0, which is midnight.
    QString hours = sep < 0 ? t : t.left(sep);
    QString minutes = sep < 0 ? QString() : t.mid(sep + 1);
    hours = hours.left(2);
    if (hours.size() < 2)
        hours.prepend('0');
    minutes = minutes.left(2);
    if (minutes.size() < 2)
        minutes.append('0');
    const auto h = StrictNumber(hours);
    // A second separator fails here: "1.2:3" splits at the dot and leaves "2:" as minutes.
    const auto m = StrictNumber(minutes);
    if (!h || !m)
        return std::nullopt;
    return *h * 100 + *m;
}

Tx11TimeEdit::Tx11TimeEdit(QWidget* parent)
    : QLineEdit(parent), m_colorEnabled(WinColor(0xFFFFFF)), m_colorDisabled(WinColor(0xF0F0F0))
{
    setFont(MappedFont("Microsoft Sans Serif", 8));
    setFixedSize(1);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, m_colorEnabled);
    setPalette(pal);
}

// Hides QWidget::setFixedSize: the argument is a preset number, not a size in pixels.
void Tx11TimeEdit::setFixedSize(int preset)
{
    m_fixedSize = preset;
    ApplyFixedSize(this, preset);
}

void Tx11TimeEdit::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange) {
        QPalette pal = palette();
        pal.setColor(QPalette::Base, isEnabled() ? m_colorEnabled : m_colorDisabled);
        setPalette(pal);
    }
    QLineEdit::changeEvent(event);
}

bool Tx11TimeEdit::acceptsChar(QChar c) const
{
    QString rest = text();
    // The typed character will replace the selection, so a ":" is accepted when the existing one
    // is selected.
    if (hasSelectedText())
        rest.remove(selectionStart(), selectedText().size());
    if (c >= '0' && c <= '9')
        return true;
    if (c == '.' || c == ':')
        return !rest.contains(c);
    return false;
}

void Tx11TimeEdit::keyPressEvent(QKeyEvent* event)
{
    if (HandleNavigationKey(this, event, true))
        return;
    // These keys carry control characters as their text, so they bypass the digit filter.
    const bool editingKey = event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete;
    if (!editingKey && FilterTypedDigit(*this, event, [this](QChar c) { return acceptsChar(c); }))
        return;
    QLineEdit::keyPressEvent(event);
}

void Tx11TimeEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    if (!IsUserFocusMove(event))
        return;
    const std::optional<int> value = timeValue();
    // 2359 passes, 1275 fails on its minutes and 2400 on the limit. Unreadable text is refused
    // even when m_checkTime is off, but 9975 is then kept as "99:75".
    const bool outOfDay = value && (*value < 0 || *value >= 2360 || *value % 100 > 59);
    if (!value || (m_checkTime && outOfDay)) {
        ReportControlError(IncorrectTimeText(), this, true);
        return;
    }
    // 950 splits into 9 and 50 and becomes "09:50".
    setText(QStringLiteral("%1:%2")
                .arg(*value / 100, 2, 10, QChar('0'))
                .arg(*value % 100, 2, 10, QChar('0')));
}

} // namespace prismara
