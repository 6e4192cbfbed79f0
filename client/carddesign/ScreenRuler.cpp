/*
 * Paints a ruler whose ticks are worked out afresh on each paint: paintEvent chooses edges from
 * the side flags and the shape, the two draw methods fetch positions and values from
 * horizontalTicks and verticalTicks, and those feed RulerTicks a formula for the current unit.
 * LoadRulerSettings goes through the setters, so the menu is built first and can show the loaded
 * unit's check mark. A free-floating ruler also cuts its window to shape, follows mouse and arrow
 * keys and saves its settings on close; an embedded one skips all that.
 */
#include "client/carddesign/ScreenRuler.h"

#include "client/carddesign/PixelMMConverter.h"
#include "framework/core/IniSettings.h"
#include "framework/core/Language.h"
#include "framework/core/Log.h"

#include <QAction>
#include <QActionGroup>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QRegion>
#include <QScreen>

namespace prismara {

namespace {

constexpr int kStrip = 60;   // width of the L and T shapes' strips
const QString kPlacement = QStringLiteral("Placement");
const QString kOptions = QStringLiteral("Options");

// Text that is no integer gives def, while a stored 0 is kept.
int readInt(const QString& section, const QString& key, int def)
{
    bool ok = false;
    const int value = ReadIniSetting(section, key, def).toString().toInt(&ok);
    return ok ? value : def;
}

bool readBool(const QString& section, const QString& key)
{
    const QString text = ReadIniSetting(section, key, QString()).toString();
    return text.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0 || text.toInt() != 0;
}

QFont labelFont(const QFont& base, TickLabelStyle style)
{
    QFont font = base;
    // A size in pixels keeps the label height within the fixed 15 and 16 pixel boxes of the draw
    // methods, whatever the display's DPI.
    font.setPixelSize(13);
    font.setBold(style == TickLabelStyle::Bold);
    font.setItalic(style == TickLabelStyle::Italic);
    return font;
}

} // namespace

TScreenRulerMainForm::TScreenRulerMainForm(QWidget* parent, bool embedded) : QWidget(parent), m_embedded(embedded)
{
    setWindowTitle(BiDiText(QStringLiteral("مسطرة"), QStringLiteral("Ruler")));
    if (!embedded)
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xFF, 0xFF, 0xE1));
    setPalette(pal);
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(13);
    setFont(f);
    // This resets the scale shared by all rulers, so values given to SetPixelsPerMM have to be set
    // after a ruler is constructed.
    TPixelMMConverter::GetPixelsPerMM(screen());
    buildMenu();
    LoadRulerSettings();
}

// The order of the two actions counts: SetRulerUnit finds them in the group by index, 0 for pixels
// and 1 for millimetres. The group is exclusive, so checking one clears the other, and setChecked
// does not emit triggered, so SetRulerUnit is not called back.
void TScreenRulerMainForm::buildMenu()
{
    m_menu = new QMenu(this);
    m_unitGroup = new QActionGroup(this);
    QAction* pixel = m_menu->addAction(BiDiText(QStringLiteral("بكسل"), QStringLiteral("Pixel")));
    QAction* mm = m_menu->addAction(BiDiText(QStringLiteral("مليمتر"), QStringLiteral("Milimeter")));
    for (QAction* a : {pixel, mm}) {
        a->setCheckable(true);
        m_unitGroup->addAction(a);
    }
    connect(pixel, &QAction::triggered, this, [this] { SetRulerUnit(1); });
    connect(mm, &QAction::triggered, this, [this] { SetRulerUnit(2); });
    pixel->setChecked(true);
}

void TScreenRulerMainForm::SetTickSides(int sides)
{
    m_sides = sides & 0xF;
    update();
}

void TScreenRulerMainForm::SetRulerUnit(int unit)
{
    m_unit = unit == 2 ? RulerUnit::Millimetres : RulerUnit::Pixels;
    if (m_unitGroup)
        m_unitGroup->actions().at(m_unit == RulerUnit::Millimetres ? 1 : 0)->setChecked(true);
    update();
}

