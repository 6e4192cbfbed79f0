/*
 * Builds the main window and routes its commands from four menus that are never shown as a menu
 * bar. The menus are flattened into commands_, a group button lists its share of them in the item
 * panel, and clicking one triggers the menu action behind it. Work windows opened elsewhere arrive
 * through a host callback and become frames in the MDI area. Sign-in waits for a one-shot timer,
 * so the constructor finishes first. The ways out share closeConfirmed_, which tells closeEvent
 * that its question is already settled.
 */
#include "client/app/ClientMainForm.h"

#include "client/app/SideStripButton.h"
#include "client/app/SkinMenu.h"
#include "client/app/SkinModule.h"
#include "client/app/StartUp.h"
#include "client/carddesign/cardreport/RepUserTable.h"
#include "client/carddesign/wizard/CardDesignForm.h"
#include "client/app/WorkAreaBackground.h"
#include "client/records/tabledesign/MigrateDbForm.h"
#include "client/carddesign/designer/CardDesignForm2.h"
#include "client/records/entry/GeneralTableForm.h"
#include "client/attendance/employees/EmpList.h"
#include "client/attendance/lists/SetupList.h"
#include "client/attendance/lists/SetupValueList.h"
#include "client/attendance/monitor/FullAutoPullForm.h"
#include "client/attendance/setup/SetupClock.h"
#include "client/session/options/SetupOptions.h"
#include "client/session/ClientFiles.h"
#include "client/session/DataModule.h"
#include "client/session/ProductInfo.h"
#include "client/session/ServerProxies.h"
#include "client/session/WorkWindows.h"
#include "client/session/security/GroupsUsersSec.h"
#include "client/session/userlog/UserLog.h"
#include "framework/core/AppPaths.h"
#include "framework/core/IniSettings.h"
#include "framework/core/Language.h"
#include "framework/core/TempFolder.h"
#include "framework/skin/Restyle.h"
#include "framework/ui/AppAbout.h"
#include "framework/ui/GuardedSlot.h"
#include "framework/ui/Messages.h"
#include "framework/ui/Tx11Form.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace prismara {

namespace {

QFont BoldFont(const QWidget* w, int extra = 0)
{
    QFont f = w->font();
    f.setBold(true);
    if (extra)
        f.setPointSize(f.pointSize() + extra);
    return f;
}

// Group and command buttons carry the side strip.
QToolButton* FlatButton(QWidget* parent, const QString& text, int height, bool sideStrip = false)
{
    auto* b = sideStrip ? new TSideStripButton(parent) : new QToolButton(parent);
    b->setText(text);
    b->setAutoRaise(true);
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    b->setFixedHeight(height);
    b->setFont(BoldFont(b));
    return b;
}

} // namespace

TClientMainForm::TClientMainForm(QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("ClientMainForm"));
    const bool arabic = IniSaysArabic();
    // This direction also serves as the record of the running language: LanguageClick reads it
    // back to decide which one to switch to.
    QApplication::setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);

    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("Timer"));
    // Single shot, because start-up must run once; SwitchUser calls TimerTimer directly when it
    // needs the sequence again.
    timer_->setSingleShot(true);
    timer_->setInterval(1000);
    connect(timer_, &QTimer::timeout, this, GuardedSlot(QStringLiteral("Start-up"), [this] { TimerTimer(); }));

    // This has to exist before buildMenus, since addItem registers each caption pair with it.
    fx_ = new Tx11Form(this);
    buildMenus();
    buildLayout();

    fx_->SetCaption_a(QStringLiteral(" ") + ProductTitle());
    fx_->SetCaption_e(QStringLiteral(" ") + ProductTitle());
    // The numbers are lookup keys. BiString(1) is asked before the program ends and BiString(5)
    // before a language change.
    fx_->BiStrings().Add(1, QStringLiteral("محاولة إنهاء البرنامج."), QStringLiteral("Attempt to end the program."));
    fx_->BiStrings().Add(5, QStringLiteral("سيتم إغلاق البرنامج ليأخذ التغيير مفعوله."),
                         QStringLiteral("The program wil be closed to take effect."));
    fx_->BiStrings().Add(6, QStringLiteral("إصدار الخادم وإصدار البرنامج غير متطابقين."),
                         QStringLiteral("The Server version and client version are not the same."));
    fx_->SetOptions(FoSavePosition | FoSaveSize);
    // The style and first-show work are only registered here; they run when the form is about to
    // open.
    fx_->SetBeforeOpen([this](QWidget*, bool&) {
        ApplyFormStyle(this, false);
        firstShow();
    });
    fx_->Loaded();
    fx_->SetLanguage(arabic ? Qt::RightToLeft : Qt::LeftToRight);
    // The actions were created with English text, so the captions are applied once all items are
    // registered and the language is set.
    fx_->BiMenuItems().ApplyCaptions(fx_->Language());

    // Commands: the visible items of the four menus, settings first.
    CollectCommands(*menuSettings_, 3, commands_);
    CollectCommands(*mOperations_, 2, commands_);
    CollectCommands(*mRep_, 1, commands_);
    CollectCommands(*mOptions_, 0, commands_);
    // A group with no command to offer would open an empty panel: not shown.
    for (int group = 0; group < groupButtons_.size(); ++group) {
        // The button's position in groupButtons_ doubles as the group number that CollectCommands
        // was given above, so the order of GroupData() and those numbers must agree.
        const bool offers = std::any_of(commands_.cbegin(), commands_.cend(),
                                        [group](const TCmpData& c) { return c.Shown && c.Group == group; });
        groupButtons_[group]->setVisible(offers);
    }

    // The callback captures this form, which is why the destructor has to withdraw it.
    SetWorkWindowHost([this](QWidget* window) { HostWorkWindow(window); });
    ApplySkin();
    // Started last: the one-second delay lets construction end and the event loop begin before the
    // start-up sequence runs.
    timer_->start();
}

