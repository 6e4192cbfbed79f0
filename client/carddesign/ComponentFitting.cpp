/*
 * Turns mouse events on a container's controls into moves and resizes, and stores the resulting
 * places in an INI file. StartFitting builds eight handles on the host and hooks the movable
 * controls; eventFilter then sends events of a handle to nodeMouse and those of a control to
 * controlMouse. Both share m_moving and m_lastCursorPos for the drag under way, and PositionNodes
 * records the selected control that a handle resizes. With SaveLayoutOnClose set, SaveLayout runs
 * when the host closes or, failing that, in the destructor.
 */
#include "client/carddesign/ComponentFitting.h"

#include "client/carddesign/ImagePanel.h"
#include "client/carddesign/LabelPanel.h"
#include "framework/core/AppPaths.h"
#include "framework/core/IniSettings.h"
#include "framework/core/Log.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextEdit>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace prismara {

namespace {

// Indexed like the handles, clockwise from the top left corner: 0 is top left, 3 the right edge
// and 7 the left edge. PositionNodes and the switch in nodeMouse use the same numbering, so the
// three must change together.
const Qt::CursorShape kNodeCursors[8] = {Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor, Qt::SizeHorCursor,
                                         Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor, Qt::SizeHorCursor};

// A control's object name is its INI section, so renaming a control makes it lose its stored
// place, and two controls with one name share a section.
QString sectionOf(const QWidget* w) { return w->objectName(); }

QRect readRect(const IniFile& ini, const QString& section, const QRect& current)
{
    return QRect(ini.readInteger(section, QStringLiteral("Left"), current.left()),
                 ini.readInteger(section, QStringLiteral("Top"), current.top()),
                 ini.readInteger(section, QStringLiteral("Width"), current.width()),
                 ini.readInteger(section, QStringLiteral("Height"), current.height()));
}

void writeRect(IniFile& ini, const QString& section, const QRect& r)
{
    ini.writeInteger(section, QStringLiteral("Top"), r.top());
    ini.writeInteger(section, QStringLiteral("Left"), r.left());
    ini.writeInteger(section, QStringLiteral("Width"), r.width());
    ini.writeInteger(section, QStringLiteral("Height"), r.height());
}

QList<QWidget*> ownedControls(QWidget* container)
{
    return container ? container->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly) : QList<QWidget*>{};
}

} // namespace

TFormComponent_Fitting::TFormComponent_Fitting(QWidget* host) : QObject(host), m_host(host)
{
    if (host)
        host->installEventFilter(this);
}

TFormComponent_Fitting::~TFormComponent_Fitting()
{
    // A save that has already succeeded is not repeated here, and an exception is caught because
    // one leaving a destructor ends the program.
    if (SaveLayoutOnClose && !m_saved && m_container) {
        try {
            SaveLayout();
        } catch (const std::exception& e) {
            WriteLogLine(QStringLiteral("SaveLayout:") + QString::fromUtf8(e.what()));
        }
    }
}

bool TFormComponent_Fitting::IsMovable(const QWidget* c)
{
    // qobject_cast accepts subclasses too, so any QFrame descendant passes, which in Qt includes
    // QLabel, QTextEdit and QPlainTextEdit. A plain QWidget, such as a handle, does not.
    return qobject_cast<const TImagePanel*>(c) || qobject_cast<const TLabelPanel*>(c) || qobject_cast<const QFrame*>(c)
        || qobject_cast<const QAbstractButton*>(c) || qobject_cast<const QLineEdit*>(c)
        || qobject_cast<const QTextEdit*>(c) || qobject_cast<const QPlainTextEdit*>(c) || qobject_cast<const QLabel*>(c);
}

QString TFormComponent_Fitting::layoutFileName() const
{
    return AppFolder() + m_layoutName + QStringLiteral(".ini");
}

void TFormComponent_Fitting::createNodes()
{
    for (QWidget*& node : m_nodes) {
        delete node;
        node = nullptr;
    }
    for (int i = 0; i < 8; ++i) {
        auto* node = new QWidget(m_host);
        node->setObjectName(QStringLiteral("Node%1").arg(i));
        node->setFixedSize(5, 5);
        node->setAutoFillBackground(true);
        QPalette palette = node->palette();
        palette.setColor(QPalette::Window, Qt::black);
        node->setPalette(palette);
        node->setCursor(kNodeCursors[i]);
        node->hide();
        node->installEventFilter(this);
        m_nodes[std::size_t(i)] = node;
    }
}

