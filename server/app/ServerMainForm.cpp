/*
 * Builds the tray menu in two languages and routes each choice to a dialog or to the end of the
 * event loop. The constructor creates the actions, hands their menu to the tray icon, then
 * registers captions with the form helper under the actions' object names. ApplyLanguage() works
 * on both the menu and the helper, so it can run only once menu_ and fx_ exist. Run() shows the
 * tray icon afterwards.
 */
#include "server/app/ServerMainForm.h"

#include "framework/ui/AppAbout.h"
#include "framework/ui/GuardedSlot.h"
#include "framework/ui/Messages.h"
#include "framework/ui/Tx11Form.h"
#include "server/app/BackupOptions.h"
#include "server/app/Tx11SystemTray.h"
#include "server/backup/RestoreDataBase.h"
#include "server/core/DataModule.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenu>

namespace prismara {

TServerMainForm::TServerMainForm(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("ServerMainForm"));
    menu_ = new QMenu(this);
    shutDown_ = menu_->addAction(QStringLiteral("Shut down"));
    shutDown_->setObjectName(QStringLiteral("mShutDown"));
    menu_->addSeparator();
    backupOptions_ = menu_->addAction(QStringLiteral("Backup Options"));
    backupOptions_->setObjectName(QStringLiteral("mBackupOptions"));
    restoreDb_ = menu_->addAction(QStringLiteral("Restore DB"));
    restoreDb_->setObjectName(QStringLiteral("mRestoreDB"));
    about_ = menu_->addAction(QStringLiteral("About ..."));
    about_->setObjectName(QStringLiteral("mAbout"));

    const QString context = QStringLiteral("ServerMainForm");
    connect(shutDown_, &QAction::triggered, this, GuardedSlot(context, [this] { ShutDown(); }));
    connect(backupOptions_, &QAction::triggered, this, GuardedSlot(context, [this] {
                TBackupOptions dialog(DM().Conn, this);
                dialog.exec();
            }));
    connect(restoreDb_, &QAction::triggered, this, GuardedSlot(context, [this] {
                TRestoreDataBase dialog(this, &DM().Conn);
                dialog.exec();
            }));
    connect(about_, &QAction::triggered, this, GuardedSlot(context, [this] {
                TAppAbout about(VersionText(), this);
                about.exec();
            }));

    sysTray_ = new Tx11SystemTray(this);
    sysTray_->SetHint_a(QStringLiteral("Prismara Printer Server"));
    sysTray_->SetHint_e(QStringLiteral("Prismara Printer Server"));
    sysTray_->SetPopupMenu(menu_);

    fx_ = new Tx11Form(this);
    fx_->SetOptions(FoAutoCenter);
    // String 1 is the question that both ShutDown() and closeEvent() ask. The menu captions below
    // are keyed by the object names set above, so an action renamed there must be renamed here
    // too.
    fx_->BiStrings().Add(1, QStringLiteral("سيتم إنهاء العمل ببرنامج Morvane Server."),
                         QStringLiteral("Attempt to shut down Morvane Server."));
    // "Backup Options" keeps its English caption in both languages.
    fx_->BiMenuItems().Add(QStringLiteral("mShutDown"), QStringLiteral("إنهاء"), QStringLiteral("Shut down"));
    fx_->BiMenuItems().Add(QStringLiteral("mAbout"), QStringLiteral("معلومات ..."), QStringLiteral("About ..."));
    fx_->BiMenuItems().Add(QStringLiteral("mRestoreDB"), QStringLiteral("استعادة قاعدة البيانات"),
                           QStringLiteral("Restore DB"));
    fx_->Loaded();
    ApplyLanguage();
    // The language is chosen at the first start after this window exists.
    connect(qApp, &QGuiApplication::layoutDirectionChanged, this, [this] { ApplyLanguage(); });
}

void TServerMainForm::ApplyLanguage()
{
    const Qt::LayoutDirection language = QApplication::layoutDirection();
    fx_->SetLanguage(language);
    fx_->BiMenuItems().ApplyCaptions(language);
    // A direction set explicitly stops a widget from following its parent, so the menu needs it
    // again on each change.
    menu_->setLayoutDirection(language);
}


QString TServerMainForm::VersionText()
{
    // Errors end here so that the About box still opens, with an empty version, when the setting
    // cannot be read.
    try {
        return DM().Conn.ReadSetting(1, QStringLiteral("Version")).toString();
    } catch (const std::exception&) {
        return {};
    }
}

void TServerMainForm::ShutDown()
{
    // quit() makes exec() return 0, which Run() turns into ExitClean; stopping the sessions and
    // closing the database happen there, not here.
    if (Sure(fx_->BiString(1), false))
        QApplication::quit();
}

void TServerMainForm::closeEvent(QCloseEvent* event)
{
    if (Sure(fx_->BiString(1), false))
        event->accept();
    else
        event->ignore();
}

} // namespace prismara
