/*
 * Prepares and clears the global state that the end-to-end tests share: application folder,
 * message box presenter, current user and client connection. SetUp starts a server process and
 * connects to it, and TearDown undoes this in an order that closes the client before its server
 * goes away.
 */
#include "SecurityTestSupport.h"

#include "client/session/DataModule.h"
#include "common/wire/WireText.h"
#include "framework/core/AppPaths.h"
#include "framework/core/UserInfo.h"
#include "framework/ui/Messages.h"
#include "framework/ui/Q11FormMsg.h"

#include <QSqlDatabase>
#include <QSqlQuery>

namespace prismara::testing {

int QueryInt(const QString& databaseFile, const QString& sql)
{
    const QString name = QStringLiteral("security-test-query");
    // Stays 0 when the file does not open, the statement fails or there is no row.
    int value = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(databaseFile);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(sql) && q.next())
                value = q.value(0).toInt();
        }
    }
    // The inner block has ended, so no database or query object still uses the connection when it
    // is removed.
    QSqlDatabase::removeDatabase(name);
    return value;
}

void RealServerTest::SetUp()
{
    SetAppFolderForTesting(dir_.path());
    // The lambda captures this, so TearDown has to replace it before the fixture is gone.
    SetMessageBoxPresenterForTesting([this](TQ11FormMsg& box) {
        boxes_ << box.text();
        return answerYes_ ? TQ11FormMsg::kResultOk : TQ11FormMsg::kResultCancel;
    });
    CurrentUser = TzSecUserInfo{};
    server_ = std::make_unique<ServerProcess>();
    ASSERT_TRUE(server_->started()) << server_->output().toStdString();
    server_->writeClientIni();
    connect();
}

void RealServerTest::TearDown()
{
    client::DM().CloseConnection();
    server_.reset();
    CurrentUser = TzSecUserInfo{};
    SetMessageBoxPresenterForTesting({});
    SetAppFolderForTesting(QString());
}

void RealServerTest::connect()
{
    ASSERT_TRUE(client::DM().ConnectToServer());
}

bool RealServerTest::loginAs(const QString& name, const QString& password)
{
    if (!UserSecurityClient().Login_User(EncodeSqlText(name), EncodeSqlText(password)))
        return false;
    // The login takes encoded texts, while this call takes the plain name.
    CurrentUser = ParseUserInfo(UserSecurityClient().GetAccountInfo(name));
    return true;
}

void RealServerTest::logout()
{
    client::DM().CloseConnection();
    CurrentUser = TzSecUserInfo{};
    connect();
}

QStringList RealServerTest::takeBoxes()
{
    QStringList seen;
    seen.swap(boxes_);
    return seen;
}

} // namespace prismara::testing