void TFormComponent_Fitting::StartFitting(const QString& layoutName, QWidget* container, bool load)
{
    // Checked before anything is assigned, so a refused name leaves the previous container,
    // handles and layout in place.
    static const QRegularExpression safeName(QStringLiteral("^[A-Za-z0-9_]{1,64}$"));
    if (!safeName.match(layoutName).hasMatch())
        throw std::invalid_argument("Invalid layout name: " + layoutName.toStdString());
    m_container = container;
    createNodes();
    m_layoutName = layoutName;
    if (load)
        LoadLayout();
    for (QWidget* control : ownedControls(container))
        if (IsMovable(control))
            control->installEventFilter(this);
    SetNodesVisible(false);
}

void TFormComponent_Fitting::LoadLayout()
{
    if (!m_container)
        return;
    const IniFile ini(layoutFileName());
    QRect box = readRect(ini, sectionOf(m_container), m_container->geometry());
    // The container's own place cannot be reflected (its size is only known
    // now): a negative edge is put at 0.
    box.moveTo(std::max(0, box.left()), std::max(0, box.top()));
    box.setSize(box.size().expandedTo(QSize(0, 0)));
    // The container is placed first because its stored size, not the present one, is what the
    // controls are fitted into below.
    m_container->setGeometry(box);
    const int w = box.width();
    const int h = box.height();
    for (QWidget* control : ownedControls(m_container)) {
        if (std::find(m_nodes.begin(), m_nodes.end(), control) != m_nodes.end())
            continue;
        QRect r = readRect(ini, sectionOf(control), control->geometry());
        const int width = std::max(0, r.width());
        const int height = std::max(0, r.height());
        // A negative place is mirrored to a value beyond the far edge, and the clamp then sets the
        // control against that edge. With a container 200 high, a control 40 high and a stored top
        // of -10, 400 + 10 = 410 becomes 160.
        int top = r.top() < 0 ? std::abs(2 * h - r.top()) : r.top();
        int left = r.left() < 0 ? std::abs(2 * w - r.left()) : r.left();
        // A stored place outside the container would lose the control from sight.
        top = std::clamp(top, 0, std::max(0, h - height));
        // The inner max keeps the upper bound from going below 0 when the control is wider than
        // the container, since std::clamp needs ordered bounds; such a control starts at 0.
        left = std::clamp(left, 0, std::max(0, w - width));
        control->setGeometry(left, top, width, height);
    }
}

void TFormComponent_Fitting::SaveLayout()
{
    if (!m_container)
        return;
    IniFile ini(layoutFileName());
    writeRect(ini, sectionOf(m_container), m_container->geometry());
    for (QWidget* control : ownedControls(m_container))
        if (std::find(m_nodes.begin(), m_nodes.end(), control) == m_nodes.end())
            writeRect(ini, sectionOf(control), control->geometry());
    m_saved = true;
}

void TFormComponent_Fitting::SetNodesVisible(bool visible)
{
    for (QWidget* node : m_nodes)
        if (node)
            node->setVisible(visible);
}

void TFormComponent_Fitting::PositionNodes(QWidget* control)
{
    // Cleared first, so that an early return leaves no control selected and nodeMouse ignores the
    // handles.
    m_selected = nullptr;
    if (!control || !control->parentWidget() || !m_host)
        return;
    const QRect g = control->geometry();
    // The offset of 2 centres a 5-pixel handle on the edge: for a control at left 100 with width
    // 50 the handles start at 98, 123 and 148.
    const int left = g.left() - 2, midX = g.left() + g.width() / 2 - 2, right = g.left() + g.width() - 2;
    const int top = g.top() - 2, midY = g.top() + g.height() / 2 - 2, bottom = g.top() + g.height() - 2;
    const QPoint points[8] = {{left, top},     {midX, top},   {right, top}, {right, midY},
                              {right, bottom}, {midX, bottom}, {left, bottom}, {left, midY}};
    for (int i = 0; i < 8; ++i) {
        QWidget* node = m_nodes[std::size_t(i)];
        if (!node)
            return;
        // Handles and control can have different parents, the host and the container, so the
        // points travel through screen coordinates.
        const QPoint onScreen = control->parentWidget()->mapToGlobal(points[i]);
        node->move(node->parentWidget() ? node->parentWidget()->mapFromGlobal(onScreen) : onScreen);
    }
    m_selected = control;
    for (QWidget* node : m_nodes) {
        node->show();
        node->raise();
    }
}

void TFormComponent_Fitting::logStep(const char* step, const std::exception& e)
{
    // One line per distinct failure: a drag repeats the step on every move.
    const QString line = QString::fromLatin1(step) + QString::fromUtf8(e.what());
    if (line != m_lastLoggedError)
        WriteLogLine(line);
    m_lastLoggedError = line;
}

