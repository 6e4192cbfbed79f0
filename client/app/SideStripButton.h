#pragma once
#include <QColor>
#include <QToolButton>

namespace prismara {

// The width of the side strip: 4 pixels at 96 dpi, more on denser screens.
int SideStripWidth(const QWidget* button);
// The colour of the strip: the text colour the current skin gives the Exit
// button ("btnExit") of the button's window; invalid when there is none.
QColor SideStripColour(const QWidget* button);
// Where the strip lies: the full height along the button's leading edge
// (left, or right when the interface runs right to left).
QRect SideStripRect(const QWidget* button);

// A side-menu button marked by a strip along its leading edge. The colour
// is looked up at each paint, so a new skin shows at the next repaint.
class TSideStripButton : public QToolButton {
    Q_OBJECT
public:
    using QToolButton::QToolButton;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace prismara