TClientMainForm::~TClientMainForm()
{
    // Without this, a work window opened later would call into a destroyed form.
    SetWorkWindowHost({});
}

QMdiSubWindow* TClientMainForm::HostWorkWindow(QWidget* window)
{
    QMdiSubWindow* frame = mdi_->addSubWindow(window);
    // Closing a frame destroys it together with the window inside, so a caller must not keep the
    // returned pointer past that.
    frame->setAttribute(Qt::WA_DeleteOnClose);
    frame->setWindowTitle(window->windowTitle());
    if (OpensMaximised(window)) {
        // Restored, it keeps the whole area rather than a corner of it.
        frame->setGeometry(mdi_->Room());
        frame->showMaximized();
    } else {
        // Inside the work area: never larger than it, never placed across its
        // edge, also after the window has placed itself once shown.
        frame->resize(window->size().expandedTo(window->minimumSizeHint()) + QSize(16, 36));
        frame->show();
        mdi_->KeepInside(frame);
        // The frame is the timer's context object, so the call is dropped if the frame is
        // destroyed before the event loop gets to it.
        QTimer::singleShot(0, frame, [this, frame] { mdi_->KeepInside(frame); });
    }
    mdi_->setActiveSubWindow(frame);
    return frame;
}

void TClientMainForm::placeForFirstStart()
{
    // With nothing stored the restored placement is the layout's minimum,
    // too small to work in: open centred at a working size instead.
    const QScreen* screen = QGuiApplication::primaryScreen();
    // The fixed rectangle stands in when no screen is reported.
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 700);
    // The order decides who wins: the screen limits the size first, then the layout's minimum may
    // push it up again. On a free area of 1366 x 728 it stays 1024 x 700 and lands at 171, 14.
    const QSize size = QSize(1024, 700).boundedTo(area.size()).expandedTo(minimumSize());
    setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size, area));
}

// The name ties everything together: it is the action's object name that MenuItem searches for,
// the key of its caption pair and the label given to the guard. It must therefore be unique across
// all four menus, ignoring case, or the first match hides the other.
QAction* TClientMainForm::addItem(QMenu* menu, const char* name, const QString& arabic, const QString& english,
                                  std::function<void()> handler, bool hidden)
{
    auto* action = menu->addAction(english);
    action->setObjectName(QLatin1String(name));
    action->setVisible(!hidden);
    // An item without a handler is still created and can be found, but triggering it does nothing
    // here.
    if (handler)
        connect(action, &QAction::triggered, this, GuardedSlot(QLatin1String(name), std::move(handler)));
    fx_->BiMenuItems().Add(QLatin1String(name), arabic, english);
    return action;
}

