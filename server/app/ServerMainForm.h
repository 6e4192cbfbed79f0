#pragma once
// The server's main window. It is never shown: the operator reaches the
// server through its tray icon and menu (Shut down, Backup Options, Restore
// DB, About). Closing asks first.
#include <QMainWindow>

class QAction;
class QMenu;

namespace prismara {

class Tx11Form;
class Tx11SystemTray;

class TServerMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TServerMainForm(QWidget* parent = nullptr);

    Tx11SystemTray* SysTray() const { return sysTray_; }
    QMenu* Menu() const { return menu_; }
    QAction* mShutDown() const { return shutDown_; }
    QAction* mBackupOptions() const { return backupOptions_; }
    QAction* mRestoreDB() const { return restoreDb_; }
    QAction* mAbout() const { return about_; }
    Tx11Form* Fx() const { return fx_; }

    // "Shut down": asks, and ends the program on Yes.
    void ShutDown();
    // The version text the about box shows (row 1 of Settings; empty on error).
    static QString VersionText();

    // The menu and the window follow the interface language; runs again
    // whenever the application's direction changes.
    void ApplyLanguage();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    Tx11Form* fx_;
    Tx11SystemTray* sysTray_;
    QMenu* menu_;
    QAction* shutDown_;
    QAction* backupOptions_;
    QAction* restoreDb_;
    QAction* about_;
};

} // namespace prismara
