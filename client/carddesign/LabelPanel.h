#pragma once
// A text element on a design surface, drawn as a label: background unless
// transparent, optional border with the text 2 pixels in from the sides,
// styled text (normal, 3-D, shadow), "&" drawn as a character. It keeps the
// element's record so the designer reads it back whole.
#include "client/carddesign/CardElement.h"
#include "framework/controls/TextStyles.h"

#include <QWidget>

namespace prismara {

class TLabelPanel : public QWidget {
    Q_OBJECT
public:
    explicit TLabelPanel(QWidget* parent = nullptr);

    void setCaption(const QString& caption);
    QString caption() const { return m_caption; }
    void setTransparent(bool on);
    bool transparent() const { return m_transparent; }
    void setColor(const QColor& color);
    QColor color() const { return m_color; }
    void setFontColor(const QColor& color);
    QColor fontColor() const { return m_fontColor; }
    void setAutoSize(bool on);
    bool autoSize() const { return m_autoSize; }
    void setWordWrap(bool on);
    bool wordWrap() const { return m_wordWrap; }
    // Left, right or centre; left and right swap in a right-to-left control.
    void setAlignment(Qt::Alignment horizontal);
    Qt::Alignment alignment() const { return m_alignment; }
    void setRectangle(bool on, int penStyle, const QColor& color);
    bool rectangle() const { return m_rectangle; }
    int rectStyle() const { return m_rectStyle; }
    QColor rectColor() const { return m_rectColor; }
    void setTextLook(const TxTextLook& look);
    const TxTextLook& textLook() const { return m_look; }

    // The label's text; a designer's data field shows "[column]".
    virtual QString labelText() const { return m_caption; }

    // The element this label shows (font, colours, alignment, border,
    // position, hint); reading back gives the record with the label's
    // current position, size and settings.
    void setElement(const TObject_Data& record);
    TObject_Data element() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    int textFlags() const;
    Qt::Alignment effectiveAlignment() const;
    void adjustBounds();

    QString m_caption;
    bool m_transparent = false;
    QColor m_color = Qt::white;
    QColor m_fontColor = Qt::black;
    bool m_autoSize = false;
    bool m_wordWrap = false;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    bool m_rectangle = false;
    int m_rectStyle = PenSolid;
    QColor m_rectColor = Qt::black;
    TxTextLook m_look{TxNormal, Qt::black, 0};
    TObject_Data m_element;
};

// The text a designer's text element shows for a record: "[Name]" for a
// data field with a caption, else the caption, else the name.
QString ElementLabelText(const TObject_Data& record);
// The caption a label's text stands for ("[column]" gives "column").
QString CaptionOfLabelText(const QString& text);

} // namespace prismara
