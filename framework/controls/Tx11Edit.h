#pragma once
#include <QColor>
#include <QLineEdit>

namespace prismara {

enum TxDataEntry { DeAnything = 0, DeInteger = 1, DeFloat = 2 };

// The framework's single-line edit: optional whole- or decimal-number entry
// (Arabic-Indic digits are accepted and stored as ASCII), checked when the
// focus leaves; preset widths with the fixed height; Enter, Up and Down move
// between controls; its colour follows its enabled state.
class Tx11Edit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(int _DataEntry READ DataEntry WRITE setDataEntry)
    Q_PROPERTY(int _FixedSize READ FixedSize WRITE setFixedSize)
    Q_PROPERTY(QColor _ColorEnabled READ ColorEnabled WRITE setColorEnabled)
    Q_PROPERTY(QColor _ColorDisabled READ ColorDisabled WRITE setColorDisabled)
public:
    explicit Tx11Edit(QWidget* parent = nullptr);

    TxDataEntry DataEntry() const { return m_dataEntry; }
    void setDataEntry(int value) { m_dataEntry = TxDataEntry(value); }

    int FixedSize() const { return m_fixedSize; }
    void setFixedSize(int preset);

    QColor ColorEnabled() const { return m_colorEnabled; }
    QColor ColorDisabled() const { return m_colorDisabled; }
    void setColorEnabled(const QColor& c) { m_colorEnabled = c; update(); }
    void setColorDisabled(const QColor& c) { m_colorDisabled = c; update(); }

    bool Readonly() const { return isReadOnly(); }
    void setReadonly(bool value) { setReadOnly(value); }

    // Typed access: a blank or bad text reads 0; never throws.
    int AsInteger() const;
    void setAsInteger(int value);
    double AsFloat() const;
    void setAsFloat(double value);
    bool IsEmpty() const;

    // True when the text passes the number check of `_DataEntry`.
    bool hasValidNumber() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

    // Whether `c` may be typed into the current text (after the selection it
    // would replace is removed).
    virtual bool acceptsChar(QChar c) const;
    void applyColor();
    // Whole numbers are checked as 64-bit integers instead of 32-bit ones
    // (the data-aware edit, whose fields may be 64-bit).
    void setWideIntegers(bool on) { m_wideIntegers = on; }

private:
    QString textWithoutSelection() const;

    TxDataEntry m_dataEntry = DeAnything;
    bool m_wideIntegers = false;
    int m_fixedSize = 1;
    QColor m_colorEnabled;
    QColor m_colorDisabled;
};

// Number checks shared with the data-aware edits: the whole text must be a
// 32-bit integer / a decimal number with "." as the separator.
bool IsValidInt32Text(const QString& text);
bool IsValidInt64Text(const QString& text);
bool IsValidFloatText(const QString& text);

// Exit handling of a control whose focus leaves by the user's doing (Tab,
// click, Enter), as opposed to the window losing activation or a popup.
bool IsUserFocusMove(const QFocusEvent* event);

} // namespace prismara
