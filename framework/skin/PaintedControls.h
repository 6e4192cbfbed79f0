#pragma once
#include "framework/controls/ButtonParts.h"

#include <QAbstractButton>
#include <QWidget>

namespace prismara {

// A glass-look push button that we paint ourselves: a rounded body in a
// vertical gradient with a light sheen on its upper half. Bilingual caption
// and hint, and the form-wide hot key.
class TMyAdvGlassButton : public QAbstractButton {
    Q_OBJECT
    Q_PROPERTY(QString _Caption_a READ Caption_a WRITE setCaption_a)
    Q_PROPERTY(QString _Caption_e READ Caption_e WRITE setCaption_e)
    Q_PROPERTY(QString _Hint_a READ Hint_a WRITE setHint_a)
    Q_PROPERTY(QString _Hint_e READ Hint_e WRITE setHint_e)
    Q_PROPERTY(int _HotKey READ HotKey WRITE setHotKey)
    Q_PROPERTY(QColor BackColor READ backColor WRITE setBackColor)
    Q_PROPERTY(QColor HoverColor READ hoverColor WRITE setHoverColor)
    Q_PROPERTY(int CornerRadius READ cornerRadius WRITE setCornerRadius)
public:
    explicit TMyAdvGlassButton(QWidget* parent = nullptr);
    PRISMARA_BUTTON_MEMBERS(m_parts)

    QColor backColor() const { return m_back; }
    void setBackColor(const QColor& c);
    QColor hoverColor() const { return m_hover; }
    void setHoverColor(const QColor& c);
    int cornerRadius() const { return m_radius; }
    void setCornerRadius(int r);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    Tx11ButtonParts m_parts;
    QColor m_back;
    QColor m_hover;
    int m_radius = 8;
    bool m_hovered = false;
};

// A label that draws its text filled with a vertical gradient, over an
// optional soft shadow.
class TMyAdvSmoothLabel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString _Caption_a READ Caption_a WRITE setCaption_a)
    Q_PROPERTY(QString _Caption_e READ Caption_e WRITE setCaption_e)
    Q_PROPERTY(QFont _Font_a READ Font_a WRITE setFont_a)
    Q_PROPERTY(QFont _Font_e READ Font_e WRITE setFont_e)
    Q_PROPERTY(QString _Hint_a READ Hint_a WRITE setHint_a)
    Q_PROPERTY(QString _Hint_e READ Hint_e WRITE setHint_e)
    Q_PROPERTY(QString Caption READ text WRITE setText)
    Q_PROPERTY(QColor ColorStart READ colorStart WRITE setColorStart)
    Q_PROPERTY(QColor ColorEnd READ colorEnd WRITE setColorEnd)
    Q_PROPERTY(QColor Color READ color WRITE setColor)
public:
    explicit TMyAdvSmoothLabel(QWidget* parent = nullptr);
    PRISMARA_BILINGUAL_MEMBERS(*m_bi)
    PRISMARA_BILINGUAL_HINTS(*m_bi)

    QString text() const { return m_text; }
    void setText(const QString& text);
    QColor colorStart() const { return m_start; }
    void setColorStart(const QColor& c);
    QColor colorEnd() const { return m_end; }
    void setColorEnd(const QColor& c);
    // Background; invalid: transparent.
    QColor color() const { return m_color; }
    void setColor(const QColor& c);
    bool shadow() const { return m_shadow; }
    void setShadow(bool on);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Tx11Bilingual* m_bi;
    QString m_text;
    QColor m_start;
    QColor m_end;
    QColor m_color;
    bool m_shadow = true;
};

// A panel with rounded corners whose caption is an embedded smooth label
// placed near its leading edge: 20 pixels in from the left, or ending 10
// pixels before the right edge in right-to-left.
class TMYCurvyPanelSmooth : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString _Caption_a READ Caption_a WRITE setCaption_a)
    Q_PROPERTY(QString _Caption_e READ Caption_e WRITE setCaption_e)
    Q_PROPERTY(QFont _Font_a READ Font_a WRITE setFont_a)
    Q_PROPERTY(QFont _Font_e READ Font_e WRITE setFont_e)
    Q_PROPERTY(QString _Hint_a READ Hint_a WRITE setHint_a)
    Q_PROPERTY(QString _Hint_e READ Hint_e WRITE setHint_e)
    Q_PROPERTY(QColor Color READ color WRITE setColor)
    Q_PROPERTY(int CornerRadius READ cornerRadius WRITE setCornerRadius)
public:
    explicit TMYCurvyPanelSmooth(QWidget* parent = nullptr);
    PRISMARA_BILINGUAL_HINTS(*m_bi)

    TMyAdvSmoothLabel* captionLabel() const { return m_label; }
    QString Caption_a() const { return m_label->Caption_a(); }
    QString Caption_e() const { return m_label->Caption_e(); }
    void setCaption_a(const QString& value);
    void setCaption_e(const QString& value);
    QFont Font_a() const { return m_label->Font_a(); }
    QFont Font_e() const { return m_label->Font_e(); }
    void setFont_a(const QFont& value);
    void setFont_e(const QFont& value);

    QColor color() const { return m_color; }
    void setColor(const QColor& c);
    int cornerRadius() const { return m_radius; }
    void setCornerRadius(int r);

    // Width of a text in a font, plus 20 (a blank text measures 20).
    static int CaptionTextWidth(const QString& text, const QFont& font);
    // The caption's width in the panel's direction, plus 10.
    int CaptionWidth() const;
    // Places the caption label by the panel's direction.
    void LayoutCaption();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    Tx11Bilingual* m_bi;
    TMyAdvSmoothLabel* m_label;
    QColor m_color;
    int m_radius = 12;
};

} // namespace prismara
