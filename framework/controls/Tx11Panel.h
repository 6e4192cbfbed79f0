/*
 * Declares a frame that keeps its background settings itself and leaves everything about the
 * caption to one child label. Text, fonts, shading and caption visibility are read from and
 * written to that label, so the panel holds no copy that could drift from it. The fill colours,
 * the gradient settings and the drag flag are the panel's own fields, used when it paints or gets
 * a mouse press.
 */
#pragma once
#include "framework/controls/Tx11Label.h"
#include "framework/core/Gradient.h"

#include <QFrame>

namespace prismara {

// The framework's panel: a raised frame whose bilingual caption is drawn by
// a Tx11Label filling it (under any other children), with an optional
// gradient and an optional window-drag handle.
class Tx11CustomPanel : public QFrame {
    Q_OBJECT
    Q_PROPERTY(QString _Caption_a READ Caption_a WRITE setCaption_a)
    Q_PROPERTY(QString _Caption_e READ Caption_e WRITE setCaption_e)
    Q_PROPERTY(QFont _Font_a READ Font_a WRITE setFont_a)
    Q_PROPERTY(QFont _Font_e READ Font_e WRITE setFont_e)
    Q_PROPERTY(QColor Color READ color WRITE setColor)
    Q_PROPERTY(bool _GradFill READ GradFill WRITE setGradFill)
    Q_PROPERTY(QColor _ColorFrom READ ColorFrom WRITE setColorFrom)
    Q_PROPERTY(QColor _ColorTo READ ColorTo WRITE setColorTo)
    Q_PROPERTY(int _Direction READ Direction WRITE setDirection)
    Q_PROPERTY(bool _Movable READ Movable WRITE setMovable)
    Q_PROPERTY(bool ShowCaption READ ShowCaption WRITE setShowCaption)
    Q_PROPERTY(Qt::Alignment VerticalAlignment READ VerticalAlignment WRITE setVerticalAlignment)
public:
    explicit Tx11CustomPanel(QWidget* parent = nullptr);
    // Passing the label's bilingual object means these members work only after the constructor has
    // created m_caption.
    PRISMARA_BILINGUAL_MEMBERS(m_caption->bilingual())

    Tx11Label* captionLabel() const { return m_caption; }

    QColor color() const { return m_color; }
    // Changes the field paintEvent fills with, not the widget's palette; it shows only while the
    // gradient is off.
    void setColor(const QColor& c) { m_color = c; update(); }

    int textStyle() const { return m_caption->textStyle(); }
    void setTextStyle(int s) { m_caption->setTextStyle(s); }
    QColor TextShade() const { return m_caption->TextShade(); }
    void setTextShade(const QColor& c) { m_caption->setTextShade(c); }
    int TextShadowPos() const { return m_caption->TextShadowPos(); }
    void setTextShadowPos(int p) { m_caption->setTextShadowPos(p); }
    bool TextTransparent() const { return m_caption->transparent(); }
    void setTextTransparent(bool on) { m_caption->setTransparent(on); }
    QColor TextBackColor() const { return m_caption->color(); }
    void setTextBackColor(const QColor& c) { m_caption->setColor(c); }

    // isHidden is asked because isVisible would also be false for a switched-on caption whenever
    // the panel itself is not shown.
    bool ShowCaption() const { return !m_caption->isHidden(); }
    void setShowCaption(bool on) { m_caption->setVisible(on); update(); }

    // Where the caption sits: Qt::AlignTop, AlignBottom or AlignVCenter.
    Qt::Alignment VerticalAlignment() const { return m_verticalAlignment; }
    void setVerticalAlignment(Qt::Alignment alignment);

    bool Movable() const { return m_movable; }
    // Must reach the label as well, since presses on the caption go there first.
    void setMovable(bool on);

    bool GradFill() const { return m_gradFill; }
    void setGradFill(bool on);
    QColor ColorFrom() const { return m_colorFrom; }
    void setColorFrom(const QColor& c);
    QColor ColorTo() const { return m_colorTo; }
    void setColorTo(const QColor& c);
    int Direction() const { return m_direction; }
    void setDirection(int d);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    // Created in the constructor and owned through Qt's parent link, so it is not deleted by hand.
    Tx11Label* m_caption;
    QColor m_color;
    bool m_movable = false;
    // Holds just one of AlignTop, AlignBottom and AlignVCenter; setVerticalAlignment turns other
    // input into AlignVCenter.
    Qt::Alignment m_verticalAlignment = Qt::AlignVCenter;
    bool m_gradFill = false;
    // Both gradient colours are kept while m_gradFill is off, so switching it on again brings them
    // back.
    QColor m_colorFrom;
    QColor m_colorTo;
    TxGradDir m_direction = TxTopToBottom;
};

// Adds no behaviour, but has its own meta-object, so qobject_cast can tell it from its base.
class Tx11Panel : public Tx11CustomPanel {
    Q_OBJECT
public:
    using Tx11CustomPanel::Tx11CustomPanel;
};

} // namespace prismara
