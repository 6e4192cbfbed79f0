/*
 * Serves the client's start-up, login, settings and dataset calls from a SQLite file in a
 * temporary folder. Sessions get their own TestAdmin objects, which carry the database connection
 * and the provider state between calls. A client first logs in, which marks its session; the call
 * guard then lets the provider calls through, and these find the SQL stored earlier by
 * SetProviderSQLEncr. Test code can read and change the same file directly.
 */
#include "TestServer.h"

#include "SqliteFile.h"

#include "framework/core/IniSettings.h"
#include "framework/core/LetterPairs.h"
#include "platform/dataset/provider/ProviderSession.h"
#include "platform/rpc/RpcError.h"
#include "platform/rpc/Session.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <QUrl>

namespace prismara::testing {

using namespace rpc;

namespace {

// Undoes the letter pairs first, then the URL form. Plus signs become spaces before the percent
// codes are decoded, so "a%2Bb+c" gives "a+b c"; in the other order the real plus would be lost
// too.
QString DecodeSql(const QString& wire)
{
    QString form = DecodeLetterPairs(wire);
    form.replace(QLatin1Char('+'), QLatin1Char(' '));
    return QUrl::fromPercentEncoding(form.toLatin1());
}

// The first call under a name creates and opens the connection, later calls get the same one back.
QSqlDatabase SessionDatabase(const QString& file, const QString& name)
{
    if (QSqlDatabase::contains(name))
        return QSqlDatabase::database(name);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(file);
    db.open();
    return db;
}

// The per-session server object of the test server.
struct TestAdmin {
    // The counter gives this object a connection name of its own, because Qt keeps connections in
    // one table for the whole process. The member name is declared before providers, so it is
    // already set when the lambda copies it.
    explicit TestAdmin(const QString& file)
        : name(QStringLiteral("testserver_%1").arg(++counter)),
          providers([file, n = name] { return SessionDatabase(file, n); })
    {
    }
    ~TestAdmin()
    {
        // An object that never ran a query has no connection to remove.
        if (QSqlDatabase::contains(name)) {
            // The temporary handle is gone at the end of this statement, before the connection is
            // removed.
            QSqlDatabase::database(name).close();
            QSqlDatabase::removeDatabase(name);
        }
    }
    static inline std::atomic<int> counter{0};
    QString name;
    dataset::ProviderSession providers;
    QString lastError;
};

} // namespace

TestServer::TestServer(TestServerOptions options)
    : options_(std::move(options)), attempts_(std::make_shared<std::atomic<int>>(0))
{
    const QString file = databaseFile();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("testserver_setup"));
        db.setDatabaseName(file);
        db.open();
        // Department and user default to 0, so a row inserted with just an id counts as the
        // setting for department 0 and user 0. The key allows the same id again for another
        // department or user.
        QSqlQuery(db).exec(QStringLiteral(
            "create table Settings (Setting_id integer not null, Setting_name varchar(50), Setting_value varchar(128), "
            "Dept_ID integer not null default 0, User_ID integer not null default 0, "
            "primary key (Setting_id, Dept_ID, User_ID))"));
        db.close();
    }
    // Removed after the block, when the handle and the query are destroyed; Qt warns about a
    // connection still in use otherwise.
    QSqlDatabase::removeDatabase(QStringLiteral("testserver_setup"));

    auto registry = std::make_shared<ServerRegistry>();
    // The handlers work on copies of the options and of the counter's shared pointer, so none of
    // them needs the TestServer object.
    const auto opts = options_;
    auto attempts = attempts_;
    registry->addClass<TestAdmin>(QStringLiteral("TMethodAdmin"),
                                  [file](Session&) { return std::make_unique<TestAdmin>(file); })
        .method(QStringLiteral("GetVersion"), {}, [opts](TestAdmin&, Call&) { return Values{Value::text(opts.version)}; })
        .method(QStringLiteral("GetConnectionType"), {},
                [](TestAdmin&, Call&) { return Values{Value::boolean(true), Value::boolean(true)}; })
        .method(QStringLiteral("ErrorMessage"), {}, [](TestAdmin& a, Call&) { return Values{Value::text(a.lastError)}; })
        .method(QStringLiteral("SetProviderSQLEncr"), {ValueType::Text, ValueType::Text, ValueType::Text},
                [](TestAdmin& a, Call& c) {
                    // The provider name is wrapped in letter pairs alone, the SQL text in percent
                    // codes as well, hence two decoders.
                    a.providers.setProviderSql(DecodeLetterPairs(c.param(0).toText()), DecodeSql(c.param(1).toText()));
                    return Values{Value::boolean(true)};
                })
        .method(QStringLiteral("RefreshProvider"), {ValueType::Text},
                [](TestAdmin&, Call&) { return Values{Value::boolean(true)}; })
        .method(QStringLiteral("CloseProvider"), {ValueType::Text}, [](TestAdmin& a, Call& c) {
            a.providers.close(c.param(0).toText());
            return Values{Value::boolean(true)};
        });
    registry->addClass<TestAdmin>(QStringLiteral("TUserSecurity"),
                                  [file](Session&) { return std::make_unique<TestAdmin>(file); })
        .method(QStringLiteral("Login_User"), {ValueType::Text, ValueType::Text},
                [opts, attempts](TestAdmin&, Call& c) {
                    // Counted before the check, so failed attempts are included.
                    ++*attempts;
                    const bool ok = DecodeSql(c.param(0).toText()) == opts.userName
                                    && DecodeSql(c.param(1).toText()) == opts.password;
                    if (ok)
                        c.session().setData(QStringLiteral("user"), opts.userName);
                    return Values{Value::boolean(ok)};
                })
        .method(QStringLiteral("GetAccountInfo"), {ValueType::Text}, [opts](TestAdmin&, Call& c) {
            // An unknown name gets an empty text, not an error.
            return Values{Value::text(c.param(0).toText() == opts.userName ? opts.accountInfo : QString())};
        });
    // Looked up for its class: the provider calls must reach the session's TMethodAdmin object,
    // since that one received the SQL. The TUserSecurity object is also a TestAdmin but has
    // separate providers. The lookup has to follow the registration above.
    const MethodInfo* admin = registry->find(QStringLiteral("TMethodAdmin.GetVersion"));
    auto instance = [admin](Call& c) -> TestAdmin& {
        return *static_cast<TestAdmin*>(c.session().instanceOf(*admin->serverClass));
    };
    registry->addBuiltin(QStringLiteral("Provider.Open"), {ValueType::Text, ValueType::Bytes}, [instance](Call& c) {
        return Values{Value::bytes(instance(c).providers.open(c.param(0).toText()))};
    });
    registry->addBuiltin(QStringLiteral("Provider.Apply"), {ValueType::Text, ValueType::Bytes}, [instance](Call& c) {
        return Values{Value::int32(instance(c).providers.apply(c.param(0).toText(), c.param(1).toBytes()))};
    });
    // An empty result lets the call pass, a text refuses it. The four listed methods work before a
    // login; the rest, Provider.Open and Provider.Apply included, need the session's "user" value.
    registry->setCallGuard([](Session& s, const QString& method) -> QString {
        static const QStringList open = {QStringLiteral("TMethodAdmin.GetVersion"),
                                         QStringLiteral("TMethodAdmin.GetConnectionType"),
                                         QStringLiteral("TMethodAdmin.ErrorMessage"),
                                         QStringLiteral("TUserSecurity.Login_User")};
        if (open.contains(method, Qt::CaseInsensitive) || s.data(QStringLiteral("user")).isValid())
            return {};
        return QStringLiteral("Please log in first.");
    });

    ServerConfig config;
    config.address = QHostAddress::LocalHost;
    // The system picks a free port, so several test servers can run at once.
    config.tcpPort = 0;
    server_ = std::make_unique<RpcServer>(registry, config);
    server_->start();
}

TestServer::~TestServer()
{
    // Stopped while the temporary folder and its database file still exist.
    server_->stop();
}

QString TestServer::databaseFile() const
{
    return dir_.filePath(QStringLiteral("server.db"));
}

void TestServer::execSql(const QString& sql) const
{
    ExecSql(databaseFile(), sql);
}

int TestServer::settingsRowCount() const
{
    return SettingsRowCount(databaseFile());
}

QString TestServer::settingValue(int id) const
{
    return SettingValue(databaseFile(), id);
}

void TestServer::writeClientIni() const
{
    WriteIniSetting(QStringLiteral("Connection"), QStringLiteral("Type"), 0);
    WriteIniSetting(QStringLiteral("Connection"), QStringLiteral("TCP"), int(tcpPort()));
}

} // namespace prismara::testing
