#pragma once
// A borderless ruler window with pixel or millimetre ticks along any of its
// edges. Free-floating it is dragged anywhere, moved and sized with the
// arrow keys and keeps its settings in the program's INI file; embedded in
// the card designer it fills its panel and ignores the INI's shape and
// placement.
#include "client/carddesign/RulerTicks.h"

#include <QWidget>

class QActionGroup;
class QMenu;

namespace prismara {

enum RulerSide : int { SideTop = 1, SideRight = 2, SideBottom = 4, SideLeft = 8 };
enum class RulerShape { Standard = 0, LShaped = 1, TShaped = 2 };

class TScreenRulerMainForm : public QWidget {
    Q_OBJECT
public:
    // embedded: a child ruler of the designer (parent given, no settings written).
    explicit TScreenRulerMainForm(QWidget* parent = nullptr, bool embedded = false);

    void SetTickSides(int sides);
    int tickSides() const { return m_sides; }
    void SetRulerUnit(int unit);   // 1 pixels, 2 millimetres
    RulerUnit rulerUnit() const { return m_unit; }
    void SetRulerShape(int shape);
    RulerShape rulerShape() const { return m_shape; }
    void SetTransparencyPercent(int percent);
    int transparencyPercent() const { return m_transparency; }
    // 255 - trunc(percent * 255 / 100); 255 means opaque (blending off).
    static int BlendValue(int percent);
    void SetStayOnTop(bool on);
    bool stayOnTop() const { return m_onTop; }

    void LoadRulerSettings();
    void SaveRulerSettings() const;

    // The ticks drawn along the top or bottom edge and along the left or
    // right edge, for the current size, unit and shape.
    std::vector<RulerTick> horizontalTicks() const;
    std::vector<RulerTick> verticalTicks() const;
    QMenu* menu() const { return m_menu; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenu();
    void applyShape();
    void drawHorizontal(QPainter& painter, bool top);
    void drawVertical(QPainter& painter, bool left);
    int stripOffset() const;

    bool m_embedded;
    int m_sides = SideTop;
    RulerUnit m_unit = RulerUnit::Pixels;
    RulerShape m_shape = RulerShape::Standard;
    int m_transparency = 30;
    bool m_onTop = false;
    bool m_snap = false;
    QMenu* m_menu = nullptr;
    QActionGroup* m_unitGroup = nullptr;
    QPoint m_dragOffset;
    bool m_dragging = false;
};

} // namespace prismara