void TScreenRulerMainForm::SetRulerShape(int shape)
{
    m_shape = shape == 1 ? RulerShape::LShaped : shape == 2 ? RulerShape::TShaped : RulerShape::Standard;
    applyShape();
    update();
}

int TScreenRulerMainForm::BlendValue(int percent)
{
    // 30 percent: 7650 / 100 truncates to 76, giving 179.
    return 255 - (percent * 255) / 100;
}

void TScreenRulerMainForm::SetTransparencyPercent(int percent)
{
    // At the limit of 60 BlendValue gives 102, so the window opacity never drops below 0.4.
    m_transparency = std::clamp(percent, 0, 60);
    // Window opacity needs a compositing window manager; without one the
    // ruler simply stays opaque.
    if (!m_embedded)
        setWindowOpacity(BlendValue(m_transparency) / 255.0);
}

void TScreenRulerMainForm::SetStayOnTop(bool on)
{
    m_onTop = on;
    if (!m_embedded) {
        // Changing a window flag hides the window, so visibility is read first and a visible ruler
        // is shown again.
        const bool visible = isVisible();
        setWindowFlag(Qt::WindowStaysOnTopHint, on);
        if (visible)
            show();
    }
}

void TScreenRulerMainForm::LoadRulerSettings()
{
    SetRulerUnit(readInt(kOptions, QStringLiteral("Unit"), 1));
    int sides = 0;
    if (readBool(kOptions, QStringLiteral("TickerTop"))) sides |= SideTop;
    if (readBool(kOptions, QStringLiteral("TickerRight"))) sides |= SideRight;
    if (readBool(kOptions, QStringLiteral("TickerBottom"))) sides |= SideBottom;
    if (readBool(kOptions, QStringLiteral("TickerLeft"))) sides |= SideLeft;
    SetTickSides(sides == 0 ? SideTop : sides);
    SetTransparencyPercent(readInt(kOptions, QStringLiteral("Transparency"), 30));
    if (m_embedded)
        return;   // the designer places and shapes its own rulers
    m_snap = readBool(kOptions, QStringLiteral("Snap"));
    SetStayOnTop(readBool(kOptions, QStringLiteral("OnTop")));
    // The mask cut here uses the old size; the setGeometry below brings a resizeEvent that cuts it
    // again if the size changes.
    SetRulerShape(readInt(kOptions, QStringLiteral("Shape"), 0));
    const QRect g = geometry();
    setGeometry(readInt(kPlacement, QStringLiteral("Left"), g.left()), readInt(kPlacement, QStringLiteral("Top"), g.top()),
                readInt(kPlacement, QStringLiteral("Width"), g.width()),
                readInt(kPlacement, QStringLiteral("Height"), g.height()));
}

// A std::exception from a write is logged and goes no further, so closing the window carries on;
// settings after the failed one are not written.
void TScreenRulerMainForm::SaveRulerSettings() const
{
    try {
        const QRect g = geometry();
        WriteIniSetting(kPlacement, QStringLiteral("Top"), g.top());
        WriteIniSetting(kPlacement, QStringLiteral("Left"), g.left());
        WriteIniSetting(kPlacement, QStringLiteral("Width"), g.width());
        WriteIniSetting(kPlacement, QStringLiteral("Height"), g.height());
        WriteIniSetting(kOptions, QStringLiteral("OnTop"), m_onTop);
        WriteIniSetting(kOptions, QStringLiteral("Snap"), m_snap);
        WriteIniSetting(kOptions, QStringLiteral("Transparency"), m_transparency);
        WriteIniSetting(kOptions, QStringLiteral("Unit"), int(m_unit));
        WriteIniSetting(kOptions, QStringLiteral("TickerTop"), bool(m_sides & SideTop));
        WriteIniSetting(kOptions, QStringLiteral("TickerRight"), bool(m_sides & SideRight));
        WriteIniSetting(kOptions, QStringLiteral("TickerBottom"), bool(m_sides & SideBottom));
        WriteIniSetting(kOptions, QStringLiteral("TickerLeft"), bool(m_sides & SideLeft));
        WriteIniSetting(kOptions, QStringLiteral("Shape"), int(m_shape));
    } catch (const std::exception& e) {
        WriteLogLine(QStringLiteral("SaveRulerSettings:") + QString::fromUtf8(e.what()));
    }
}

