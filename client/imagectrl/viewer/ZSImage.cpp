/*
 * Shows one picture at a chosen zoom and lets the mouse magnify it, pan it or frame part of it.
 * render turns the stretch factor and a centre into two rectangles, the visible part of the
 * picture and its target on the control; painting, magnifying and cropping map through this pair,
 * so a change of picture, zoom or size has to pass render. ShowPicture takes pictures from the
 * slide show list and may play a transition between two stored views, driven by a timer. Selection
 * corners are control coordinates until SelectionToPicture converts them.
 */
#include "client/imagectrl/viewer/ZSImage.h"

#include "client/imagectrl/PictureTurns.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace prismara {

namespace {

// Stands for no point, both in the selection corners and in a centre given to render. It is
// compared for equality, so it must lie outside real coordinates.
constexpr int kNone = -65000;
// How often a playing transition paints its next frame.
constexpr int kTransitionTickMs = 10;

// Corners in either order to the rectangle between them, both inclusive
// (QRect::normalized shrinks a rectangle whose corners are swapped).
QRect between(QPoint a, QPoint b)
{
    return QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())), QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
}

int roundInt(double v)
{
    return int(std::lround(v));
}

} // namespace

TZSImage::TZSImage(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    // Menus open only as the mouse handlers below decide.
    setContextMenuPolicy(Qt::NoContextMenu);
    resize(100, 100);
    m_transitionTimer.setInterval(kTransitionTickMs);
    connect(&m_transitionTimer, &QTimer::timeout, this, [this] { transitionTick(); });
}

// False for an index outside the list or a null picture, and also when the file did not decode,
// although its error picture is then on show.
bool TZSImage::ShowPicture(int index, int ahead, int behind)
{
    if (index < 0 || index >= m_slideShow.Count())
        return false;
    // Comes before the effect settings are read, so a directly connected slot can still change
    // them for this picture.
    emit slideShowEffect();
    const QImage picture = m_slideShow.ShowPicture(index, ahead, behind);
    if (picture.isNull())
        return false;
    const TransitionSettings settings = transitionSettings();
    const bool animate = settings.runs() && isVisible() && !rect().isEmpty();
    QImage before;
    if (animate) {
        // The old view has to be drawn before LoadBitmap replaces the picture, the new one after
        // it; the transition then works on two still images.
        FinishTransition();
        before = ViewImage();
    }
    LoadBitmap(picture);
    if (animate) {
        m_transition = settings;
        m_transitionFrom = before;
        m_transitionTo = ViewImage();
        m_transitionStarted.start();
        m_transitionTimer.start();
        update();
    }
    return m_slideShow.Decoded(index);
}

TransitionSettings TZSImage::transitionSettings() const
{
    TransitionSettings s;
    s.effect = m_slideShow.Effect;
    s.onShow = m_slideShow.EffectOnShow;
    s.onHide = m_slideShow.EffectOnHide;
    s.timeOnShow = m_slideShow.EffectTimeOnShow();
    s.timeOnHide = m_slideShow.EffectTimeOnHide();
    s.background = BkgColor;
    return s;
}

qint64 TZSImage::transitionElapsed() const
{
    return m_transitionClock ? m_transitionClock() : m_transitionStarted.nsecsElapsed() / 1000;
}

void TZSImage::transitionTick()
{
    if (transitionElapsed() >= TransitionLengthUs(m_transition, m_transitionTo.height(), m_transitionTo.width()))
        FinishTransition();
    else
        update();
}

void TZSImage::FinishTransition()
{
    if (!m_transitionTimer.isActive())
        return;
    m_transitionTimer.stop();
    m_transitionFrom = m_transitionTo = QImage();
    update();
}