void TFormComponent_Fitting::keepInside(QWidget* control)
{
    QWidget* parent = control->parentWidget();
    if (!parent)
        return;
    QPoint p = control->pos();
    bool corrected = false;
    // The upper limits come before the checks against 0: in a parent 20 wide, x = 25 is first set
    // to -10 and then to 0. In a parent 300 wide, x = 320 becomes 270.
    if (p.x() > parent->width()) { p.setX(parent->width() - 30); corrected = true; }
    if (p.y() > parent->height()) { p.setY(parent->height() - 30); corrected = true; }
    if (p.x() < 0) { p.setX(0); corrected = true; }
    if (p.y() < 0) { p.setY(0); corrected = true; }
    control->move(p);
    // The handles still stand where the last move put them, so after a correction they are hidden
    // until PositionNodes places them again.
    if (corrected)
        SetNodesVisible(false);
}

bool TFormComponent_Fitting::controlMouse(QWidget* control, QEvent* event)
{
    auto* mouse = static_cast<QMouseEvent*>(event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (!FittingEnabled)
            return false;
        try {
            m_moving = true;
            m_lastCursorPos = mouse->globalPosition().toPoint();
            PositionNodes(control);
        } catch (const std::exception& e) {
            logStep("ControlMouseDown", e);
        }
        // A left press is consumed so that a button being dragged does not also click; presses of
        // other mouse buttons go on to the control.
        return mouse->button() == Qt::LeftButton;
    case QEvent::MouseMove:
        if (!m_moving)
            return false;
        try {
            // Screen positions are used because the control moves under the cursor, which would
            // shift positions measured relative to it.
            const QPoint now = mouse->globalPosition().toPoint();
            control->move(control->pos() + (now - m_lastCursorPos));
            m_lastCursorPos = now;
            PositionNodes(control);
        } catch (const std::exception& e) {
            logStep("ControlMouseMove", e);
        }
        return true;
    case QEvent::MouseButtonRelease:
        if (!m_moving)
            return false;
        if (KeepInside)
            keepInside(control);
        m_moving = false;
        return true;
    default:
        return false;
    }
}

bool TFormComponent_Fitting::nodeMouse(int index, QEvent* event)
{
    auto* mouse = static_cast<QMouseEvent*>(event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (!FittingEnabled || !m_selected)
            return false;
        m_moving = true;
        m_lastCursorPos = mouse->globalPosition().toPoint();
        return true;
    case QEvent::MouseMove: {
        if (!m_moving || !m_selected || !m_selected->parentWidget())
            return false;
        try {
            const QPoint p = m_selected->parentWidget()->mapFromGlobal(mouse->globalPosition().toPoint());
            const QRect g = m_selected->geometry();
            // For a control at 10 that is 50 wide, right is 60 here; QRect::right() would give 59
            // and lose a pixel at each move.
            int left = g.left(), top = g.top(), right = g.left() + g.width(), bottom = g.top() + g.height();
            switch (index) {
            case 0: left = p.x(); top = p.y(); break;
            case 1: top = p.y(); break;
            case 2: right = p.x(); top = p.y(); break;
            case 3: right = p.x(); break;
            case 4: right = p.x(); bottom = p.y(); break;
            case 5: bottom = p.y(); break;
            case 6: left = p.x(); bottom = p.y(); break;
            case 7: left = p.x(); break;
            }
            // Dragged past the opposite edge the control keeps a zero size.
            m_selected->setGeometry(left, top, std::max(0, right - left), std::max(0, bottom - top));
            m_lastCursorPos = mouse->globalPosition().toPoint();
            PositionNodes(m_selected);
        } catch (const std::exception& e) {
            logStep("NodeMouseMove", e);
        }
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (!m_moving)
            return false;
        m_moving = false;
        return true;
    default:
        return false;
    }
}

bool TFormComponent_Fitting::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_host) {
        // The filter sees Close before the host's own closeEvent, so the layout is saved even if
        // the host then refuses to close. The event itself is passed on.
        if (event->type() == QEvent::Close && SaveLayoutOnClose && m_container) {
            try {
                SaveLayout();
            } catch (const std::exception& e) {
                WriteLogLine(QStringLiteral("SaveLayout:") + QString::fromUtf8(e.what()));
            }
        }
        return false;
    }
    const auto type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return false;
    // Handles are tested first: when the host is the container they are its direct children too
    // and would otherwise be dragged like controls.
    for (int i = 0; i < 8; ++i)
        if (watched == m_nodes[std::size_t(i)])
            return nodeMouse(i, event);
    auto* control = qobject_cast<QWidget*>(watched);
    if (control && m_container && control->parentWidget() == m_container)
        return controlMouse(control, event);
    return false;
}

} // namespace prismara
