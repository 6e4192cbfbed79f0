#pragma once
#include "client/app/SideMenu.h"
#include "client/app/WorkAreaBackground.h"

#include <QMainWindow>
#include <QPointer>

class QAction;
class QFrame;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QProgressBar;
class QScrollArea;
class QTimer;
class QToolButton;
class QVBoxLayout;

namespace prismara {

class Tx11Form;

// The client's main window: an MDI frame with a side menu of four groups
// whose commands come from the popup menus, and the one-shot start-up timer
// (database kind, connection, version check, login).
class TClientMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TClientMainForm(QWidget* parent = nullptr);
    ~TClientMainForm() override;

    QMdiArea* MdiArea() const { return mdi_; }
    QTimer* Timer() const { return timer_; }
    QProgressBar* ProgressBar() const { return pb1_; }
    Tx11Form* Fx() const { return fx_; }
    const TCmpsArray& Commands() const { return commands_; }
    QFrame* ItemPanel() const { return itemPanel_; }
    QFrame* SidePanel() const { return sidePanel_; }
    QList<QToolButton*> GroupButtons() const { return groupButtons_; }
    QList<QToolButton*> CommandButtons() const;
    QAction* MenuItem(const QString& name) const;
    int CurrentGroup() const { return currentGroup_; }

    // The start-up sequence (the timer's work); true when logged in.
    bool TimerTimer();
    void SwitchUser();
    void LanguageClick();
    void RepairDbClick();
    void AboutClick();
    void GroupClick(int group);
    void CommandClick(int index);

    // Puts a work window into the MDI area as a child frame of its own;
    // ShowWorkWindow (client/session/WorkWindows.h) comes here.
    QMdiSubWindow* HostWorkWindow(QWidget* window);

    // Closes every MDI child (a child may refuse); true when none is left.
    bool CloseAllMDIChildren();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    QAction* addItem(QMenu* menu, const char* name, const QString& arabic, const QString& english,
                     std::function<void()> handler, bool hidden = false);
    void buildLayout();
    void fillItemPanel(int group);
    void firstShow();
    void placeForFirstStart();
    void exitNow();

    Tx11Form* fx_ = nullptr;
    QTimer* timer_ = nullptr;
    TWorkArea* mdi_ = nullptr;
    QFrame* sidePanel_ = nullptr;
    QFrame* itemPanel_ = nullptr;
    QVBoxLayout* itemLayout_ = nullptr;
    QLabel* titleLabel_ = nullptr;
    QProgressBar* pb1_ = nullptr;
    QToolButton* headerButton_ = nullptr;
    QList<QToolButton*> groupButtons_;
    QList<QToolButton*> commandButtons_;
    QMenu* menuSettings_ = nullptr;
    QMenu* mRep_ = nullptr;
    QMenu* mOperations_ = nullptr;
    QMenu* mOptions_ = nullptr;
    TCmpsArray commands_;
    int currentGroup_ = -1;
    int selectedCommand_ = -1;
    bool closeConfirmed_ = false;
};

} // namespace prismara
