#pragma once
#include "framework/controls/Bilingual.h"

#include <QFrame>

namespace prismara {

// Skinned panel with a bilingual caption drawn in its middle. A blank
// caption member leaves caption and font as designed in that language.
class TsPanelMod : public QFrame {
    Q_OBJECT
    Q_PROPERTY(QString _Caption_a READ Caption_a WRITE setCaption_a)
    Q_PROPERTY(QString _Caption_e READ Caption_e WRITE setCaption_e)
    Q_PROPERTY(QFont _Font_a READ Font_a WRITE setFont_a)
    Q_PROPERTY(QFont _Font_e READ Font_e WRITE setFont_e)
    Q_PROPERTY(QString _Hint_a READ Hint_a WRITE setHint_a)
    Q_PROPERTY(QString _Hint_e READ Hint_e WRITE setHint_e)
    Q_PROPERTY(QString Caption READ caption WRITE setCaption)
    Q_PROPERTY(QColor Color READ color WRITE setColor)
    Q_PROPERTY(QColor FontColor READ fontColor WRITE setFontColor)
public:
    explicit TsPanelMod(QWidget* parent = nullptr);
    PRISMARA_BILINGUAL_MEMBERS(*m_bi)
    PRISMARA_BILINGUAL_HINTS(*m_bi)

    QString caption() const { return m_caption; }
    void setCaption(const QString& text);
    // Invalid: the skin's (palette's) colour.
    QColor color() const { return m_color; }
    void setColor(const QColor& c);
    QColor fontColor() const { return m_fontColor; }
    void setFontColor(const QColor& c);

protected:
    void paintEvent(QPaintEvent* event) override;
    virtual void paintBackground(QPainter& painter);

private:
    Tx11Bilingual* m_bi;
    QString m_caption;
    QColor m_color;
    QColor m_fontColor;
};

// Caption and tool-bar panel with a two-colour gradient (top to bottom).
// The colours follow the skin while UseSkinColor is on.
class TsGradientPanelMod : public TsPanelMod {
    Q_OBJECT
    Q_PROPERTY(QColor Color1 READ color1 WRITE setColor1)
    Q_PROPERTY(QColor Color2 READ color2 WRITE setColor2)
    Q_PROPERTY(bool UseSkinColor READ useSkinColor WRITE setUseSkinColor)
public:
    explicit TsGradientPanelMod(QWidget* parent = nullptr);

    QColor color1() const { return m_color1; }
    void setColor1(const QColor& c);
    QColor color2() const { return m_color2; }
    void setColor2(const QColor& c);
    bool useSkinColor() const { return m_useSkinColor; }
    void setUseSkinColor(bool on);

    // The design-time defaults of the two colours (white and button face).
    static QColor defaultColor1();
    static QColor defaultColor2();

protected:
    void paintBackground(QPainter& painter) override;

private:
    QColor m_color1;
    QColor m_color2;
    bool m_useSkinColor = true;
};

} // namespace prismara
