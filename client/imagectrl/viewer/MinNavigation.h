#pragma once

// The whole picture of a viewer in miniature, with the part on show framed;
// a click or a drag in it centres the viewer there.

#include <QPointer>
#include <QWidget>

namespace prismara {

class TZSImage;

class TMinNavigation : public QWidget {
    Q_OBJECT
public:
    explicit TMinNavigation(QWidget* parent = nullptr);

    void SetImage(TZSImage* viewer);
    QColor Color = Qt::white;
    QColor BorderColor = Qt::black;
    // Rebuilds the miniature from the viewer's picture.
    void Refresh();
    QRect MiniatureRect() const { return m_rect; }
    double Scale() const { return m_scale; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void moveViewer(QPoint p);

    QPointer<TZSImage> m_viewer;
    QImage m_miniature;
    QRect m_rect;
    double m_scale = 0;
};

} // namespace prismara