// Leaves out the selection frame, the magnifier and a running transition, so none of them gets
// into a transition's images.
QImage TZSImage::ViewImage() const
{
    QImage view(size(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&view);
    paintView(painter);
    return view;
}

void TZSImage::SetPopupMenu(QMenu* menu)
{
    m_popupMenu = menu;
}

void TZSImage::popup(QPoint globalPos)
{
    m_popupMenu->popup(globalPos);
    emit popupShown(globalPos);
}

void TZSImage::LoadBitmap(const QImage& picture, bool repaint)
{
    m_picture = picture;
    render(QPointF(kNone, kNone));
    if (repaint)
        update();
}

// Zero fits the picture to the control, and a negative factor counts as zero. The middle of the
// visible part is kept, so zooming stays where the user was looking.
void TZSImage::SetStretchFactor(double factor)
{
    factor = std::max(0.0, factor);
    if (factor == m_stretch)
        return;
    m_stretch = factor;
    render(visibleCentre());
    update();
}

void TZSImage::SetMagnifierActivated(bool on)
{
    m_magnifierOn = on;
    m_magnifying = false;
    setCursor(on ? MagnifierCursor : DefaultCursor);
    update();
}

// QRect::center would give 11 for a part from 10 to 13; here it is 12, and render's 12 - 4 / 2
// leads back to 10, so rendering again does not shift the view. An empty part gives kNone, which
// centres the picture.
QPointF TZSImage::visibleCentre() const
{
    if (m_visible.isEmpty())
        return {kNone, kNone};
    return QPointF(m_visible.left() + m_visible.width() / 2.0, m_visible.top() + m_visible.height() / 2.0);
}

// The centre is in picture pixels. A 1000 x 500 picture fitted into a 500 x 500 control without
// margin gets zoom 0.5; there is room for 1000 x 1000 picture pixels, so the whole picture is
// visible and the target is 500 x 250 at (0, 125).
void TZSImage::render(QPointF centre)
{
    if (m_picture.isNull()) {
        m_visible = m_target = QRect();
        return;
    }
    const int pw = m_picture.width();
    const int ph = m_picture.height();
    if (centre.x() == kNone && centre.y() == kNone)
        centre = QPointF(pw / 2.0, ph / 2.0);
    double d = m_stretch;
    // The side that needs the smaller zoom decides. Without Enlarge a small picture stays at its
    // own size, and the lower bound keeps d above zero when the margins use up the control.
    if (d <= 0) {
        d = std::min(double(width() - 2 * Margin) / pw, double(height() - 2 * Margin) / ph);
        if (!Enlarge)
            d = std::min(d, 1.0);
        d = std::max(d, 1e-6);
    }
    m_zoom = d;
    // A part that would run past the end is pushed back: c 950, view 250 and size 1000 give 825 to
    // 1075 at first, then 750 to 1000. A view larger than the picture becomes 0 to size.
    const auto span = [](double c, int view, int size) {
        int low = std::max(0, int(std::floor(c)) - view / 2);
        int high = low + view;
        if (high > size) {
            high = size;
            low = std::max(0, size - view);
        }
        return std::make_pair(low, high);
    };
    const auto [left, right] = span(centre.x(), roundInt(width() / d), pw);
    const auto [top, bottom] = span(centre.y(), roundInt(height() / d), ph);
    m_visible = QRect(left, top, std::max(1, right - left), std::max(1, bottom - top));
    const QSize target(std::max(1, roundInt(d * m_visible.width())), std::max(1, roundInt(d * m_visible.height())));
    if (target.width() < width() || target.height() < height())
        m_target = QRect(QPoint((width() - target.width()) / 2, (height() - target.height()) / 2), target);
    else
        m_target = rect();
    emit viewChanged();
}

// Screen pixels for one picture pixel as really drawn. Rounding makes it differ a little from
// m_zoom: at zoom 0.7 a 100 x 100 control shows 143 pixels of a large picture, so the ratio is 100
// / 143, about 0.699.
double TZSImage::mappingRatio() const
{
    if (m_visible.isEmpty())
        return 1;
    return m_visible.height() > m_visible.width() ? double(m_target.height()) / m_visible.height()
                                                  : double(m_target.width()) / m_visible.width();
}

void TZSImage::CenterOn(QPointF picturePoint)
{
    render(picturePoint);
    update();
}

void TZSImage::PanBy(QPoint delta)
{
    if (m_picture.isNull())
        return;
    // Moves only where the view does not already touch the edge it would
    // move past; one screen pixel is one picture pixel, as dragging feels.
    QPointF centre = visibleCentre();
    // The centre moves against the drag: pulling the picture 10 pixels to the right takes 10 off
    // the centre and brings more of the left side into view.
    if ((delta.x() > 0 && m_visible.left() > 0) || (delta.x() < 0 && m_visible.right() < m_picture.width() - 1))
        centre.rx() -= delta.x();
    if ((delta.y() > 0 && m_visible.top() > 0) || (delta.y() < 0 && m_visible.bottom() < m_picture.height() - 1))
        centre.ry() -= delta.y();
    render(centre);
    update();
}

void TZSImage::paintView(QPainter& painter) const
{
    painter.fillRect(rect(), BkgColor);
    if (m_picture.isNull())
        return;
    // The rings lie outside the target, one pixel further out at each step, so they need a target
    // smaller than the control and a margin wide enough.
    if (m_target != rect() && BorderWidth > 0 && Margin >= BorderWidth) {
        painter.setPen(BorderColor);
        for (int i = 1; i <= BorderWidth; ++i)
            painter.drawRect(m_target.adjusted(-i, -i, i - 1, i - 1));
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(m_target, m_picture, m_visible);
}

void TZSImage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (TransitionRunning() && m_transitionTo.size() == size()) {
        painter.drawImage(0, 0, TransitionFrame(m_transition, m_transitionFrom, m_transitionTo, transitionElapsed()));
    } else {
        paintView(painter);
    }
    if (m_picture.isNull())
        return;
    if (m_magnifying)
        paintMagnifier(painter);
    const QRect frame = SelectionFrame();
    if (m_selActive && !frame.isNull()) {
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setBrush(Qt::NoBrush);
        // White first, then grey dots over it, so that the frame stands out on light and dark
        // pictures. Small frames get a solid grey line.
        for (const auto& [colour, style] : {std::pair{QColor(Qt::white), Qt::SolidLine}, std::pair{QColor(0x80, 0x80, 0x80), Qt::DotLine}}) {
            painter.setPen(QPen(colour, 1, frame.width() >= 12 && frame.height() >= 12 ? style : Qt::SolidLine));
            if (SelectionShape == 1)
                painter.drawEllipse(frame);
            else
                painter.drawRect(frame);
        }
    }
}

void TZSImage::paintMagnifier(QPainter& painter)
{
    if (MagnifierFactor <= 0 || m_target.isEmpty())
        return;
    // Beyond the picture's edge the nearest point of the target is looked up, while the lens
    // itself is still drawn at the mouse position.
    const QPoint p(std::clamp(m_magnifierPoint.x(), m_target.left(), m_target.right()),
                   std::clamp(m_magnifierPoint.y(), m_target.top(), m_target.bottom()));
    const double ratio = mappingRatio();
    const QPointF source(m_visible.left() + (p.x() - m_target.left()) / ratio, m_visible.top() + (p.y() - m_target.top()) / ratio);
    // The lens stays at least 50 pixels narrower than the control. At a width of 51 or less the
    // radius is not positive and the magnified picture takes the whole control.
    const int radius = std::min(MagnifierSize, width() - 50) / 2;
    painter.save();
    if (radius > 0) {
        QPainterPath lens;
        lens.addEllipse(QPointF(m_magnifierPoint), radius, radius);
        painter.setClipPath(lens);
    } else {
        painter.fillRect(rect(), BkgColor);
    }
    // Works from the last call back: the source point moves to the origin, is scaled there and
    // lands under the mouse.
    painter.translate(m_magnifierPoint);
    painter.scale(MagnifierFactor, MagnifierFactor);
    painter.translate(-source);
    painter.drawImage(QPointF(0, 0), m_picture);
    painter.restore();
    if (radius > 0) {
        painter.setPen(QPen(Qt::gray, 1));
        painter.drawEllipse(QPointF(m_magnifierPoint), radius, radius);
    }
}

void TZSImage::resizeEvent(QResizeEvent*)
{
    // A transition's frames are of the old size.
    FinishTransition();
    if (!m_picture.isNull())
        render(visibleCentre());
}

void TZSImage::keyPressEvent(QKeyEvent* event)
{
    // Auto-repeat can send releases as well as presses while the key is held; taken as real, they
    // would break off the panning.
    if (event->key() == KeyToScroll && !event->isAutoRepeat())
        m_scrollKeyDown = true;
    QWidget::keyPressEvent(event);
}

void TZSImage::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == KeyToScroll && !event->isAutoRepeat())
        m_scrollKeyDown = false;
    QWidget::keyReleaseEvent(event);
}

