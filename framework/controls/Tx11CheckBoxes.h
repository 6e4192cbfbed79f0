#pragma once
#include "framework/controls/Bilingual.h"
#include "framework/controls/TextStyles.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QPixmap>
#include <QPointer>
#include <QRadioButton>

namespace prismara {

enum TxCheckBoxStyles { cbsStyle_1 = 0, cbsStyle_2, cbsStyle_3, cbsStyle_4 };

// The 16 x 16 picture of a check box style ("CheckBox1_ON" .. "CheckBox4_OFF").
QPixmap CheckBoxPicture(TxCheckBoxStyles style, bool checked);
QString CheckBoxPictureName(TxCheckBoxStyles style, bool checked);

// Keeps another control enabled exactly while a check box or radio button
// is checked (`_Control`).
class Tx11ControlLink {
public:
    explicit Tx11ControlLink(QAbstractButton* owner);
    QWidget* control() const { return m_control; }
    void setControl(QWidget* control); // takes the current state at once
    void follow(bool checked);

private:
    QAbstractButton* m_owner;
    QPointer<QWidget> m_control;
};

// Check box drawn with one of four picture sets and the label's text styles;
// the picture sits at the leading edge (right in a right-to-left form). Its
// caption and font are those of its direction, blank or not. Enter moves to
// the next control; Space toggles; it lets no other characters through.
class Tx11CheckBox : public QAbstractButton {
    Q_OBJECT
    Q_PROPERTY(QString _Caption_a READ Caption_a WRITE setCaption_a)
    Q_PROPERTY(QString _Caption_e READ Caption_e WRITE setCaption_e)
    Q_PROPERTY(QFont _Font_a READ Font_a WRITE setFont_a)
    Q_PROPERTY(QFont _Font_e READ Font_e WRITE setFont_e)
    Q_PROPERTY(int _Style READ Style WRITE setStyle)
    Q_PROPERTY(int _TextStyle READ textStyle WRITE setTextStyle)
    Q_PROPERTY(QColor _TextShade READ TextShade WRITE setTextShade)
    Q_PROPERTY(int _TextShadowPos READ TextShadowPos WRITE setTextShadowPos)
public:
    explicit Tx11CheckBox(QWidget* parent = nullptr);
    PRISMARA_BILINGUAL_MEMBERS(*m_bi)

    bool Checked() const { return isChecked(); }
    void setCheckedState(bool on) { setChecked(on); }

    QWidget* Control() const { return m_link.control(); }
    void setControl(QWidget* control) { m_link.setControl(control); }

    int Style() const { return m_style; }
    void setStyle(int style) { m_style = TxCheckBoxStyles(style & 3); update(); }
    int textStyle() const { return m_look.style; }
    void setTextStyle(int s) { m_look.style = TxTextStyle(s); update(); }
    QColor TextShade() const { return m_look.shade; }
    void setTextShade(const QColor& c) { m_look.shade = c; update(); }
    int TextShadowPos() const { return m_look.shadowPos; }
    void setTextShadowPos(int p) { m_look.shadowPos = p; update(); }
    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor& c) { m_textColor = c; update(); }

    // Where the picture and the text go, for painting and tests.
    QRect pictureRect() const;
    QRect textRect() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    Tx11Bilingual* m_bi;
    Tx11ControlLink m_link;
    TxCheckBoxStyles m_style = cbsStyle_1;
    TxTextLook m_look;
    QColor m_textColor;
};

// Radio button with the bilingual pair and the enabling link.
class Tx11RadioButton : public QRadioButton {
    Q_OBJECT
    Q_PROPERTY(QString _Caption_a READ Caption_a WRITE setCaption_a)
    Q_PROPERTY(QString _Caption_e READ Caption_e WRITE setCaption_e)
    Q_PROPERTY(QFont _Font_a READ Font_a WRITE setFont_a)
    Q_PROPERTY(QFont _Font_e READ Font_e WRITE setFont_e)
public:
    explicit Tx11RadioButton(QWidget* parent = nullptr);
    PRISMARA_BILINGUAL_MEMBERS(*m_bi)
    QWidget* Control() const { return m_link.control(); }
    void setControl(QWidget* control) { m_link.setControl(control); }

private:
    Tx11Bilingual* m_bi;
    Tx11ControlLink m_link;
};

// Group box with the bilingual pair for its title.
class Tx11GroupBox : public QGroupBox {
    Q_OBJECT
    Q_PROPERTY(QString _Caption_a READ Caption_a WRITE setCaption_a)
    Q_PROPERTY(QString _Caption_e READ Caption_e WRITE setCaption_e)
    Q_PROPERTY(QFont _Font_a READ Font_a WRITE setFont_a)
    Q_PROPERTY(QFont _Font_e READ Font_e WRITE setFont_e)
public:
    explicit Tx11GroupBox(QWidget* parent = nullptr);
    PRISMARA_BILINGUAL_MEMBERS(*m_bi)

private:
    Tx11Bilingual* m_bi;
};

} // namespace prismara