// Each item passes through addItem, whose last argument hides it. A hidden action remains in its
// menu, so MenuItem finds it all the same.
void TClientMainForm::buildMenus()
{
    menuSettings_ = new QMenu(this);
    menuSettings_->setObjectName(QStringLiteral("MenuSettings"));
    addItem(menuSettings_, "mSetupData1", QStringLiteral("بيانات الإعداد"), QStringLiteral("Setup Data"),
            [] { ShowSetupList(); });
    addItem(menuSettings_, "SetupValueList1", QStringLiteral("قوائم القيم"), QStringLiteral("Setup Value List"),
            [] { ShowSetupValueList(); });
    addItem(menuSettings_, "mNewTable", QStringLiteral("الجداول"), QStringLiteral("Tables"), [this] { ShowMigrateDb(this); });
    addItem(menuSettings_, "mCardDesign", QStringLiteral("تصميم البطاقة"), QStringLiteral("Card Design"), [] { ShowCardDesigner(); });
    addItem(menuSettings_, "mCardDesign2", QStringLiteral("تصميم البطاقة 2"), QStringLiteral("Card Design 2"),
            [] { ShowCardDesignWizard(); }, true);
    addItem(menuSettings_, "Setupclocks1", QStringLiteral("إعداد الساعات"), QStringLiteral("Setup clocks"),
            [] { ShowSetupClock(); });
    addItem(menuSettings_, "mSecurity", QStringLiteral("الصلاحيات"), QStringLiteral("Security"),
            [] { ShowUsersAndGroups(); });
    addItem(menuSettings_, "mChangeUser", QStringLiteral("تبديل المستخدم"), QStringLiteral("Switch user"),
            [this] { SwitchUser(); });
    addItem(menuSettings_, "mabout", QStringLiteral("حول البرنامج"), QStringLiteral("About"), [this] { AboutClick(); });
    addItem(menuSettings_, "RepaireDB1", QStringLiteral("إصلاح قاعدة البيانات"), QStringLiteral("Repaire DB"),
            [this] { RepairDbClick(); });
    addItem(menuSettings_, "mEndProgram", QStringLiteral("إنهاء البرنامج"), QStringLiteral("End program"), [this] {
        if (Sure(fx_->BiString(1), false)) {
            // Set before the program ends, so that a close event on the way out does not ask the
            // same question twice.
            closeConfirmed_ = true;
            client::DM().CloseConnection();
            EndProgram();
        }
    });

    mRep_ = new QMenu(this);
    mRep_->setObjectName(QStringLiteral("mRep"));
    addItem(mRep_, "mCardreport", QStringLiteral("تقرير البطاقات"), QStringLiteral("Card report"),
            [] { ShowCardReport(); });
    addItem(mRep_, "mUserReport", QStringLiteral("تقرير المستخدم"), QStringLiteral("User Report"),
            [] { ShowUserLog(CurrentUser.User_id); });

    mOperations_ = new QMenu(this);
    mOperations_->setObjectName(QStringLiteral("mOperations"));
    addItem(mOperations_, "mData", QStringLiteral("إدخال البيانات العامة"), QStringLiteral("General Data Entry"),
            [] { ShowGeneralDataEntry(); });
    addItem(mOperations_, "mEmployeeDate1", QStringLiteral("بيانات الموظفين"), QStringLiteral("Employee Data"),
            [] { ShowEmpList(); });
    addItem(mOperations_, "mCardPrint", QStringLiteral("طباعة البطاقات"), QStringLiteral("Card Print"),
            [] { ShowUserCardReport(); });
    addItem(mOperations_, "mniFingureSearch1", QStringLiteral("البحث بالبصمة"), QStringLiteral("Fingure Search"),
            [] { ShowAttendanceMonitor(); });

    mOptions_ = new QMenu(this);
    mOptions_->setObjectName(QStringLiteral("mOptions"));
    addItem(mOptions_, "mAttachedDevices", QStringLiteral("خيارات عامة"), QStringLiteral("General options"),
            [] { ShowOptions(); }, true);
    addItem(mOptions_, "mUsers", QStringLiteral("المستخدمون"), QStringLiteral("Users"), {}, true);
    addItem(mOptions_, "mRecord", QStringLiteral("السجل"), QStringLiteral("Record"), {}, true);
}