// ---- selection -------------------------------------------------------------

QRect TZSImage::SelectionFrame() const
{
    if (m_p1.x() == kNone)
        return {};
    return between(m_p1, m_p2);
}

void TZSImage::SetSelectionFrame(const QRect& frame)
{
    m_p1 = frame.topLeft();
    m_p2 = frame.bottomRight();
    update();
    emit selectionChange();
}

void TZSImage::ClearSelection()
{
    m_p1 = m_p2 = QPoint(kNone, kNone);
    m_grip = -1;
    if (m_selActive)
        update();
    emit selectionChange();
}

void TZSImage::SetSelectionActive(bool on)
{
    m_selActive = on;
    if (on) {
        // Both tools use the left button, so selecting switches the magnifier off, and ending the
        // selection does not bring it back.
        m_magnifierOn = false;
        setCursor(SelectionCursor);
    } else {
        setCursor(m_magnifierOn ? MagnifierCursor : DefaultCursor);
    }
    update();
}

// Grips 1 to 8 run clockwise from the top left corner, 9 is the inside, and -1 means outside or no
// frame. Corners are tested before edges because a corner point passes the edge tests too.
// SelectionMode 1 offers moving only.
int TZSImage::gripAt(QPoint p) const
{
    const QRect f = SelectionFrame();
    if (f.isNull())
        return -1;
    if (SelectionMode == 1)
        return f.adjusted(-2, -2, 3, 3).contains(p) ? 9 : -1;
    const auto near = [](int v, int edge) { return v >= edge - 2 && v <= edge + 3; };
    const bool l = near(p.x(), f.left()), r = near(p.x(), f.right());
    const bool t = near(p.y(), f.top()), b = near(p.y(), f.bottom());
    const bool inX = p.x() > f.left() - 2 && p.x() < f.right() + 3;
    const bool inY = p.y() > f.top() - 2 && p.y() < f.bottom() + 3;
    if (l && t) return 1;
    if (r && t) return 3;
    if (r && b) return 5;
    if (l && b) return 7;
    if (t && inX) return 2;
    if (r && inY) return 4;
    if (b && inX) return 6;
    if (l && inY) return 8;
    if (f.contains(p)) return 9;
    return -1;
}

