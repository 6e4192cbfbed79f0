/*
 * Shows one text element of a card design and hands it back as a record. setElement spreads the
 * record over the widget's font, colours, geometry and border, and element lays the current values
 * over the stored copy, so members the label does not touch survive the round trip. Setters that
 * change the text's extent pass through adjustBounds, which resizes the widget just while auto
 * size is on. Measuring and painting both take their flags from textFlags, so they wrap alike.
 */
#include "client/carddesign/LabelPanel.h"

#include "client/carddesign/ImagePanel.h"
#include "platform/report/FontMap.h"

#include <QEvent>
#include <QPainter>

namespace prismara {

QString ElementLabelText(const TObject_Data& r)
{
    if (!r.Caption.isEmpty())
        return r.Name.isEmpty() ? r.Caption : u'[' + r.Name + u']';
    return r.Name;
}

// Brackets are peeled in steps: "[Name]" becomes "Name]" and then "Name", and "[a][b]" gives "a".
// Text without brackets comes back unchanged.
QString CaptionOfLabelText(const QString& text)
{
    QString caption = text;
    if (caption.startsWith(u'['))
        caption = caption.mid(1);
    caption = caption.section(u'[', 0, 0);
    if (caption.startsWith(u']'))
        caption = caption.mid(1);
    return caption.section(u']', 0, 0);
}

TLabelPanel::TLabelPanel(QWidget* parent) : QWidget(parent) {}

void TLabelPanel::setCaption(const QString& caption)
{
    m_caption = caption;
    adjustBounds();
    update();
}

void TLabelPanel::setTransparent(bool on)
{
    m_transparent = on;
    update();
}

void TLabelPanel::setColor(const QColor& color)
{
    m_color = color;
    update();
}

void TLabelPanel::setFontColor(const QColor& color)
{
    m_fontColor = color;
    update();
}

void TLabelPanel::setAutoSize(bool on)
{
    if (m_autoSize == on)
        return;
    m_autoSize = on;
    adjustBounds();
}

void TLabelPanel::setWordWrap(bool on)
{
    m_wordWrap = on;
    adjustBounds();
    update();
}

void TLabelPanel::setAlignment(Qt::Alignment horizontal)
{
    const Qt::Alignment value = horizontal & Qt::AlignHorizontal_Mask;
    if (value == m_alignment)
        return;
    m_alignment = value;
    update();
}

void TLabelPanel::setRectangle(bool on, int penStyle, const QColor& color)
{
    m_rectangle = on;
    m_rectStyle = penStyle;
    m_rectColor = color;
    update();
}

void TLabelPanel::setTextLook(const TxTextLook& look)
{
    m_look = look;
    update();
}

void TLabelPanel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange) {
        adjustBounds();
        update();
    }
    QWidget::changeEvent(event);
}

// Left and right are swapped here by hand, and textFlags adds AlignAbsolute so that Qt does not
// mirror them a second time.
Qt::Alignment TLabelPanel::effectiveAlignment() const
{
    if (layoutDirection() != Qt::RightToLeft)
        return m_alignment;
    if (m_alignment & Qt::AlignLeft)
        return Qt::AlignRight;
    if (m_alignment & Qt::AlignRight)
        return Qt::AlignLeft;
    return m_alignment;
}

int TLabelPanel::textFlags() const
{
    // No mnemonic prefix: "&" is drawn as it stands.
    int flags = Qt::TextExpandTabs | Qt::AlignTop | int(effectiveAlignment() | Qt::AlignAbsolute);
    if (m_wordWrap)
        flags |= Qt::TextWordWrap;
    return flags;
}

void TLabelPanel::adjustBounds()
{
    if (!m_autoSize)
        return;
    // Blank text is measured as one space so the label keeps a line's height.
    const QString text = labelText().isEmpty() ? QStringLiteral(" ") : labelText();
    const QRect measured = fontMetrics().boundingRect(QRect(0, 0, m_wordWrap ? width() : 100000, 100000),
                                                      textFlags() & ~int(Qt::AlignHorizontal_Mask), text);
    int left = x();
    // At x 100 and width 80, text measuring 50 moves the label to x 130, so its right edge stays
    // at 180; left and centred labels keep x instead.
    if (effectiveAlignment() & Qt::AlignRight)
        left = x() + width() - measured.width();   // keep the right edge
    setGeometry(left, y(), measured.width(), measured.height());
}

void TLabelPanel::setElement(const TObject_Data& r)
{
    m_element = r;
    QFont f(report::installedFamiliesFor(r.FontName).value(0, r.FontName));
    f.setPointSize(r.FontSize);
    f.setBold(r.FontStyle & StyleBold);
    f.setItalic(r.FontStyle & StyleItalic);
    f.setUnderline(r.FontStyle & StyleUnderline);
    f.setStrikeOut(r.FontStyle & StyleStrikeOut);
    setFont(f);
    m_fontColor = r.FontColor;
    m_color = r.BackColor;
    setGeometry(r.Left, r.Top, r.Width, r.Height);
    // The border is always on here; a style without a pen draws no line but still insets the text.
    setRectangle(true, r.BorderStyle, r.BorderColor);
    setAlignment(r.Alignment == TextRight ? Qt::AlignRight : r.Alignment == TextCenter ? Qt::AlignHCenter : Qt::AlignLeft);
    m_wordWrap = r.WordWrap;
    // Must follow the font, geometry, alignment and wrap, because with auto size on setCaption
    // measures the text with them.
    setCaption(ElementLabelText(r));
    setToolTip(ElementHint(r));
    setCursor(Qt::PointingHandCursor);
}

TObject_Data TLabelPanel::element() const
{
    TObject_Data r = m_element;
    r.Left = x();
    r.Top = y();
    r.Width = width();
    r.Height = height();
    r.BackColor = m_color;
    r.FontColor = m_fontColor;
    r.BorderStyle = m_rectStyle;
    r.BorderColor = m_rectColor;
    r.WordWrap = m_wordWrap;
    // Taken from m_alignment, not effectiveAlignment, so a right-to-left layout does not swap
    // sides in the record.
    r.Alignment = (m_alignment & Qt::AlignRight) ? TextRight : (m_alignment & Qt::AlignHCenter) ? TextCenter : TextLeft;
    r.Kind = ElementKindText::Text;
    return r;
}

void TLabelPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!m_transparent)
        painter.fillRect(rect(), m_color);
    QRect textRect = rect();
    if (m_rectangle) {
        if (QtPenStyle(m_rectStyle) != Qt::NoPen) {
            painter.setPen(QPen(m_rectColor, 1, QtPenStyle(m_rectStyle)));
            painter.setBrush(Qt::NoBrush);
            // A 1-pixel pen draws the far sides one pixel beyond the rectangle, so without the -1
            // the right and bottom lines would fall outside the widget.
            painter.drawRect(rect().adjusted(0, 0, -1, -1));
        }
        textRect.adjust(2, 1, -2, -1);
    }
    painter.setFont(font());
    DrawStyledText(painter, textRect, textFlags(), labelText(), m_fontColor, m_look, isEnabled(), palette());
}

} // namespace prismara
