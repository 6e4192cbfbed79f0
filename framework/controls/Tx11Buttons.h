#pragma once
#include "framework/controls/ButtonParts.h"

#include <QIcon>
#include <QPushButton>
#include <QToolButton>

namespace prismara {

// Push button with a glyph, for OK, Cancel and commands. Its hot key closes a
// dialog with the button's modal result when it has one (without clicked),
// otherwise clicks. A normal click of a button with a modal result closes its
// dialog with that result too. Qt keeps the glyph on the leading side of the
// caption, so it moves to the right in a right-to-left form.
class Tx11BitBtn : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(QString _Caption_a READ Caption_a WRITE setCaption_a)
    Q_PROPERTY(QString _Caption_e READ Caption_e WRITE setCaption_e)
    Q_PROPERTY(QFont _Font_a READ Font_a WRITE setFont_a)
    Q_PROPERTY(QFont _Font_e READ Font_e WRITE setFont_e)
    Q_PROPERTY(QString _Hint_a READ Hint_a WRITE setHint_a)
    Q_PROPERTY(QString _Hint_e READ Hint_e WRITE setHint_e)
    Q_PROPERTY(int _HotKey READ HotKey WRITE setHotKey)
    Q_PROPERTY(int ModalResult READ ModalResult WRITE setModalResult)
public:
    explicit Tx11BitBtn(QWidget* parent = nullptr);
    PRISMARA_BUTTON_MEMBERS(m_parts)

    // 0: none; otherwise the button closes its dialog: mrOk with
    // QDialog::Accepted, mrCancel with QDialog::Rejected, others as they are.
    int ModalResult() const { return m_modalResult; }
    void setModalResult(int value) { m_modalResult = value; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void actForHotKey();
    bool closeDialogWithResult();
    Tx11ButtonParts m_parts;
    int m_modalResult = 0;
};

// Modal results as the forms store them.
enum TxModalResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

// Flat tool button. Before it acts it takes the focus off the form's current
// control, so that control's exit check runs first; a check that refuses with
// an abort (the time edit's) stops the click.
class Tx11SpeedButton : public QToolButton {
    Q_OBJECT
    Q_PROPERTY(QString _Caption_a READ Caption_a WRITE setCaption_a)
    Q_PROPERTY(QString _Caption_e READ Caption_e WRITE setCaption_e)
    Q_PROPERTY(QFont _Font_a READ Font_a WRITE setFont_a)
    Q_PROPERTY(QFont _Font_e READ Font_e WRITE setFont_e)
    Q_PROPERTY(QString _Hint_a READ Hint_a WRITE setHint_a)
    Q_PROPERTY(QString _Hint_e READ Hint_e WRITE setHint_e)
    Q_PROPERTY(int _HotKey READ HotKey WRITE setHotKey)
public:
    explicit Tx11SpeedButton(QWidget* parent = nullptr);
    PRISMARA_BUTTON_MEMBERS(m_parts)

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    Tx11ButtonParts m_parts;
};

// Tool button that shows one icon while enabled and another while disabled
// (none when that one is empty).
class Tx11IconButton : public QToolButton {
    Q_OBJECT
    Q_PROPERTY(QString _Caption_a READ Caption_a WRITE setCaption_a)
    Q_PROPERTY(QString _Caption_e READ Caption_e WRITE setCaption_e)
    Q_PROPERTY(QFont _Font_a READ Font_a WRITE setFont_a)
    Q_PROPERTY(QFont _Font_e READ Font_e WRITE setFont_e)
    Q_PROPERTY(QString _Hint_a READ Hint_a WRITE setHint_a)
    Q_PROPERTY(QString _Hint_e READ Hint_e WRITE setHint_e)
    Q_PROPERTY(int _HotKey READ HotKey WRITE setHotKey)
    Q_PROPERTY(QIcon _IconEnabled READ IconEnabled WRITE setIconEnabled)
    Q_PROPERTY(QIcon _IconDisabled READ IconDisabled WRITE setIconDisabled)
public:
    explicit Tx11IconButton(QWidget* parent = nullptr);
    PRISMARA_BUTTON_MEMBERS(m_parts)

    QIcon IconEnabled() const { return m_iconEnabled; }
    QIcon IconDisabled() const { return m_iconDisabled; }
    void setIconEnabled(const QIcon& icon);
    void setIconDisabled(const QIcon& icon);

protected:
    void changeEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void showIcon();
    Tx11ButtonParts m_parts;
    QIcon m_iconEnabled;
    QIcon m_iconDisabled;
};

} // namespace prismara