void TZSImage::updateCursor(QPoint p)
{
    static const Qt::CursorShape shapes[] = {Qt::CrossCursor, Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor,
                                             Qt::SizeHorCursor, Qt::SizeFDiagCursor, Qt::SizeVerCursor,
                                             Qt::SizeBDiagCursor, Qt::SizeHorCursor, Qt::PointingHandCursor};
    const int grip = gripAt(p);
    setCursor(grip >= 1 && grip <= 9 ? shapes[grip] : SelectionCursor);
}

void TZSImage::dragSelection(QPoint p)
{
    // m_last must still hold the previous mouse position, so mouseMoveEvent updates it after this
    // call.
    const QPoint delta = p - m_last;
    QRect f = between(m_p1, m_p2);
    const QRect bounds = rect();
    // Shifts a frame without resizing it: 50 wide on a control 200 wide, its left stays within 0
    // and 150. The inner max keeps the clamp range valid for a frame larger than the control.
    const auto keepInside = [&bounds](QRect r) {
        r.moveLeft(std::clamp(r.left(), bounds.left(), std::max(bounds.left(), bounds.right() - r.width() + 1)));
        r.moveTop(std::clamp(r.top(), bounds.top(), std::max(bounds.top(), bounds.bottom() - r.height() + 1)));
        return r;
    };
    switch (m_grip) {
    case 0: m_p2 = p; break;
    case 1: f.setTopLeft(f.topLeft() + delta); break;
    case 2: f.setTop(f.top() + delta.y()); break;
    case 3: f.setTopRight(f.topRight() + delta); break;
    case 4: f.setRight(f.right() + delta.x()); break;
    case 5: f.setBottomRight(f.bottomRight() + delta); break;
    case 6: f.setBottom(f.bottom() + delta.y()); break;
    case 7: f.setBottomLeft(f.bottomLeft() + delta); break;
    case 8: f.setLeft(f.left() + delta.x()); break;
    case 9: f = keepInside(f.translated(delta)); break;
    case 10: f.moveCenter(p); f = keepInside(f); break;
    default: return;
    }
    if (m_grip != 0) {
        m_p1 = f.topLeft();
        m_p2 = f.bottomRight();
    }
    // Corners that follow the mouse stay on the control.
    const auto clampPoint = [&bounds](QPoint q) {
        return QPoint(std::clamp(q.x(), bounds.left(), bounds.right()), std::clamp(q.y(), bounds.top(), bounds.bottom()));
    };
    m_p1 = clampPoint(m_p1);
    m_p2 = clampPoint(m_p2);
    update();
    emit selectionChange();
}

