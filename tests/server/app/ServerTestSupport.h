#pragma once
// Shared pieces of the server program's tests: the built program, a private
// program folder, free loopback ports and the test cluster's login.
#include "platform/rpc/Connection.h"
#include "platform/rpc/ConnectionParams.h"
#include "server/datasource/ConnectionSettings.h"

#include <QByteArray>
#include <QProcess>
#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace prismara::testing {

// build/<tree>/server/PrismaraPrinterServer, beside this test's tree.
QString ServerExecutable();

// A loopback port nobody listens on right now.
int FreeLoopbackPort();

// A program folder (PRISMARA_HOME) with the INI text given.
class ServerHome {
public:
    explicit ServerHome(const QString& iniText = {});
    QString path() const { return dir_.path() + u'/'; }
    QString iniFile() const { return path() + QStringLiteral("PrismaraPrinterServer.ini"); }
    QString logText() const;
    void writeIni(const QString& text) const;

private:
    QTemporaryDir dir_;
};

// "[Port]" with both ports on loopback.
QString PortSection(int tcp, int http);

// The server program running in a home; stopped (SIGTERM) when destroyed.
// With fileHandles, its open-file limit (soft and hard) is that.
class ServerProcess {
public:
    explicit ServerProcess(const ServerHome& home, int fileHandles = 0);
    ~ServerProcess();
    // Waits for "Server started" on standard output; false when the program
    // ended or the wait timed out.
    bool waitReady(int timeoutMs = 60000);
    // Waits for the end; the exit code, or -1 for a crash or a time-out.
    int waitExit(int timeoutMs = 60000);
    // SIGTERM, then waitExit.
    int terminate(int timeoutMs = 60000);
    QString output() const { return out_; }
    QString errors() const { return err_; }
    qint64 pid() const { return process_.processId(); }

private:
    void drain();
    QProcess process_;
    QString out_, err_;
};

// The login of the PostgreSQL test cluster as a data source (no database).
TMMConnectionSettings PgLogin();
// A database name no other test uses.
QString UniquePgName();
bool PgDatabaseExists(const QString& name);
// A new PostgreSQL database made as ds's login (its first group Admins and
// administrator Admin with the password given), named in the home's INI as
// the server's data source. ds gets the database's name; false on failure.
bool PresetNewPgDatabase(const ServerHome& home, TMMConnectionSettings& ds, const QString& adminPassword);

// An open connection to the server program on loopback.
std::unique_ptr<rpc::Connection> OpenLoopbackConnection(int port, rpc::ConnectionParams::Protocol protocol,
                                                        int callTimeoutMs = 30000);

// Login_User with the name and password in the wire encoding; its answer.
bool Login(rpc::Connection& c, const QString& name, const QString& password);

// A process's resident memory in KiB, and the processor time it used so far
// in seconds (from /proc); -1 when it cannot be read.
qint64 ResidentKiB(qint64 pid);
double ProcessorSeconds(qint64 pid);

// The INSERT of a user of group 90 whose password is "pw" + name (in the
// older letter-pair form, which the first login replaces with a hash); with
// clerkRights he adds and edits records, else he has no right at all.
QString UserRow(int id, const QString& name, bool clerkRights);

// The test's own connection (by that name) to the database of a server
// program in `home`: its SQLite file, or the PostgreSQL database pgName on
// the test cluster when pgName is not empty. Opened on first use.
QSqlDatabase ServerDatabase(const QString& connectionName, const ServerHome& home, const QString& pgName);

// One HTTP call from a chosen loopback address (127.0.0.x) in a session of
// its own, as a client elsewhere would make it: the server counts login
// attempts per address. status 0 when no answer came.
struct HttpAnswer {
    int status = 0;
    QByteArray body;
};
HttpAnswer PostFromAddress(const QString& fromAddress, int port, const QByteArray& json, int timeoutMs = 30000);
// The JSON body of a Login_User call.
QByteArray LoginUserJson(const QString& name, const QString& password);

} // namespace prismara::testing
