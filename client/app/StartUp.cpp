/*
 * Takes the operator from program start to a finished login, and holds the replaceable action that
 * ends the program. RunStartUpSequence goes through database kind, connection, version check and
 * login in that order, and the first step that fails calls EndProgram and returns false. The
 * database kind is kept in the globals DBType and IsAccess and written back to the INI once the
 * server has answered.
 */
#include "client/app/StartUp.h"

#include "client/session/DataModule.h"
#include "client/session/GeneralSettings.h"
#include "client/session/ProductInfo.h"
#include "client/session/SecLogin.h"
#include "client/session/SetupConnection.h"
#include "framework/core/HardExit.h"
#include "framework/core/IniSettings.h"
#include "framework/core/Language.h"
#include "framework/ui/Messages.h"

#include <QDialog>

namespace prismara {

namespace {

ProgramEnder& Ender()
{
    static ProgramEnder ender = [] { HardExit(); };
    return ender;
}

const QString kDbSection = QStringLiteral("AppDBType");

} // namespace

void SetProgramEnder(ProgramEnder ender)
{
    // An empty function is replaced by the HardExit default, because calling an empty
    // std::function in EndProgram would throw.
    Ender() = ender ? std::move(ender) : ProgramEnder([] { HardExit(); });
}

void EndProgram()
{
    Ender()();
}

bool IniSaysArabic()
{
    return ReadIniSetting(QStringLiteral("Global"), QStringLiteral("GUI"), 0).toString().trimmed() == QLatin1String("1");
}

bool ConnectWithRetry(QWidget* owner)
{
    while (!client::DM().ConnectToServer()) {
        TSetupConnection dialog(owner);
        if (dialog.exec() != QDialog::Accepted)
            return false;
    }
    return true;
}

bool DetectDatabaseType(QWidget* owner)
{
    // These INI values only serve until the server answers; GetConnectionType decides below, and
    // its answer overwrites both the globals and the INI.
    DBType = ReadIniSetting(kDbSection, QStringLiteral("DBType"), 0).toString().toInt();
    IsAccess = ReadIniSetting(kDbSection, QStringLiteral("IsAccess"), false).toString().compare(
                   QLatin1String("True"), Qt::CaseInsensitive) == 0;
    if (!client::DM().Connected() && !ConnectWithRetry(owner))
        return false;
    bool isAccess = false;
    if (!MethodAdminClient().GetConnectionType(isAccess))
        return false;
    IsAccess = isAccess;
    DBType = IsAccess ? 1 : 2;
    WriteIniSetting(kDbSection, QStringLiteral("DBType"), DBType);
    WriteIniSetting(kDbSection, QStringLiteral("IsAccess"), IsAccess);
    return true;
}

bool RunStartUpSequence(QWidget* owner)
{
    if (!DetectDatabaseType(owner) || !ConnectWithRetry(owner)) {
        // The installed ender may come back, as one that merely stops the event loop does, so the
        // false result must still stop the caller.
        EndProgram();
        return false;
    }
    // The versions are compared as exact text, so "1.0" and "1.00" would count as different.
    if (MethodAdminClient().GetVersion() != QLatin1String(kClientVersion)) {
        ShowError(LangText(QStringLiteral("إصدار الخادم وإصدار البرنامج غير متطابقين."),
                           QStringLiteral("The Server version and client version are not the same.")));
        EndProgram();
        return false;
    }
    if (!ShowLogin()) {
        EndProgram();
        return false;
    }
    FormatSettings.LongTimeFormat = QString::fromLatin1(kStartUpLongTimeFormat);
    return true;
}

} // namespace prismara
