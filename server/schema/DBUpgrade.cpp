/*
 * Decides at start-up whether the database needs the upgrade ladder, runs it and records the new
 * version. RunUpgrade opens the connection first, because Run reads and writes through it. A
 * current database takes a short path that only checks the print password and the client logins.
 * Progress goes to a small window or, while bar_ is null, to the log. When Run throws, the
 * destructor still removes the window and closes the connection.
 */
#include "server/schema/DBUpgrade.h"

#include "platform/sql/ClientSqlScope.h"

#include "framework/core/Language.h"
#include "framework/core/Log.h"
#include "framework/ui/Headless.h"
#include "framework/ui/Messages.h"
#include "server/printing/PrintPasswordStore.h"
#include "server/schema/CreationScripts.h"
#include "server/schema/Upgrade.h"
#include "server/schema/UpgradeLadder.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <QWidget>

namespace prismara {

namespace {

QString Title()
{
    return LangText(QStringLiteral("تحديث  البرنامج"), QStringLiteral("Program upgrade"));
}

QString PleaseWait()
{
    return LangText(QStringLiteral("فضلا الانتظار يتم نحديث البيانات"), QStringLiteral("Please wait Update database"));
}

QString CompletedText()
{
    return LangText(QStringLiteral("تم تحديث البرنامج الى الاصدار :"), QStringLiteral("Program upgrade completed to Version:"));
}

} // namespace

// The base class gets the same text as message(), in UTF-8, for what(). With an empty version the
// text starts with the colon.
UpgradeError::UpgradeError(const QString& versionReached, const QString& stepMessage)
    : std::runtime_error((versionReached + u':' + stepMessage).toStdString()),
      version_(versionReached),
      message_(versionReached + u':' + stepMessage)
{
}

TDBUpgrade::TDBUpgrade(const QString& connectionText) : conn_(connectionText) {}

TDBUpgrade::~TDBUpgrade()
{
    closeWindow();
    conn_.Close();
}

bool TDBUpgrade::OpenConnection()
{
    try {
        conn_.Open();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void TDBUpgrade::Run()
{
    const QString current = QString::fromLatin1(kSchemaVersion);
    QString version;
    try {
        version = conn_.ReadSetting(1, current).toString();
    } catch (const sql::SqlError& e) {
        // No version is known yet, so the error carries an empty one.
        throw UpgradeError(QString(), e.message());
    }
    if (version == current || version.compare(u"version", Qt::CaseInsensitive) == 0) {
        try {
            KeepPrintPasswordOnServer(conn_);
            // The logins client SQL runs as, made once (PostgreSQL).
            QSqlDatabase db = conn_.database();
            // The check spares a current database the role preparation at each start. After an
            // upgrade it runs unchecked.
            if (!sql::ClientRolesReady(db))
                sql::PrepareClientRole(db);
        } catch (const sql::SqlError& e) {
            throw UpgradeError(version, e.message());
        }
        return;
    }

    showWindow(version);
    const QString reached = ClimbLadder(conn_, version, [&](int index, int count) {
        step(index, count, UpgradeSteps().at(index).to);
    });
    try {
        // Writes the program's version, not the ladder's: the last rung ends at 1.0.59, so a
        // database at 1.0.60 runs no step and is simply marked 1.0.63.
        conn_.WriteSetting(1, QStringLiteral("Version"), current);
        KeepPrintPasswordOnServer(conn_);
        // New tables and columns reach the role client SQL runs as.
        QSqlDatabase db = conn_.database();
        sql::PrepareClientRole(db);
    } catch (const sql::SqlError& e) {
        throw UpgradeError(reached, e.message());
    }
    // The window stays on top, so it has to go before the message box opens.
    closeWindow();
    ShowMsg(CompletedText() + current);
}

void TDBUpgrade::showWindow(const QString& fromVersion)
{
    // Returning here leaves bar_ null, which is how step() knows to write log lines.
    if (!CanShowModalBoxes()) {
        WriteLogLine(QStringLiteral("Program upgrade: ") + PleaseWait() + QStringLiteral(" (") + fromVersion
                     + QStringLiteral(")"));
        return;
    }
    window_ = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool);
    window_->setWindowTitle(Title());
    window_->setLayoutDirection(IsArabicUi() ? Qt::RightToLeft : Qt::LeftToRight);
    auto* layout = new QVBoxLayout(window_.get());
    auto* caption = new QLabel(PleaseWait(), window_.get());
    caption->setAlignment(Qt::AlignCenter);
    bar_ = new QProgressBar(window_.get());
    bar_->setValue(0);
    layout->addWidget(caption);
    layout->addWidget(bar_);
    window_->resize(360, 80);
    window_->show();
    // The upgrade blocks the event loop, so painting happens only when events are processed here
    // and in step().
    QApplication::processEvents();
}

void TDBUpgrade::step(int index, int count, const QString& toVersion)
{
    if (!bar_) {
        WriteLogLine(QStringLiteral("Program upgrade: ") + toVersion);
        return;
    }
    // The index is the place in the whole ladder, not a count of steps run: a start from 1.0.31
    // begins at 20 of 32.
    bar_->setMaximum(count);
    bar_->setValue(index);
    QApplication::processEvents();
}

void TDBUpgrade::closeWindow()
{
    // The bar is a child of the window and dies with it, so the pointer is cleared first. Run and
    // the destructor may both call this.
    bar_ = nullptr;
    window_.reset();
}

void RunUpgrade(const QString& connectionText)
{
    TDBUpgrade upgrade(connectionText);
    if (!upgrade.OpenConnection())
        return;
    upgrade.Run();
}

} // namespace prismara
