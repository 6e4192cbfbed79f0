#pragma once
// Lets the user move and resize the controls of one container at run time,
// with eight grab handles around the last clicked control, and keeps their
// places in a small INI file named after a layout. An attachable helper:
// any dialog or MDI child creates one with itself as the host.
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <array>

namespace prismara {

class TFormComponent_Fitting : public QObject {
    Q_OBJECT
public:
    // The handles are placed on host (a dialog or MDI child). Destroying the
    // host saves the layout when SaveLayoutOnClose is set.
    explicit TFormComponent_Fitting(QWidget* host);
    ~TFormComponent_Fitting() override;

    // Makes the container's controls movable; loads the layout when asked.
    // A layout name must be letters, digits and "_" (it names a file in the
    // program folder); any other name throws std::invalid_argument.
    void StartFitting(const QString& layoutName, QWidget* container, bool load);
    void LoadLayout();
    void SaveLayout();
    void SetNodesVisible(bool visible);
    void PositionNodes(QWidget* control);

    bool FittingEnabled = false;
    bool KeepInside = false;
    bool SaveLayoutOnClose = false;

    QWidget* container() const { return m_container; }
    QWidget* selectedControl() const { return m_selected; }
    QWidget* node(int index) const { return m_nodes.at(std::size_t(index)); }
    QString layoutFileName() const;
    // Whether StartFitting hooked the control (the movable classes).
    static bool IsMovable(const QWidget* control);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createNodes();
    bool controlMouse(QWidget* control, QEvent* event);
    bool nodeMouse(int index, QEvent* event);
    void keepInside(QWidget* control);
    void logStep(const char* step, const std::exception& e);

    QPointer<QWidget> m_host;
    QPointer<QWidget> m_container;
    QPointer<QWidget> m_selected;
    std::array<QWidget*, 8> m_nodes{};
    QString m_layoutName;
    bool m_moving = false;
    QPoint m_lastCursorPos;
    bool m_saved = false;
    QString m_lastLoggedError;
};

} // namespace prismara
