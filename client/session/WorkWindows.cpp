/*
 * Keeps a registry of open work windows by kind and shows them through an installed host.
 * ShowWorkWindow looks in the registry first and builds a window only when none of that kind is
 * open. The registry and the host are function-level statics shared by the whole program.
 */
#include "client/session/WorkWindows.h"

#include <QHash>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QWidget>

namespace prismara {

namespace {

WorkWindowHost& Host()
{
    static WorkWindowHost host;
    return host;
}

// The guarded pointers turn null when a window is deleted, so a closed window needs no removal:
// its kind is found as null and the next insert replaces the entry.
QHash<QString, QPointer<QWidget>>& OpenWindows()
{
    static QHash<QString, QPointer<QWidget>> windows;
    return windows;
}

void BringForward(QWidget* window)
{
    // Inside an MDI area the frame must be shown and activated, not the widget within it.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget())) {
        if (OpensMaximised(window))
            frame->showMaximized();
        else
            frame->showNormal();
        if (frame->mdiArea())
            frame->mdiArea()->setActiveSubWindow(frame);
        return;
    }
    window->showNormal();
    window->raise();
    window->activateWindow();
}

} // namespace

void SetWorkWindowHost(WorkWindowHost host) { Host() = std::move(host); }

void SetOpensMaximised(QWidget* window)
{
    window->setProperty("prismaraOpensMaximised", true);
}

bool OpensMaximised(const QWidget* window)
{
    return window && window->property("prismaraOpensMaximised").toBool();
}

QWidget* FindWorkWindow(const QString& kind) { return OpenWindows().value(kind).data(); }

void RenameWorkWindow(QWidget* window, const QString& kind)
{
    auto& windows = OpenWindows();
    bool open = false;
    for (auto it = windows.begin(); it != windows.end();) {
        // The old kind is dropped, so asking for it later builds a new window.
        if (it.value() == window) {
            it = windows.erase(it);
            open = true;
        } else {
            ++it;
        }
    }
    if (open)
        windows.insert(kind, window);
}

QWidget* ShowWorkWindow(const QString& kind, const std::function<QWidget*()>& make)
{
    if (QWidget* open = FindWorkWindow(kind)) {
        BringForward(open);
        return open;
    }
    QWidget* window = make();
    if (!window)
        return nullptr;
    window->setAttribute(Qt::WA_DeleteOnClose);
    // Filed before it is shown, so a lookup made while showing already finds it.
    OpenWindows().insert(kind, window);
    if (Host())
        Host()(window);
    else
        window->show();
    return window;
}

void CloseWorkWindow(QWidget* window)
{
    if (!window)
        return;
    if (auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget()))
        frame->close();
    else
        window->close();
}

} // namespace prismara
