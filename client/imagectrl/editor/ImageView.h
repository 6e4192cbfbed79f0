#pragma once

// The editor's zoomable picture view: nearest-neighbour display at a scale
// factor, scroll bars, and the selection drawn as a dashed band with
// handles. With the select tool every drag draws a new selection; with the
// arrow tool a drag moves the selection or pulls one of its handles.

#include <QAbstractScrollArea>
#include <QImage>
#include <QRectF>

#include <functional>
#include <optional>

namespace prismara::editor {

class EditorDocument;

class ImageView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit ImageView(EditorDocument& document, QWidget* parent = nullptr);

    double Scale() const { return scale_; }
    void SetScale(double factor);
    void SetArrowTool(bool arrow) { arrowTool_ = arrow; }
    bool ArrowTool() const { return arrowTool_; }
    // With the text tool a click asks where to write instead of selecting.
    void SetTextTool(bool on) { textTool_ = on; }
    bool TextTool() const { return textTool_; }
    // After the picture or the selection changed.
    void Refresh();

    QPointF ToPicture(QPointF viewportPoint) const;
    QPointF ToViewport(QPointF picturePoint) const;

signals:
    void PointerMoved(QPoint picturePixel);
    void SelectionChanged();
    // A left click with the text tool, in picture pixels.
    void TextPointChosen(QPoint picturePixel);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    enum class Drag { None, Draw, Move, Handle, Text };
    void UpdateScrollBars();
    int HandleAt(QPointF viewportPoint) const;

    EditorDocument& document_;
    double scale_ = 1.0;
    bool arrowTool_ = true;
    bool textTool_ = false;
    Drag drag_ = Drag::None;
    int handle_ = -1;
    QPointF pressPoint_;
    QRectF pressSelection_;
};

} // namespace prismara::editor
