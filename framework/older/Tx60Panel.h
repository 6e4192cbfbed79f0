/*
 * Declares a panel that stores its appearance in plain members and derives its layout from them.
 * Bevel cuts, bevel width and border width together decide the contents margins, which child
 * layouts and the caption then follow. Caption and font can also arrive through the bilingual
 * pair, which holds the Arabic and English versions.
 */
#pragma once
// The older set's panel: bevels and border as the platform panel, an
// optional picture tiled under the whole panel, and a bilingual caption drawn
// raised (3-D) by default.
#include "framework/controls/Bilingual.h"
#include "framework/controls/TextStyles.h"

#include <QPixmap>
#include <QWidget>

namespace prismara {

// bvNone takes up no space at all; the other two differ only in which edges get the light colour.
enum TxBevelCut { bvNone = 0, bvLowered = 1, bvRaised = 2 };

class Tx60CustomPanel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString About READ About WRITE setAbout STORED false)
    Q_PROPERTY(QString _Caption_a READ Caption_a WRITE setCaption_a)
    Q_PROPERTY(QString _Caption_e READ Caption_e WRITE setCaption_e)
    Q_PROPERTY(QFont _Font_a READ Font_a WRITE setFont_a)
    Q_PROPERTY(QFont _Font_e READ Font_e WRITE setFont_e)
    Q_PROPERTY(QString Caption READ caption WRITE setCaption)
    Q_PROPERTY(QPixmap _Picture READ picture WRITE setPicture)
    Q_PROPERTY(int _TextStyle READ textStyle WRITE setTextStyle)
    Q_PROPERTY(QColor _TextShade READ TextShade WRITE setTextShade)
    Q_PROPERTY(int _TextShadowPos READ TextShadowPos WRITE setTextShadowPos)

public:
    explicit Tx60CustomPanel(QWidget* parent = nullptr);
    // Supplies the accessors behind the _Caption_a, _Caption_e, _Font_a and _Font_e properties.
    PRISMARA_BILINGUAL_MEMBERS(*m_bi)
    QString About() const;
    void setAbout(const QString&) {}

    // The text now shown; the pair replaces it through setCaption when it applies a language.
    QString caption() const { return m_caption; }
    void setCaption(const QString& text);
    QPixmap picture() const { return m_picture; }
    void setPicture(const QPixmap& picture);
    QColor color() const { return m_color; }
    void setColor(const QColor& c);

    int textStyle() const { return m_look.style; }
    void setTextStyle(int style);
    QColor TextShade() const { return m_look.shade; }
    void setTextShade(const QColor& c);
    int TextShadowPos() const { return m_look.shadowPos; }
    void setTextShadowPos(int pos);

    // Horizontal flags only, in logical terms: left and right trade places when the layout runs
    // right to left.
    Qt::Alignment alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment a);
    TxBevelCut bevelInner() const { return m_bevelInner; }
    TxBevelCut bevelOuter() const { return m_bevelOuter; }
    int bevelWidth() const { return m_bevelWidth; }
    int borderWidth() const { return m_borderWidth; }
    void setBevelInner(TxBevelCut cut);
    void setBevelOuter(TxBevelCut cut);
    void setBevelWidth(int width);
    void setBorderWidth(int width);

    // Where the caption is drawn: inside the bevels and the border, cut to
    // the height of one line, centred vertically.
    QRect captionRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Recomputes the contents margins from the four bevel and border members below and schedules a
    // repaint.
    void relayout();

    Tx11Bilingual* m_bi;
    QString m_caption;
    QPixmap m_picture;
    // Fills the inside and the border, but only while there is no picture.
    QColor m_color;
    // Style, shade and shadow position travel together to DrawStyledText.
    TxTextLook m_look;
    Qt::Alignment m_alignment = Qt::AlignHCenter;
    TxBevelCut m_bevelInner = bvNone;
    TxBevelCut m_bevelOuter = bvRaised;
    // Shared by both bevels and kept at 1 or more by its setter.
    int m_bevelWidth = 1;
    // Lies between the outer and the inner bevel; never negative.
    int m_borderWidth = 0;
};

// Adds nothing but its own class name for the meta-object system; constructors are inherited.
class Tx60Panel : public Tx60CustomPanel {
    Q_OBJECT
public:
    using Tx60CustomPanel::Tx60CustomPanel;
};

} // namespace prismara
