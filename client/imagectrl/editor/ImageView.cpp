/*
 * Paints the document's picture at the current scale and turns mouse input into changes of the
 * document's selection. One pair of conversions, sharing the scale and the scroll positions, links
 * viewport and picture coordinates, so painting, handle hits and dragging agree. A press picks the
 * kind of drag and stores its start, moves compute a new selection from that start, and the
 * release ends the drag. The document is held by reference, so code that changes it elsewhere has
 * to call Refresh.
 */
#include "client/imagectrl/editor/ImageView.h"

#include "client/imagectrl/editor/EditorDocument.h"
#include "framework/ui/GuardedSlot.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <cmath>

namespace prismara::editor {

ImageView::ImageView(EditorDocument& document, QWidget* parent) : QAbstractScrollArea(parent), document_(document)
{
    setObjectName(QStringLiteral("Imageview1"));
    // Without tracking, Qt sends move events only while a button is held, and PointerMoved would
    // stay silent during plain hovering.
    viewport()->setMouseTracking(true);
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    // The picture's own left-to-right pixels, also in the Arabic interface.
    viewport()->setLayoutDirection(Qt::LeftToRight);
    horizontalScrollBar()->setSingleStep(16);
    verticalScrollBar()->setSingleStep(16);
}

void ImageView::SetScale(double factor)
{
    // The lower bound keeps the scale above zero, which ToPicture needs because it divides by it.
    scale_ = std::clamp(factor, 0.01, 16.0);
    Refresh();
}

void ImageView::Refresh()
{
    UpdateScrollBars();
    viewport()->update();
}

void ImageView::UpdateScrollBars()
{
    // Rounding up keeps a partly covered last pixel reachable: 101 pixels at scale 1.5 take 151.5,
    // so 152, and a viewport 100 wide gets the range 0 to 52.
    const QSize shown(int(std::ceil(document_.Picture().width() * scale_)), int(std::ceil(document_.Picture().height() * scale_)));
    horizontalScrollBar()->setRange(0, std::max(0, shown.width() - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    verticalScrollBar()->setRange(0, std::max(0, shown.height() - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
}

void ImageView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
}

QPointF ImageView::ToPicture(QPointF p) const
{
    // At scale 2 and scroll position 100, viewport x 50 is picture x (50 + 100) / 2 = 75;
    // ToViewport reverses it, 75 * 2 - 100 = 50.
    return QPointF((p.x() + horizontalScrollBar()->value()) / scale_, (p.y() + verticalScrollBar()->value()) / scale_);
}

QPointF ImageView::ToViewport(QPointF p) const
{
    return QPointF(p.x() * scale_ - horizontalScrollBar()->value(), p.y() * scale_ - verticalScrollBar()->value());
}

void ImageView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    const QImage& picture = document_.Picture();
    if (picture.isNull())
        return;
    // Only the visible part is scaled.
    const QRectF visible = QRectF(ToPicture(QPointF(0, 0)), ToPicture(QPointF(viewport()->width(), viewport()->height())))
                               .intersected(QRectF(picture.rect()));
    // Rounding outward to whole pixels keeps those that the viewport edge cuts through.
    const QRect source = visible.toAlignedRect().intersected(picture.rect());
    if (!source.isEmpty()) {
        // The pattern goes down first so that it shows through transparent pixels. QRect::right()
        // is left + width - 1, hence the + 1 to reach the far edge.
        painter.fillRect(QRectF(ToViewport(source.topLeft()), ToViewport(QPointF(source.right() + 1, source.bottom() + 1))),
                         Qt::Dense4Pattern);
        painter.drawImage(QRectF(ToViewport(source.topLeft()), ToViewport(QPointF(source.right() + 1, source.bottom() + 1))),
                          picture, source);
    }
    if (const auto& selection = document_.Selection()) {
        const QRectF band(ToViewport(selection->topLeft()), ToViewport(selection->bottomRight()));
        // Solid white under black dashes keeps the band visible on both dark and light pictures.
        painter.setPen(QPen(Qt::white, 1));
        painter.drawRect(band);
        QPen dash(Qt::black, 1, Qt::DashLine);
        painter.setPen(dash);
        painter.drawRect(band);
        painter.setPen(Qt::black);
        for (int i = 0; i < 8; ++i) {
            const double x = i % 3 == 0 ? band.left() : i % 3 == 1 ? band.center().x() : band.right();
            const double y = i < 3 ? band.top() : i < 5 ? band.center().y() : band.bottom();
            if (i == 4)
                continue;
            painter.fillRect(QRectF(x - 3, y - 3, 6, 6), Qt::white);
            painter.drawRect(QRectF(x - 3, y - 3, 6, 6));
        }
    }
}

// Handles 0..7: top-left, top, top-right, left, (none), right... by rows.
int ImageView::HandleAt(QPointF p) const
{
    const auto& selection = document_.Selection();
    if (!selection)
        return -1;
    const QRectF band(ToViewport(selection->topLeft()), ToViewport(selection->bottomRight()));
    const double xs[3] = {band.left(), band.center().x(), band.right()};
    const double ys[3] = {band.top(), band.center().y(), band.bottom()};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            if (row == 1 && col == 1)
                continue;
            // The tolerance is in viewport pixels, so handles are equally easy to hit at any zoom.
            // On a tiny band several handles can match; the first by rows wins, top-left before
            // the others.
            if (std::abs(p.x() - xs[col]) <= 4 && std::abs(p.y() - ys[row]) <= 4)
                return row * 3 + col;
        }
    return -1;
}

void ImageView::mousePressEvent(QMouseEvent* event)
{
    RunGuarded(QStringLiteral("ImageView"), [&] {
        // Any press switches select mode on.
        SetSelectMode(true);
        pressPoint_ = ToPicture(event->position());
        // Clearing the drag before the button test means that pressing another button in mid-drag
        // ends the drag.
        drag_ = Drag::None;
        if (event->button() != Qt::LeftButton)
            return;
        if (textTool_) {
            drag_ = Drag::Text;
            return;
        }
        if (!arrowTool_) {
            drag_ = Drag::Draw;
            return;
        }
        const auto& selection = document_.Selection();
        if (!selection)
            return;
        // Moves are computed from this copy, not from the current selection, so offsets do not add
        // up from one event to the next.
        pressSelection_ = *selection;
        // Handles are tested before the inside of the selection because they overlap it; otherwise
        // a grab just inside a corner would move the selection instead of resizing it.
        handle_ = HandleAt(event->position());
        if (handle_ >= 0)
            drag_ = Drag::Handle;
        else if (selection->contains(pressPoint_))
            drag_ = Drag::Move;
    });
}

void ImageView::mouseMoveEvent(QMouseEvent* event)
{
    RunGuarded(QStringLiteral("ImageView"), [&] {
        const QPointF at = ToPicture(event->position());
        // floor, unlike a plain cast, turns -0.5 into -1, so a pointer just left of the picture is
        // not reported as column 0.
        emit PointerMoved(QPoint(int(std::floor(at.x())), int(std::floor(at.y()))));
        if (!(event->buttons() & Qt::LeftButton) || drag_ == Drag::None || drag_ == Drag::Text)
            return;
        const QSize size = document_.Picture().size();
        if (drag_ == Drag::Draw) {
            document_.Select(DragRectangle(pressPoint_, at, size));
        } else if (drag_ == Drag::Move) {
            document_.Select(pressSelection_.translated(at - pressPoint_));
        } else {
            QRectF r = pressSelection_;
            // Handle 5 is row 1, column 2, so only the right edge follows the pointer; a middle
            // row or column leaves its axis alone.
            const int row = handle_ / 3, col = handle_ % 3;
            if (col == 0) r.setLeft(at.x());
            if (col == 2) r.setRight(at.x());
            if (row == 0) r.setTop(at.y());
            if (row == 2) r.setBottom(at.y());
            document_.Select(DragRectangle(r.topLeft(), r.bottomRight(), size));
        }
        viewport()->update();
        emit SelectionChanged();
    });
}

void ImageView::mouseReleaseEvent(QMouseEvent*)
{
    // The text dialog opens after the click, not inside the press.
    const bool text = drag_ == Drag::Text;
    // The drag is cleared before the signal goes out, so a slot that opens a dialog finds the view
    // idle. The point sent is that of the press, not of the release.
    drag_ = Drag::None;
    if (text)
        emit TextPointChosen(QPoint(int(std::floor(pressPoint_.x())), int(std::floor(pressPoint_.y()))));
}

} // namespace prismara::editor