void TClientMainForm::buildLayout()
{
    auto* central = new QWidget(this);
    auto* outer = new QVBoxLayout(central);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // Title bar: product title and version, progress bar, language and exit buttons.
    auto* titleBar = new QFrame(central);
    titleBar->setObjectName(QStringLiteral("TitleBar"));
    titleBar->setFrameShape(QFrame::StyledPanel);
    auto* titleLayout = new QHBoxLayout(titleBar);
    titleLayout->setContentsMargins(8, 4, 8, 4);
    titleLabel_ = new QLabel(ProductTitle(), titleBar);
    titleLabel_->setObjectName(QStringLiteral("sImgLabel1"));
    titleLabel_->setFont(BoldFont(titleLabel_, 3));
    auto* version = new QLabel(ProductTitle() + QLatin1Char(' ') + QLatin1String(kClientVersion), titleBar);
    version->setObjectName(QStringLiteral("VersionItem"));
    pb1_ = new QProgressBar(titleBar);
    pb1_->setObjectName(QStringLiteral("pb1"));
    pb1_->setMaximumWidth(220);
    pb1_->setTextVisible(false);
    pb1_->hide();   // shown while a long server call runs
    auto* language = new QPushButton(LangText(QStringLiteral("English"), QStringLiteral("عربي")), titleBar);
    language->setObjectName(QStringLiteral("sBitBtnMod1"));
    connect(language, &QPushButton::clicked, this, GuardedSlot(QStringLiteral("GUIClick"), [this] { LanguageClick(); }));
    auto* exitButton = new QPushButton(LangText(QStringLiteral("خروج "), QStringLiteral("Exit ")), titleBar);
    exitButton->setObjectName(QStringLiteral("btnExit"));
    // Connected without a guard, unlike the language button; exitNow catches a failing disconnect
    // itself, since an exception must not escape through a Qt signal.
    connect(exitButton, &QPushButton::clicked, this, [this] { exitNow(); });
    titleLayout->addWidget(titleLabel_);
    titleLayout->addStretch();
    titleLayout->addWidget(pb1_);
    titleLayout->addWidget(version);
    titleLayout->addWidget(NewSkinMenuButton(titleBar));
    titleLayout->addWidget(language);
    titleLayout->addWidget(exitButton);
    outer->addWidget(titleBar);

    // Body: the side panel with the groups, the item panel with the
    // commands of the open group, then the MDI area. The layout mirrors
    // itself for Arabic, which puts both panels on the right.
    auto* body = new QHBoxLayout;
    body->setSpacing(0);
    sidePanel_ = new QFrame(central);
    sidePanel_->setObjectName(QStringLiteral("sSplitView1"));
    sidePanel_->setFrameShape(QFrame::StyledPanel);
    sidePanel_->setFixedWidth(250);
    auto* sideLayout = new QVBoxLayout(sidePanel_);
    sideLayout->setContentsMargins(2, 2, 2, 2);
    headerButton_ = FlatButton(sidePanel_, ProductTitle(), 47);
    headerButton_->setObjectName(QStringLiteral("sSpeedButton2_"));
    connect(headerButton_, &QToolButton::clicked, this, [this] {
        // The present width is the only state kept: 250 is above 60 and shrinks to 48, and 48 is
        // below it and grows back to 250. Either new width must stay on its own side of 60.
        const bool compact = sidePanel_->width() > 60;   // header click: compact or full
        sidePanel_->setFixedWidth(compact ? 48 : 250);
        for (QToolButton* b : groupButtons_)
            b->setToolButtonStyle(compact ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    });
    sideLayout->addWidget(headerButton_);
    const auto& groups = GroupData();
    for (int i = 0; i < groups.size(); ++i) {
        auto* b = FlatButton(sidePanel_, IsArabicUi() ? groups[i].Caption_a : groups[i].Caption_e, 47, true);
        b->setObjectName(QStringLiteral("Group%1").arg(i));
        b->setCheckable(true);
        // The icon is all that remains of the button once the panel is compact.
        b->setIcon(GroupIcon(groups[i].ImageIndex));
        b->setProperty("tag", i);
        // The captured index is the group number GroupClick compares with currentGroup_ and
        // fillItemPanel compares with each command's Group.
        connect(b, &QToolButton::clicked, this,
                GuardedSlot(QStringLiteral("GroupClick"), [this, i] { GroupClick(i); }));
        sideLayout->addWidget(b);
        groupButtons_.append(b);
    }
    sideLayout->addStretch();
    auto* quit = FlatButton(sidePanel_, LangText(QStringLiteral("إنهاء"), QStringLiteral("Quit")), 40);
    quit->setObjectName(QStringLiteral("sSpeedButton1"));
    connect(quit, &QToolButton::clicked, this, [this] { exitNow(); });
    sideLayout->addWidget(quit);

    itemPanel_ = new QFrame(central);
    itemPanel_->setObjectName(QStringLiteral("sSplitView2"));
    itemPanel_->setFrameShape(QFrame::StyledPanel);
    itemPanel_->setFixedWidth(220);
    auto* itemOuter = new QVBoxLayout(itemPanel_);
    itemOuter->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(itemPanel_);
    scroll->setObjectName(QStringLiteral("PanelMenu"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* holder = new QWidget(scroll);
    itemLayout_ = new QVBoxLayout(holder);
    itemLayout_->setContentsMargins(2, 2, 2, 2);
    // This stretch stays the last entry and keeps the buttons at the top; fillItemPanel inserts in
    // front of it.
    itemLayout_->addStretch();
    scroll->setWidget(holder);
    itemOuter->addWidget(scroll);
    // Hidden until a group is opened, a state GroupClick reads to tell opening from closing.
    itemPanel_->hide();

    mdi_ = new TWorkArea(central);
    mdi_->setObjectName(QStringLiteral("MdiArea"));
    mdi_->setBackground(QBrush(QColor(0xE6, 0xF0, 0xFB)));
    body->addWidget(sidePanel_);
    body->addWidget(itemPanel_);
    // Only the work area has a stretch factor, so it takes the width that the two fixed panels
    // leave.
    body->addWidget(mdi_, 1);
    outer->addLayout(body, 1);
    setCentralWidget(central);
}

// The pointers hold until the next group is opened, because fillItemPanel deletes these buttons
// and makes new ones.
QList<QToolButton*> TClientMainForm::CommandButtons() const
{
    return commandButtons_;
}

// Searches the menus in the order listed and returns null for an unknown name; fillItemPanel and
// CommandClick then fall back on the command's own caption.
QAction* TClientMainForm::MenuItem(const QString& name) const
{
    for (QMenu* menu : {menuSettings_, mRep_, mOperations_, mOptions_})
        for (QAction* a : menu->actions())
            if (a->objectName().compare(name, Qt::CaseInsensitive) == 0)
                return a;
    return nullptr;
}

void TClientMainForm::firstShow()
{
    // A missing, zero or non-numeric width all come out as 0 and count as nothing stored.
    if (ReadIniSetting(fx_->PlacementSection(), QStringLiteral("Width"), 0).toInt() <= 0)
        placeForFirstStart();
    RemoveStaleClientTempFolders();
    ClearProcessTempFolder();
    LoadPictureSettings();
    // Made after the clearing, so the folder is there whatever the clearing took away.
    QDir().mkpath(ProcessTempFolder());
}

// Works as a toggle. With group 2 open, clicking 2 again closes the panel and resets currentGroup_
// to -1, while clicking 1 refills the panel and leaves it open.
void TClientMainForm::GroupClick(int group)
{
    selectedCommand_ = -1;
    // The buttons are checkable, so Qt has already flipped the clicked one. Clearing them all and
    // then checking one makes the marks follow currentGroup_.
    for (QToolButton* b : groupButtons_)
        b->setChecked(false);
    // isHidden() reports the panel's own hide() and show() calls, even while the main window
    // itself is not on screen.
    if (!itemPanel_->isHidden() && currentGroup_ == group) {
        itemPanel_->hide();
        currentGroup_ = -1;
        return;
    }
    currentGroup_ = group;
    groupButtons_.value(group)->setChecked(true);
    fillItemPanel(group);
    itemPanel_->show();
}

void TClientMainForm::fillItemPanel(int group)
{
    // Deleting a widget also takes it out of its layout, leaving just the stretch for the inserts
    // below.
    for (QToolButton* b : commandButtons_)
        delete b;
    commandButtons_.clear();
    for (int i = 0; i < commands_.size(); ++i) {
        const TCmpData& cmd = commands_[i];
        if (!cmd.Shown || cmd.Group != group)
            continue;
        QAction* item = MenuItem(cmd.ItemName);
        auto* b = FlatButton(itemPanel_, item ? item->text() : cmd.Caption, 40, true);
        b->setObjectName(QStringLiteral("Cmd_") + cmd.ItemName);
        b->setToolTip(item ? item->toolTip() : cmd.Hint);
        // This is the index into the whole of commands_, not the position in the panel.
        // CommandClick receives the same number, so commands_ must keep its order while these
        // buttons exist.
        b->setProperty("tag", i);
        connect(b, &QToolButton::clicked, this, [this, i] { CommandClick(i); });
        // With only the stretch present count() is 1 and the first button goes to 0; the second
        // goes to 1, which keeps the order of commands_.
        itemLayout_->insertWidget(itemLayout_->count() - 1, b);
        commandButtons_.append(b);
    }
}

// Puts the navigation back to its closed state before running anything, because the action's
// handler runs inside trigger() and may keep control for as long as a dialog is open.
void TClientMainForm::CommandClick(int index)
{
    if (index < 0 || index >= commands_.size() || index == selectedCommand_)
        return;
    selectedCommand_ = index;
    QAction* item = MenuItem(commands_[index].ItemName);
    // A command without a matching action still changes the title, but nothing is run for it.
    titleLabel_->setText(item ? item->text() : commands_[index].Caption);
    itemPanel_->hide();
    for (QToolButton* b : groupButtons_)
        b->setChecked(false);
    currentGroup_ = -1;
    selectedCommand_ = -1;   // the same command may run again next time
    if (item)
        item->trigger();     // the action's own guarded handler reports failures
}

bool TClientMainForm::TimerTimer()
{
    // Makes no difference after the timer has fired, but a direct call from SwitchUser could come
    // while it is still pending, and the sequence would then run twice.
    timer_->stop();
    const bool ok = RunStartUpSequence(this);
    if (ok) {
        // The user's name is read after the sequence succeeded; on failure the title is left as it
        // was.
        titleLabel_->setText(ProductTitle() + QStringLiteral(" - ") + CurrentUser.User_name);
    }
    return ok;
}

bool TClientMainForm::CloseAllMDIChildren()
{
    // Each window may refuse its close event. One that does stays in the list, and the result is
    // false.
    mdi_->closeAllSubWindows();
    QCoreApplication::processEvents();
    return mdi_->subWindowList().isEmpty();
}

void TClientMainForm::SwitchUser()
{
    // One window that stays open cancels the switch before the session is touched, so the present
    // user simply goes on working.
    if (!CloseAllMDIChildren())
        return;
    // A fresh session: the server forgets the previous user and its providers.
    client::DM().CloseConnection();
    // Emptied before the sequence starts, so that it does not begin with the previous user's
    // identity.
    CurrentUser = TzSecUserInfo{};
    TimerTimer();
}

void TClientMainForm::LanguageClick()
{
    if (!Sure(fx_->BiString(5), false))
        return;
    const bool toArabic = QApplication::layoutDirection() != Qt::RightToLeft;
    // Only the stored setting changes. The direction and the texts of the open window were fixed
    // while it was built, so the program has to end and be started again.
    WriteIniSetting(QStringLiteral("Global"), QStringLiteral("GUI"), toArabic ? 1 : 0);
    closeConfirmed_ = true;
    EndProgram();
}

void TClientMainForm::RepairDbClick()
{
    if (!Sure(LangText(QStringLiteral("سيتم إصلاح قاعدة البيانات"), QStringLiteral("Database will be repaired")), false))
        return;
    auto callback = std::make_shared<TMyCallBack__>(pb1_);
    pb1_->show();
    // The destructor hides the bar on every way out, including an exception from RepairDB, which
    // also skips the closing message. On success the bar goes after that message, when the
    // function returns.
    struct HideBar {
        QProgressBar* bar;
        ~HideBar() { bar->hide(); }
    } hideBar{pb1_};
    MethodAdminClient().RepairDB(CurrentUser.User_id, callback, false);
    ShowMsg(LangText(QStringLiteral("تمت العملية"), QStringLiteral("Process done")));
}

void TClientMainForm::AboutClick()
{
    // Asked before the dialog is built, so if the call throws no dialog appears and the guard
    // around the menu action takes the exception.
    const QString version = MethodAdminClient().GetVersion();
    TAppAbout about(version, this);
    about.exec();
}

// Leaves without asking. The timer is stopped so that a pending start-up cannot begin during the
// exit, and a failing disconnect is swallowed so that a broken connection cannot keep the user in
// the program.
void TClientMainForm::exitNow()
{
    closeConfirmed_ = true;
    timer_->stop();
    try {
        client::DM().CloseConnection();
    } catch (...) {
    }
    EndProgram();
}

void TClientMainForm::closeEvent(QCloseEvent* event)
{
    if (!closeConfirmed_) {
        // Starting from false means that a question which fails inside the guard counts as a no,
        // and the window stays open.
        bool yes = false;
        RunGuarded(QStringLiteral("Close"), [&] { yes = Sure(fx_->BiString(1), false); });
        if (!yes) {
            event->ignore();
            return;
        }
    }
    timer_->stop();
    // A close from the window frame does not pass through exitNow, so the session is ended here
    // too, after the timer is stopped and before the close is accepted.
    client::DM().CloseConnection();
    event->accept();
}

} // namespace prismara
