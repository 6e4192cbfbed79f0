#pragma once
#include "framework/controls/Tx11Edit.h"

namespace prismara {

class Tx11BitBtn;

// Keeps a small "..." picker button inside an edit, at the trailing edge (the
// right, or the left in a right-to-left form), and the text clear of it.
// Shared by the plain and the data-aware edit with button.
class Tx11PickerButton : public QObject {
    Q_OBJECT
public:
    explicit Tx11PickerButton(QLineEdit* edit);
    Tx11BitBtn* button() const { return m_button; }
    void place(); // after a resize or a direction change

signals:
    void clicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* m_edit;
    Tx11BitBtn* m_button;
};

// An edit with a "..." button that opens a picker: `_OnButtonClick` fires
// (when the edit is enabled) with the edit as sender, then the focus goes
// into the edit.
class Tx11EditButton : public Tx11Edit {
    Q_OBJECT
    Q_PROPERTY(int _HotKey READ HotKey WRITE setHotKey)
public:
    explicit Tx11EditButton(QWidget* parent = nullptr);

    Tx11BitBtn* innerButton() const { return m_picker->button(); }
    int HotKey() const;
    void setHotKey(int shortCut);

    virtual void ButtonClick();

signals:
    void _OnButtonClick(QObject* sender);

private:
    Tx11PickerButton* m_picker;
};

} // namespace prismara