int TScreenRulerMainForm::stripOffset() const
{
    return m_shape == RulerShape::Standard ? 0 : kStrip;
}

std::vector<RulerTick> TScreenRulerMainForm::horizontalTicks() const
{
    const int s = (m_sides & SideBottom) ? stripOffset() : 0;
    const bool mm = m_unit == RulerUnit::Millimetres;
    // Position s + 1 has value 0: with s = 60, x = 161 is 100 pixels. In millimetres, at more than
    // one pixel per mm, the -1 at x = s truncates to 0, so the zero tick lands on s and s + 1
    // counts as a repeat.
    return RulerTicks(s, width(), m_unit, [s, mm](int x) {
        return mm ? TPixelMMConverter::PixelsToMMHorz(x - s - 1) : x - s - 1;
    });
}

std::vector<RulerTick> TScreenRulerMainForm::verticalTicks() const
{
    const int s = (m_sides & SideLeft) ? stripOffset() : 0;
    const int h = height();
    const bool mm = m_unit == RulerUnit::Millimetres;
    const bool standard = m_shape == RulerShape::Standard;
    return RulerTicks(1, h - s, m_unit, [=](int y) {
        // The standard shape counts down from the top. The others count up from the bottom strip:
        // at height 300 with s = 60, y = 240 has value 1 and y = 141 has 100.
        const int pixels = standard ? y : h - s - y + 1;
        return mm ? TPixelMMConverter::PixelsToMMVert(pixels) : pixels;
    });
}

void TScreenRulerMainForm::drawHorizontal(QPainter& painter, bool top)
{
    const int h = height();
    const int s = top ? 0 : stripOffset();
    const int edge = top ? 0 : h - s;
    const int inward = top || s == 0 ? (top ? 1 : -1) : 1;   // L and T: ticks grow down from the strip
    for (const RulerTick& t : horizontalTicks()) {
        painter.drawLine(t.position, edge, t.position, edge + inward * t.length);
        if (t.label == TickLabelStyle::None)
            continue;
        painter.setFont(labelFont(font(), t.label));
        const QString text = QString::number(t.value);
        const int w = painter.fontMetrics().horizontalAdvance(text);
        // Labels stay clear of their tick. On a standard bottom edge with h = 60, a 15-pixel tick
        // reaches up to 45 and its label box takes 30 to 45; in a strip the box starts at the tip
        // of the long ticks.
        const int labelTop = top ? (t.length == 15 ? 20 : 17)
                                 : (s == 0 ? h - (t.length == 15 ? 30 : 32) : edge + (t.length == 15 ? 15 : 12));
        painter.drawText(QRect(t.position - w / 2, labelTop, w, 15), Qt::AlignCenter, text);
    }
}

void TScreenRulerMainForm::drawVertical(QPainter& painter, bool left)
{
    const int w = width();
    const int s = left ? stripOffset() : 0;
    const int edge = left ? s : w;
    // Standard ticks point into the window from either side; in the L shape the edge is the left
    // strip's inner side, so ticks point back to the left into the strip.
    const int inward = left && s == 0 ? 1 : -1;
    for (const RulerTick& t : verticalTicks()) {
        painter.drawLine(edge, t.position, edge + inward * t.length, t.position);
        if (t.label == TickLabelStyle::None)
            continue;
        painter.setFont(labelFont(font(), t.label));
        const QString text = QString::number(t.value);
        const int tw = painter.fontMetrics().horizontalAdvance(text);
        // In the strip a 15-pixel tick runs from 60 back to 45 and its label box, at least 24
        // wide, starts at 10.
        int x;
        if (left && s == 0)
            x = t.length == 15 ? 15 : 12;
        else if (left)
            x = s - (t.length == 15 ? 50 : 37);
        else
            x = w - (t.length == 15 ? 42 : 34);
        painter.drawText(QRect(x, t.position - 8, std::max(tw, 24), 16), Qt::AlignLeft | Qt::AlignVCenter, text);
    }
}

