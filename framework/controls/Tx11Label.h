#pragma once
#include "framework/controls/Bilingual.h"
#include "framework/controls/TextStyles.h"

#include <QPointer>
#include <QWidget>

namespace prismara {

enum TxLayout { tlTop = 0, tlCenter = 1, tlBottom = 2 };

// The caption control of the forms: Arabic/English caption and font, drawn
// plain, 3-D or shadowed, optionally framed, optionally a handle that drags
// its window. Its alignment is logical: left-justified text sits at the right
// in a right-to-left form.
class Tx11CustomLabel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString _Caption_a READ Caption_a WRITE setCaption_a)
    Q_PROPERTY(QString _Caption_e READ Caption_e WRITE setCaption_e)
    Q_PROPERTY(QFont _Font_a READ Font_a WRITE setFont_a)
    Q_PROPERTY(QFont _Font_e READ Font_e WRITE setFont_e)
    Q_PROPERTY(QString Caption READ text WRITE setText)
    Q_PROPERTY(QColor Color READ color WRITE setColor)
    Q_PROPERTY(int _TextStyle READ textStyle WRITE setTextStyle)
    Q_PROPERTY(QColor _TextShade READ TextShade WRITE setTextShade)
    Q_PROPERTY(int _TextShadowPos READ TextShadowPos WRITE setTextShadowPos)
    Q_PROPERTY(bool _Rectangle READ Rectangle WRITE setRectangle)
    Q_PROPERTY(QColor _RectColor READ RectColor WRITE setRectColor)
    Q_PROPERTY(bool _Movable READ Movable WRITE setMovable)
    Q_PROPERTY(bool Transparent READ transparent WRITE setTransparent)
    Q_PROPERTY(QWidget* FocusControl READ focusControl WRITE setFocusControl)
public:
    explicit Tx11CustomLabel(QWidget* parent = nullptr);
    PRISMARA_BILINGUAL_MEMBERS(*m_bi)

    QString text() const { return m_text; }
    void setText(const QString& text);
    virtual QString GetLabelText() const { return m_text; }

    QColor color() const { return m_color; }
    void setColor(const QColor& c) { m_color = c; update(); }
    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor& c) { m_textColor = c; update(); }

    int textStyle() const { return m_look.style; }
    void setTextStyle(int style) { m_look.style = TxTextStyle(style); update(); }
    QColor TextShade() const { return m_look.shade; }
    void setTextShade(const QColor& c) { m_look.shade = c; update(); }
    int TextShadowPos() const { return m_look.shadowPos; }
    void setTextShadowPos(int pos) { m_look.shadowPos = pos; update(); }
    TxTextLook textLook() const { return m_look; }

    bool Rectangle() const { return m_rectangle; }
    void setRectangle(bool on) { m_rectangle = on; update(); }
    QColor RectColor() const { return m_rectColor; }
    void setRectColor(const QColor& c) { m_rectColor = c; update(); }
    Qt::PenStyle RectStyle() const { return m_rectStyle; }
    void setRectStyle(Qt::PenStyle s) { m_rectStyle = s; update(); }

    bool Movable() const { return m_movable; }
    void setMovable(bool on) { m_movable = on; }

    // Logical horizontal alignment: Qt::AlignLeft, AlignRight or AlignHCenter.
    Qt::Alignment alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment a) { m_alignment = a & Qt::AlignHorizontal_Mask; update(); }
    TxLayout textLayout() const { return m_layout; }
    void setTextLayout(TxLayout l) { m_layout = l; update(); }
    bool wordWrap() const { return m_wordWrap; }
    void setWordWrap(bool on);
    bool transparent() const { return m_transparent; }
    void setTransparent(bool on) { m_transparent = on; update(); }
    bool showAccelChar() const { return m_showAccel; }
    void setShowAccelChar(bool on);
    // The control the caption's accelerator (Alt + the underlined letter)
    // focuses; cleared when that control is destroyed.
    QWidget* focusControl() const { return m_focusControl; }
    void setFocusControl(QWidget* control) { m_focusControl = control; }
    bool autoSize() const { return m_autoSize; }
    void setAutoSize(bool on);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The area the text is drawn in and the Qt flags it is drawn with.
    QRect textRect() const;
    int drawFlags() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void adjustToText();
    void grabAccelerator();
    int m_accelerator = 0;
    QPointer<QWidget> m_focusControl;
    Tx11Bilingual* m_bi;
    QString m_text;
    QColor m_color;
    QColor m_textColor;
    TxTextLook m_look;
    bool m_rectangle = false;
    QColor m_rectColor = Qt::black;
    Qt::PenStyle m_rectStyle = Qt::SolidLine;
    bool m_movable = false;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    TxLayout m_layout = tlCenter;
    bool m_wordWrap = false;
    bool m_transparent = false;
    bool m_showAccel = true;
    bool m_autoSize = false;
};

class Tx11Label : public Tx11CustomLabel {
    Q_OBJECT
public:
    using Tx11CustomLabel::Tx11CustomLabel;
};

// Drags the window of `control` with the mouse, as pressing on a title bar.
void StartWindowDrag(QWidget* control);

} // namespace prismara
