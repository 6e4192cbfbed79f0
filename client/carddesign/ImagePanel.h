#pragma once
// A picture element on a design surface: draws its picture stretched over
// the whole panel (centre and aspect choices reach only the printed card),
// an optional caption and border. It keeps the element's record so the
// designer reads it back whole.
#include "client/carddesign/CardElement.h"

#include <QImage>
#include <QWidget>

namespace prismara {

class TImagePanel : public QWidget {
    Q_OBJECT
public:
    explicit TImagePanel(QWidget* parent = nullptr);

    // The picture; with AutoSize the panel takes its size here, never while painting.
    void setPicture(const QImage& picture);
    bool loadPicture(const QString& fileName);
    const QImage& picture() const { return m_picture; }

    void setTransparent(bool on);
    bool transparent() const { return m_transparent; }
    void setAutoSize(bool on);
    bool autoSize() const { return m_autoSize; }
    void setCaption(const QString& caption);
    QString caption() const { return m_caption; }
    void setAlignment(Qt::Alignment horizontal);
    Qt::Alignment alignment() const { return m_alignment; }
    void setColor(const QColor& color);
    QColor color() const { return m_color; }
    void setRectangle(bool on, int penStyle, const QColor& color);
    bool rectangle() const { return m_rectangle; }
    int rectStyle() const { return m_rectStyle; }
    QColor rectColor() const { return m_rectColor; }

    // The element this panel shows: position, size, border, picture options,
    // hint. A record without a picture file shows the kind's placeholder.
    void setElement(const TObject_Data& record);
    // The record with the panel's current position and size.
    TObject_Data element() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_picture;
    bool m_transparent = false;
    bool m_autoSize = false;
    QString m_caption;
    Qt::Alignment m_alignment = Qt::AlignHCenter;
    QColor m_color = QColor(0xF0, 0xF0, 0xF0);
    bool m_rectangle = false;
    int m_rectStyle = PenSolid;
    QColor m_rectColor = Qt::black;
    TObject_Data m_element;
};

// Qt's pen style of an element pen style (5: no pen).
Qt::PenStyle QtPenStyle(int penStyle);
// The picture an element of a kind shows on the surface for its file.
QString SurfacePictureFile(const TObject_Data& record);

} // namespace prismara