// ---- mouse ----------------------------------------------------------------

void TZSImage::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    m_last = p;
    if (event->button() == Qt::RightButton) {
        if (m_selActive) {
            if (m_popupMenu && !(event->modifiers() & Qt::AltModifier))
                popup(event->globalPosition().toPoint());
            else if (event->modifiers() & Qt::AltModifier)
                ClearSelection();
        }
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    if (m_selActive && !m_scrollKeyDown) {
        // A press beside the frame discards it and starts another there; in SelectionMode 2 the
        // frame is kept and follows the mouse.
        if (SelectionMode != 2 && gripAt(p) < 0 && !SelectionFrame().isNull())
            ClearSelection();
        if (SelectionFrame().isNull()) {
            m_p1 = m_p2 = p;
            m_grip = 0;
            // Lets mouseMoveEvent tell the first drag in SelectionMode 2, which sizes the frame,
            // from later ones, which carry it by its centre.
            m_newFrame = true;
        } else {
            m_grip = SelectionMode == 2 ? 10 : gripAt(p);
            m_newFrame = false;
        }
        emit selectionMouseDown(event->button(), event->modifiers(), p);
        return;
    }
    if (m_magnifierOn && !m_scrollKeyDown && event->buttons() == Qt::LeftButton) {
        setCursor(Qt::BlankCursor);
        m_magnifying = true;
        m_magnifierPoint = p;
        update();
    }
}

void TZSImage::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if ((event->buttons() & Qt::LeftButton) && m_scrollKeyDown) {
        if (rect().contains(p))
            PanBy(p - m_last);
        // Updated outside the control too, so the picture does not jump when the mouse comes back
        // in.
        m_last = p;
        return;
    }
    if (m_selActive) {
        if (event->buttons() == Qt::LeftButton && (m_grip >= 0 || (SelectionMode == 2 && !SelectionFrame().isNull()))) {
            if (SelectionMode == 2 && !m_newFrame)
                m_grip = 10;
            dragSelection(p);
        } else if (event->buttons() == Qt::NoButton) {
            updateCursor(p);
        }
        m_last = p;
        emit selectionMouseMove(event->buttons(), event->modifiers(), p);
        return;
    }
    if (m_magnifierOn && event->buttons() == Qt::LeftButton && rect().contains(p)) {
        m_magnifying = true;
        m_magnifierPoint = p;
        update();
    }
    m_last = p;
}