void TScreenRulerMainForm::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(Qt::black);
    const bool standard = m_shape == RulerShape::Standard;
    // Top and right ticks belong to the standard shape only.
    if ((m_sides & SideTop) && standard)
        drawHorizontal(painter, true);
    if (m_sides & SideBottom)
        drawHorizontal(painter, false);
    if (m_sides & SideLeft)
        drawVertical(painter, true);
    if ((m_sides & SideRight) && standard)
        drawVertical(painter, false);
}

// Restricts the window to a vertical and a bottom strip, each 60 wide; the rest is neither painted
// nor clickable. A T of width 400 has its vertical strip from 170 to 230. The mask is tied to the
// size, so each resize needs it cut again.
void TScreenRulerMainForm::applyShape()
{
    if (m_embedded || m_shape == RulerShape::Standard) {
        clearMask();
        return;
    }
    const int left = m_shape == RulerShape::LShaped ? 0 : width() / 2 - kStrip / 2;
    QRegion region(left, 0, kStrip, height());
    region += QRegion(0, height() - kStrip, width(), kStrip);
    setMask(region);
}

void TScreenRulerMainForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    applyShape();
}

void TScreenRulerMainForm::keyPressEvent(QKeyEvent* event)
{
    if (m_embedded) {
        QWidget::keyPressEvent(event);
        return;
    }
    const int step = (event->modifiers() & Qt::ControlModifier) ? 5 : 1;
    // Shift moves the left or top edge while the opposite edge stays: Ctrl+Shift+Right takes left
    // 100, width 300 to left 105, width 295, and Shift+Left widens.
    const bool resizing = event->modifiers() & Qt::ShiftModifier;
    QRect g = geometry();
    switch (event->key()) {
    case Qt::Key_Left:
        if (resizing) g.setLeft(g.left() - step); else g.translate(-step, 0);
        break;
    case Qt::Key_Right:
        if (resizing) g.setLeft(g.left() + step); else g.translate(step, 0);
        break;
    case Qt::Key_Up:
        if (resizing) g.setTop(g.top() - step); else g.translate(0, -step);
        break;
    case Qt::Key_Down:
        if (resizing) g.setTop(g.top() + step); else g.translate(0, step);
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    setGeometry(g);
    applyShape();
}

void TScreenRulerMainForm::mousePressEvent(QMouseEvent* event)
{
    if (!m_embedded && event->button() == Qt::LeftButton) {
        m_dragging = true;
        // Measured from the frame's corner because move() places the frame: grabbed at (510, 320)
        // with the frame at (500, 300), the offset is (10, 20).
        m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
    }
}

void TScreenRulerMainForm::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging)
        move(event->globalPosition().toPoint() - m_dragOffset);
}

void TScreenRulerMainForm::mouseReleaseEvent(QMouseEvent*)
{
    m_dragging = false;
}

void TScreenRulerMainForm::contextMenuEvent(QContextMenuEvent* event)
{
    m_menu->popup(event->globalPos());
}

void TScreenRulerMainForm::closeEvent(QCloseEvent* event)
{
    // An embedded ruler's geometry is relative to its parent and would overwrite the floating
    // ruler's stored placement.
    if (!m_embedded)
        SaveRulerSettings();
    QWidget::closeEvent(event);
}

} // namespace prismara
