#pragma once

// The picture viewer control: one picture of a file list at a zoom (0 fits
// it to the control), panned by dragging with the scroll key (Space) held,
// looked at through a magnifier, with a selection frame that can crop the
// picture. TzsiSlideShow keeps the list and decodes ahead.

#include "client/imagectrl/viewer/SlideShow.h"
#include "client/imagectrl/viewer/Transitions.h"

#include <QColor>
#include <QElapsedTimer>
#include <QImage>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>



namespace prismara {

class TZSImage : public QWidget {
    Q_OBJECT
public:
    explicit TZSImage(QWidget* parent = nullptr);

    QColor BkgColor = QColor(0x80, 0x80, 0x80);
    QColor BorderColor = Qt::black;
    int BorderWidth = 0;
    bool Enlarge = false;
    int Margin = 0;
    double MagnifierFactor = 1.0;   // 0 switches the magnifier off
    int MagnifierSize = 0;          // lens diameter; 0: the whole control
    int KeyToScroll = Qt::Key_Space;
    Qt::CursorShape DefaultCursor = Qt::ArrowCursor;
    Qt::CursorShape MagnifierCursor = Qt::ArrowCursor;

    TzsiSlideShow& SlideShow() { return m_slideShow; }
    // Shows entry index of the list (see TzsiSlideShow::ShowPicture); false
    // when the index is out of range or the picture did not decode. With a
    // half of the slide show's effect on and the viewer on screen, the
    // transition plays over the next ticks; the new picture is in place at
    // once (zoom, rectangles, selection work on it).
    bool ShowPicture(int index, int ahead, int behind);

    // The transition playing, if any; FinishTransition jumps to its end.
    bool TransitionRunning() const { return m_transitionTimer.isActive(); }
    void FinishTransition();
    // The view as drawn without a transition, the magnifier or the frame.
    QImage ViewImage() const;
    // Where the transition takes its time from (microseconds since it began);
    // tests pin it to see given frames.
    void SetTransitionClock(std::function<qint64()> clock) { m_transitionClock = std::move(clock); }

    // The right-click menu: it opens on the right button's release (on its
    // press while the selection is on), never with Alt held; Alt with the
    // right button clears the selection frame instead.
    void SetPopupMenu(QMenu* menu);
    QMenu* PopupMenu() const { return m_popupMenu; }

    // The picture on show (a copy of the one passed).
    const QImage& Picture() const { return m_picture; }
    void LoadBitmap(const QImage& picture, bool repaint = true);

    double StretchFactor() const { return m_stretch; }
    void SetStretchFactor(double factor);
    bool MagnifierActivated() const { return m_magnifierOn; }
    void SetMagnifierActivated(bool on);

    // Where the picture lies on the control, and the part of the picture on
    // show in picture pixels (both inclusive, as QRect is).
    QRect CanvasBitmapRect() const { return m_target; }
    QRect OrigBitmapRect() const { return m_visible; }
    // The zoom actually used (screen pixels per picture pixel).
    double Zoom() const { return m_zoom; }
    // Centres the view on a point of the picture (as far as the edges allow).
    void CenterOn(QPointF picturePoint);
    // Moves the view as a drag by delta screen pixels does.
    void PanBy(QPoint delta);

    // The selection frame. Modes: 0 resizable, 1 move only, 2 drawing (the
    // frame follows the mouse). Shapes: 0 rectangle, 1 ellipse.
    bool SelectionActive() const { return m_selActive; }
    void SetSelectionActive(bool on);
    int SelectionMode = 0;
    int SelectionShape = 0;
    Qt::CursorShape SelectionCursor = Qt::CrossCursor;
    QRect SelectionFrame() const;   // normalised; null when none
    void SetSelectionFrame(const QRect& frame);
    void ClearSelection();
    int SelectionGrip() const { return m_grip; }

    // The frame mapped into picture pixels; false without a frame or when it
    // misses the picture.
    bool SelectionToPicture(QRect& pictureRect, QRect& canvasRect) const;
    // Replaces the picture by the selected part (only the ellipse with that
    // shape, the rest white) and writes it as a BMP to fileName when given.
    // False without a picture or a frame on it.
    bool CropToSelection(const QString& fileName);
    // Paints a red mark of the selection's shape over part of the picture.
    void PaintMark(const QRect& pictureRect);

signals:
    void selectionChange();
    void selectionMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint pos);
    void selectionMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, QPoint pos);
    void selectionMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint pos);
    // The view moved or zoomed (the miniature follows).
    void viewChanged();
    // A slide-show picture is about to be shown.
    void slideShowEffect();
    // The right-click menu opened at a global position.
    void popupShown(QPoint globalPos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void render(QPointF centre);
    QPointF visibleCentre() const;
    double mappingRatio() const;
    int gripAt(QPoint p) const;
    void dragSelection(QPoint p);
    void updateCursor(QPoint p);
    void paintMagnifier(class QPainter& painter);
    void paintView(class QPainter& painter) const;
    TransitionSettings transitionSettings() const;
    qint64 transitionElapsed() const;
    void transitionTick();
    void popup(QPoint globalPos);

    TzsiSlideShow m_slideShow;
    QImage m_picture;
    double m_stretch = 0;
    double m_zoom = 1;
    QRect m_visible;
    QRect m_target;
    bool m_scrollKeyDown = false;
    bool m_magnifierOn = false;
    bool m_magnifying = false;
    QPoint m_magnifierPoint;
    QPoint m_last;

    bool m_selActive = false;
    QPoint m_p1{-65000, -65000};
    QPoint m_p2{-65000, -65000};
    int m_grip = -1;
    bool m_newFrame = false;

    QPointer<QMenu> m_popupMenu;

    QTimer m_transitionTimer;
    QElapsedTimer m_transitionStarted;
    std::function<qint64()> m_transitionClock;
    TransitionSettings m_transition;
    QImage m_transitionFrom;
    QImage m_transitionTo;
};

} // namespace prismara
