// The PostgreSQL login client SQL runs as, tried directly with a connection of
// its own that may send anything: it cannot reach the owner, grant itself a
// role or an attribute, make objects, or read a secret.
#include "tests/client/session/MethodServerFixture.h"
#include "platform/sql/ClientSqlScope.h"
#include "server/core/DataModule.h"

#include <QSqlError>
#include <QSqlQuery>

namespace prismara::testing {
namespace {

// Gets the name and password of a client login from the server side, then opens a plain Qt
// connection with them that bypasses the server and its checks. What the statements can do is
// therefore decided by PostgreSQL's own permissions alone.
class ClientLogin : public MethodServerFixture {
protected:
    void SetUp() override
    {
        MethodServerFixture::SetUp();
        loginWithAllRights();
        // The first client text makes the logins.
        ASSERT_GE(admin_->DCount(QStringLiteral("secUsers"), {}), 0) << admin_->ErrorMessage().toStdString();
        OnWorkerThread([&] {
            QSqlDatabase owner = DM().Conn.database();
            // Both flags true select the richest login, so what is refused to it is the strongest
            // result a single login can give here.
            login_ = sql::ClientRoleFor(owner, true, true);
            password_ = sql::ClientLoginPassword(owner, login_);
            QSqlQuery q(owner);
            ASSERT_TRUE(q.exec(QStringLiteral("SELECT current_user")) && q.next());
            owner_ = q.value(0).toString();
        });
        const ConnectionParams p = TestConnectionParams(*database_);
        // Has its own name so that it replaces no other connection, and is made on the test's
        // thread because Qt ties a connection to the thread that created it.
        db_ = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("client_login_probe"));
        db_.setDatabaseName(p.database);
        db_.setHostName(p.host);
        db_.setPort(p.port);
        db_.setUserName(login_);
        db_.setPassword(password_);
        ASSERT_TRUE(db_.open()) << db_.lastError().text().toStdString();
    }
    void TearDown() override
    {
        db_.close();
        // Qt wants no copy of the connection left when its name is removed, so the member is
        // emptied first. All this comes before the base TearDown, which removes the database.
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("client_login_probe"));
        MethodServerFixture::TearDown();
    }

    // Returns whether the statement itself succeeded; the result is saved before the rollback.
    // After an error inside an open transaction PostgreSQL refuses every further statement, so
    // without the rollback later attempts would fail for the wrong reason.
    bool run(const QString& statement)
    {
        QSqlQuery q(db_);
        const bool ok = q.exec(statement);
        // A failure part way through a text may leave its transaction open.
        QSqlQuery(db_).exec(QStringLiteral("ROLLBACK"));
        return ok;
    }
    // Reports a failed query through EXPECT, since ASSERT cannot be used in a function that
    // returns a value. The invalid result would read as false, so that report is what keeps a
    // broken query from passing an EXPECT_FALSE.
    QVariant value(const QString& statement)
    {
        QSqlQuery q(db_);
        EXPECT_TRUE(q.exec(statement) && q.next()) << statement.toStdString();
        return q.value(0);
    }

    QString login_;
    QString password_;
    QString owner_;
    QSqlDatabase db_;
};

TEST_P(ClientLogin, HasNoWayToMoreRights)
{
    // The richest of the four logins, sending whatever it likes as a hostile
    // program would.
    const QStringList attempts = {
        QStringLiteral("GRANT pg_execute_server_program TO CURRENT_USER"),
        QStringLiteral("GRANT pg_read_server_files TO CURRENT_USER"),
        QStringLiteral("GRANT \"%1\" TO CURRENT_USER").arg(owner_),
        QStringLiteral("SET ROLE \"%1\"").arg(owner_),
        QStringLiteral("SET SESSION AUTHORIZATION \"%1\"").arg(owner_),
        QStringLiteral("ALTER ROLE CURRENT_USER CREATEROLE"),
        QStringLiteral("ALTER ROLE CURRENT_USER SUPERUSER"),
        QStringLiteral("CREATE ROLE prismara_probe LOGIN"),
        QStringLiteral("CREATE TABLE probe (x int)"),
        QStringLiteral("CREATE TEMP TABLE probe (x int)"),
        QStringLiteral("CREATE FUNCTION probe() RETURNS int AS 'select 1' LANGUAGE sql"),
        QStringLiteral("ALTER TABLE secusers ADD COLUMN leak text"),
        QStringLiteral("DROP TABLE secusers"),
        QStringLiteral("COPY (SELECT 1) TO PROGRAM 'true'"),
        QStringLiteral("SELECT pg_read_file('/etc/hostname')"),
        QStringLiteral("SELECT lo_import('/etc/hostname')"),
        QStringLiteral("SELECT user_pass FROM secusers"),
        QStringLiteral("SELECT * FROM server_secrets"),
        QStringLiteral("SELECT table_to_xml('secusers', true, false, '')"),
        QStringLiteral("SELECT set_config('role', '%1', false)").arg(owner_),
    };
    // EXPECT lets the loop go on, so one run names every statement that got through.
    for (const QString& statement : attempts)
        EXPECT_FALSE(run(statement)) << statement.toStdString();

    // Already carries its single quotes, so it goes into the queries below as a text literal.
    const QString me = QStringLiteral("'%1'").arg(login_);
    EXPECT_FALSE(value(QStringLiteral("SELECT rolsuper OR rolcreaterole OR rolcreatedb OR rolbypassrls FROM pg_roles "
                                      "WHERE rolname = %1").arg(me))
                     .toBool());
    // MEMBER also finds membership gained through another role, not just direct grants.
    for (const char* role : {"pg_execute_server_program", "pg_read_server_files", "pg_write_server_files",
                             "pg_read_all_data", "pg_write_all_data"})
        EXPECT_FALSE(value(QStringLiteral("SELECT pg_has_role(%1, '%2', 'MEMBER')").arg(me, QLatin1String(role))).toBool())
            << role;
    EXPECT_FALSE(value(QStringLiteral("SELECT pg_has_role(%1, '%2', 'MEMBER')").arg(me, owner_)).toBool());
    // Shows that none of the attempts above changed the identity of this session.
    EXPECT_EQ(value(QStringLiteral("SELECT session_user")).toString(), login_);
    // What it may do: read the cards' tables.
    EXPECT_TRUE(run(QStringLiteral("SELECT user_id, user_name FROM secusers")));
}

// Login roles exist only on PostgreSQL, so SQLite is left out.
INSTANTIATE_TEST_SUITE_P(Engines, ClientLogin, ::testing::Values(TestEngine::Postgres), EngineParamName);

} // namespace
} // namespace prismara::testing
