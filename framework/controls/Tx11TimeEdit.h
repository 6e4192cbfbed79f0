#pragma once
#include <QColor>
#include <QLineEdit>
#include <optional>

namespace prismara {

// Reads a typed clock time as HHMM: the text splits at its first "." or ":",
// the hours are the first two characters of the first part ("0" put in
// front when shorter), the minutes the first two of the second ("0" put
// behind), so "9:5" is 950 and "7.3" is 730. Empty when a part is no number.
std::optional<int> ParseTimeText(const QString& text);

// Edit for a clock time held as HHMM. On exit the text is rewritten as
// "HH:MM"; with `_CheckTime` a time outside 00:00..23:59 (minutes over 59
// included) is refused with "Incorrect time." and cancels the action that
// took the focus away.
class Tx11TimeEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(int _FixedSize READ FixedSize WRITE setFixedSize)
    Q_PROPERTY(QColor _ColorEnabled READ ColorEnabled WRITE setColorEnabled)
    Q_PROPERTY(QColor _ColorDisabled READ ColorDisabled WRITE setColorDisabled)
    Q_PROPERTY(bool _CheckTime READ CheckTime WRITE setCheckTime)
public:
    explicit Tx11TimeEdit(QWidget* parent = nullptr);

    int FixedSize() const { return m_fixedSize; }
    void setFixedSize(int preset);
    QColor ColorEnabled() const { return m_colorEnabled; }
    QColor ColorDisabled() const { return m_colorDisabled; }
    void setColorEnabled(const QColor& c) { m_colorEnabled = c; update(); }
    void setColorDisabled(const QColor& c) { m_colorDisabled = c; update(); }
    bool CheckTime() const { return m_checkTime; }
    void setCheckTime(bool value) { m_checkTime = value; }
    bool Readonly() const { return isReadOnly(); }
    void setReadonly(bool value) { setReadOnly(value); }

    // The HHMM value of the text; empty when the text is no time.
    std::optional<int> timeValue() const { return ParseTimeText(text()); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool acceptsChar(QChar c) const;
    int m_fixedSize = 1;
    QColor m_colorEnabled;
    QColor m_colorDisabled;
    bool m_checkTime = false;
};

} // namespace prismara
