#pragma once
// Data sources: the databases the server knows, kept in "Database.ini" in
// the program folder (mode 0600: it holds logins), and the current one named
// by the server INI's Connection/DataSource. Engine 1 is an SQLite file
// (DataPath + name + ".db"), engine 2 a PostgreSQL database of that name.
#include <QString>
#include <memory>

namespace prismara {

class Tx11AdoConnection;

enum : quint8 { EngineSqliteFile = 1, EnginePostgres = 2 };

class TMMConnectionSettings {
public:
    QString Name;
    QString Description;
    quint8 Engine = EngineSqliteFile;
    QString DataPath;         // engine 1: folder of the file, ending in '/'
    quint8 ConnectionType = 1; // engine 2: 1 client computer, 2 server computer
    // Engine 2: stored as Persist_Security_Info. True: no login name, the
    // server is reached through its local socket as the program's own
    // operating-system user (peer authentication).
    bool WindowsLogin = false;
    QString ServerName;       // engine 2: host, host:port, or a socket folder
    QString LdfFile, MdfFile;
    QString LoginName, LoginPassword;  // plain in memory, encoded in the file
    QString ConnectionString;
    QString FirstGroupName, FirstUserName, FirstUserPassword;
    bool UseDataFolder = false;
    bool CreateFirstUsers = false;

    void Clear();
    // Fills the data source of that name (or the older single-server keys of
    // the INI file when Connection/Host is set). False, with the error shown
    // and Name empty, when there is none.
    bool Read(const QString& name);
    // Stores the data source in Database.ini; false when the file cannot be written.
    bool Write() const;
};

QString DatabaseIniFileName();
TMMConnectionSettings& CurrentDataSource();

// Connection texts (framework/data/ConnectionText.h) of the current data
// source, and of a PostgreSQL database (the name is the older one's).
QString BuildConnectionString();
QString BuildSqlServerConnectionString(const QString& server, const QString& login, const QString& password,
                                       bool peerLogin, const QString& database);

// Opens the current data source; on success stores it, names it in the INI
// file and puts it in `dmConnection` (closing the one there). False, with
// the error shown, when it cannot be opened.
bool OpenConnection(std::unique_ptr<Tx11AdoConnection>& dmConnection);
// A new open connection, or null when it cannot be opened.
std::unique_ptr<Tx11AdoConnection> OpenServerConnection(const QString& server, const QString& login,
                                                        const QString& password, bool peerLogin,
                                                        const QString& database);
// Engine 1's file (the name is the older one's; there is no file password).
std::unique_ptr<Tx11AdoConnection> OpenAccessFile(const QString& fileName, const QString& password = {});

} // namespace prismara