void TZSImage::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::RightButton && !m_selActive) {
        if (m_popupMenu && !(event->modifiers() & Qt::AltModifier))
            popup(event->globalPosition().toPoint());
        return;
    }
    if (m_selActive) {
        const QRect f = SelectionFrame();
        // The corners may have crossed during the drag; from here m_p1 is the top left one again.
        if (!f.isNull()) {
            m_p1 = f.topLeft();
            m_p2 = f.bottomRight();
        }
        if (SelectionMode == 2 && m_newFrame)
            m_grip = 10;
        else
            m_grip = -1;
        m_newFrame = false;
        emit selectionMouseUp(event->button(), event->modifiers(), p);
        return;
    }
    if (m_magnifying) {
        m_magnifying = false;
        setCursor(MagnifierCursor);
        update();
    }
}

// ---- picture operations ------------------------------------------------------

bool TZSImage::SelectionToPicture(QRect& pictureRect, QRect& canvasRect) const
{
    const QRect frame = SelectionFrame();
    if (frame.isNull() || m_picture.isNull())
        return false;
    canvasRect = frame & m_target;
    if (canvasRect.isEmpty())
        return false;
    const double ratio = mappingRatio();
    const int left = m_visible.left() + int((canvasRect.left() - m_target.left()) / ratio);
    const int top = m_visible.top() + int((canvasRect.top() - m_target.top()) / ratio);
    // The edge just past the frame is mapped and one taken off, as both ends are inclusive. With
    // ratio 2, the visible part from 100 and the target at 0, a frame from 10 to 29 gives 105 to
    // 114.
    const int right = m_visible.left() + int((canvasRect.right() + 1 - m_target.left()) / ratio) - 1;
    const int bottom = m_visible.top() + int((canvasRect.bottom() + 1 - m_target.top()) / ratio) - 1;
    // At ratio 8 a frame from 10 to 12 would run from 1 to 0; the max keeps one picture pixel.
    pictureRect = QRect(QPoint(left, top), QPoint(std::min(std::max(right, left), m_picture.width() - 1),
                                                  std::min(std::max(bottom, top), m_picture.height() - 1)));
    return true;
}

bool TZSImage::CropToSelection(const QString& fileName)
{
    QRect part, canvas;
    if (!SelectionToPicture(part, canvas))
        return false;
    QImage cropped = m_picture.copy(part);
    if (SelectionShape == 1) {
        // QPainter cannot draw on an indexed image, so that format becomes RGB32. Outside the
        // ellipse the result is white.
        QImage shaped(cropped.size(), cropped.format() == QImage::Format_Indexed8 ? QImage::Format_RGB32 : cropped.format());
        shaped.fill(Qt::white);
        QPainter painter(&shaped);
        QPainterPath ellipse;
        ellipse.addEllipse(QRectF(shaped.rect()));
        painter.setClipPath(ellipse);
        painter.drawImage(0, 0, cropped);
        painter.end();
        cropped = shaped;
    }
    LoadBitmap(cropped);
    if (!fileName.isEmpty())
        WriteBmpFile(fileName, cropped);
    return true;
}

void TZSImage::PaintMark(const QRect& pictureRect)
{
    if (m_picture.isNull())
        return;
    // These formats may hold no red, so they become RGB32 first. Painting changes m_picture alone:
    // QImage copies shared pixels before writing, so a picture cached in the slide show list keeps
    // its own.
    if (m_picture.format() == QImage::Format_Indexed8 || m_picture.format() == QImage::Format_Mono
        || m_picture.format() == QImage::Format_MonoLSB || m_picture.format() == QImage::Format_Grayscale8
        || m_picture.format() == QImage::Format_Grayscale16)
        m_picture = m_picture.convertToFormat(QImage::Format_RGB32);
    QPainter painter(&m_picture);
    painter.setPen(Qt::red);
    painter.setBrush(Qt::red);
    const QRect area = pictureRect.adjusted(0, 0, 1, 1);
    if (SelectionShape == 1)
        painter.drawEllipse(area);
    else
        painter.fillRect(area, Qt::red);
    painter.end();
    update();
}

} // namespace prismara
