/*
 * Declares a small helper that remembers a focus target and two buttons that each hold one as a
 * member. The buttons forward their _FocusControl property to the helper, so the target is stored
 * in one place. The colour button also delegates its captions, fonts and hot key to m_parts and
 * keeps only colours and hover state itself.
 */
#pragma once
// The older set's buttons: the framework's bit button with a control that
// takes the focus after a click, and a button painted in its own colours.
#include "framework/controls/ButtonParts.h"
#include "framework/controls/Tx11Buttons.h"

#include <QPointer>
#include <QPushButton>

namespace prismara {

// Moves the focus to a control after a click; failures are ignored.
class Tx60FocusAfterClick {
public:
    // Connects to the button's clicked signal at once; the target may be set later, and until then
    // a click moves nothing.
    explicit Tx60FocusAfterClick(QAbstractButton* button);
    QWidget* control() const { return m_control; }
    void setControl(QWidget* control) { m_control = control; }

private:
    // A QPointer, so a deleted target reads as null instead of dangling.
    QPointer<QWidget> m_control;
};

// Adds only the focus target, the About text and a bold English font to the base button; painting
// and events stay with Tx11BitBtn.
class Tx60BitBtn : public Tx11BitBtn {
    Q_OBJECT
    Q_PROPERTY(QString About READ About WRITE setAbout STORED false)
    Q_PROPERTY(QWidget* _FocusControl READ FocusControl WRITE setFocusControl)
    Q_PROPERTY(bool _ChangeAnchors MEMBER _ChangeAnchors)
public:
    explicit Tx60BitBtn(QWidget* parent = nullptr);
    QString About() const;
    // Accepts and drops the value, so the property can be written but its text stays fixed.
    void setAbout(const QString&) {}
    QWidget* FocusControl() const { return m_focus.control(); }
    void setFocusControl(QWidget* control) { m_focus.setControl(control); }
    // Qt layouts mirror themselves with the form's direction; kept for the forms.
    bool _ChangeAnchors = true;

private:
    Tx60FocusAfterClick m_focus;
};

// Paints itself completely, so a colour takes effect only through paintEvent, not through the
// palette.
class Tx60ColorButton : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(QString About READ About WRITE setAbout STORED false)
    Q_PROPERTY(QString _Caption_a READ Caption_a WRITE setCaption_a)
    Q_PROPERTY(QString _Caption_e READ Caption_e WRITE setCaption_e)
    Q_PROPERTY(QFont _Font_a READ Font_a WRITE setFont_a)
    Q_PROPERTY(QFont _Font_e READ Font_e WRITE setFont_e)
    Q_PROPERTY(int _HotKey READ HotKey WRITE setHotKey)
    Q_PROPERTY(QWidget* _FocusControl READ FocusControl WRITE setFocusControl)
    Q_PROPERTY(QColor BackColor READ BackColor WRITE setBackColor)
    Q_PROPERTY(QColor ForeColor READ ForeColor WRITE setForeColor)
    Q_PROPERTY(QColor HoverColor READ HoverColor WRITE setHoverColor)
    Q_PROPERTY(bool _ChangeAnchors MEMBER _ChangeAnchors)
public:
    explicit Tx60ColorButton(QWidget* parent = nullptr);
    // Supplies the caption, font and hot key accessors that the properties above name.
    PRISMARA_BUTTON_MEMBERS(m_parts)
    QString About() const;
    void setAbout(const QString&) {}
    QWidget* FocusControl() const { return m_focus.control(); }
    void setFocusControl(QWidget* control) { m_focus.setControl(control); }

    QColor BackColor() const { return m_back; }
    QColor ForeColor() const { return m_fore; }
    QColor HoverColor() const { return m_hover; }
    void setBackColor(const QColor& c);
    void setForeColor(const QColor& c);
    void setHoverColor(const QColor& c);
    bool _ChangeAnchors = true;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    Tx11ButtonParts m_parts;
    Tx60FocusAfterClick m_focus;
    // Start from the widget's palette at construction. m_back is the colour being painted, so it
    // holds the hover colour while the pointer is inside.
    QColor m_back, m_fore, m_hover;
    // Meaningful only while m_hovering is true: the background to restore on leave.
    QColor m_savedBack;
    bool m_hovering = false;
};

} // namespace prismara
