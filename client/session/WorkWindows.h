#pragma once
// Where the client's work windows live. The main window installs a host
// that puts a window into its MDI area; forms in the session library open
// their work windows through ShowWorkWindow without knowing the main window.
#include <QString>
#include <functional>

class QWidget;

namespace prismara {

// Takes a new work window and shows it (the main window: as an MDI child).
using WorkWindowHost = std::function<void(QWidget* window)>;
void SetWorkWindowHost(WorkWindowHost host);

// One window per kind: the open window of that kind is brought forward, or
// make() builds one, which the host shows (a top-level window when no host
// is installed). The window is deleted when it closes. Answers the window.
QWidget* ShowWorkWindow(const QString& kind, const std::function<QWidget*()>& make);
// The open window of that kind, or null.
QWidget* FindWorkWindow(const QString& kind);
// Files an open work window (nothing else) under another kind (a new record once saved is
// that record's window from then on).
void RenameWorkWindow(QWidget* window, const QString& kind);
// A window that works maximised in the work area (the data-entry form, the
// card report): the host shows it so, and so it comes forward again.
void SetOpensMaximised(QWidget* window);
bool OpensMaximised(const QWidget* window);
// Closes a work window together with the MDI frame around it.
void CloseWorkWindow(QWidget* window);

} // namespace prismara
