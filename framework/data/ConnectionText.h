#pragma once
// The text that names a database connection, in "Key=Value;" pairs:
//   Driver=QPSQL;Host=db1;Port=5432;Database=Cards;User ID=clerk;Password=...;
//   Driver=QSQLITE;Database=/srv/data/Cards.db;
//   Driver=QODBC;Database={DSN=Old;UID=x};
// A value holding ';', '{' or '}' or blanks at its ends is written in braces,
// '}' doubled, so no value can add keys of its own.
#include <QString>

namespace prismara {

struct ConnectionParams {
    QString driver;    // Qt SQL driver: QSQLITE, QPSQL, QODBC, ...
    QString database;  // SQLite file, PostgreSQL database, ODBC connection text
    QString host;      // PostgreSQL: host name, or the socket folder ("/run/postgresql")
    int port = -1;
    QString user;      // empty with PostgreSQL: peer authentication as the program's user
    QString password;
    QString options;   // Qt connect options, as QSqlDatabase::setConnectOptions takes them
};

ConnectionParams ParseConnectionText(const QString& text);
QString BuildConnectionText(const ConnectionParams& params);
// The same text without the password: the only form that may be logged or shown.
QString RedactedConnectionText(const ConnectionParams& params);

} // namespace prismara
