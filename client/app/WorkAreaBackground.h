#pragma once
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>

namespace prismara {

// The size at which a picture covers an area while keeping its proportions:
// width max(pw * H / ph, W), height max(ph * W / pw, H), in whole numbers.
// Drawn at the top-left corner, a picture wider than the area in proportion
// is cropped on the right, a taller one at the bottom. Empty when the
// picture has no size.
QSize CoverSize(const QSize& picture, const QSize& area);

// The work area's background picture: a calm, light card motif drawn once.
const QImage& WorkAreaPicture();

// The main window's MDI area with the background picture behind the
// children, scaled to cover the area (cached per area size). Without a
// picture the plain background brush stays.
class TWorkArea : public QMdiArea {
    Q_OBJECT
public:
    explicit TWorkArea(QWidget* parent = nullptr);

    // The picture drawn; a null image draws none.
    void SetPicture(const QImage& picture);
    // Moves and, when it must, shrinks a work window (not maximised or
    // minimised) so that it lies wholly inside the area.
    void KeepInside(QMdiSubWindow* window);
    // The area without scroll bars, where work windows go.
    QRect Room() const { return QRect(QPoint(0, 0), maximumViewportSize()); }

protected:
    void paintEvent(QPaintEvent* event) override;
    // A smaller area (a smaller screen, a restored main window) keeps every
    // work window inside it.
    void resizeEvent(QResizeEvent* event) override;

private:
    QImage picture_;
    QPixmap scaled_;
    QSize scaledFor_;
};

} // namespace prismara
