/*
 * Streams the People rows of an SQLite file into a PostgreSQL table in a single COPY. Qt reads the
 * source through a connection of its own, while libpq opens a second session to the target from
 * the host, port, user, password and database name of the given QSqlDatabase. Rows are turned into
 * COPY text lines in a buffer that is sent whenever it passes a size limit. The order is fixed:
 * start the COPY, send the data, end it, then read the results, since the server's verdict on the
 * rows arrives last.
 */
#include "bench/migration/PgCopy.h"

#include <QDate>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <libpq-fe.h>
#include <memory>
#include <stdexcept>
#include <string>

namespace prismara::bench {

namespace {

using PgConnection = std::unique_ptr<PGconn, decltype(&PQfinish)>;

PgConnection Connect(const QSqlDatabase& target)
{
    // Named variables, because the arrays below hold bare pointers into them that must stay valid
    // until PQconnectdbParams returns.
    const QByteArray host = target.hostName().toUtf8(), port = QByteArray::number(target.port()),
                     user = target.userName().toUtf8(), password = target.password().toUtf8(),
                     name = target.databaseName().toUtf8();
    // keys and values are paired by position, and the null entry ends both lists, so a new
    // parameter has to be added to both at the same place.
    const char* keys[] = {"host", "port", "user", "password", "dbname", nullptr};
    const char* values[] = {host.constData(), port.constData(), user.constData(), password.constData(),
                            name.constData(), nullptr};
    // libpq returns a handle even when connecting fails; the unique_ptr frees it on the throw
    // below too, after the message has been copied.
    PgConnection connection(PQconnectdbParams(keys, values, 0), &PQfinish);
    if (PQstatus(connection.get()) != CONNECTION_OK)
        throw std::runtime_error(std::string("libpq: ") + PQerrorMessage(connection.get()));
    return connection;
}

// One value of COPY's text form: \N for null, the four special bytes escaped.
void AppendValue(QByteArray& line, const QVariant& value)
{
    // Tested before toString(), which would turn null into empty text, a different value in COPY.
    if (value.isNull()) {
        line += "\\N";
        return;
    }
    // Working byte by byte is possible since the bytes of a multi-byte UTF-8 character are all
    // 0x80 or higher and match none of the cases. A text that really reads \N goes out as \\N and
    // so is not taken for null.
    for (const char c : value.toString().toUtf8()) {
        switch (c) {
        case '\\': line += "\\\\"; break;
        case '\t': line += "\\t"; break;
        case '\n': line += "\\n"; break;
        case '\r': line += "\\r"; break;
        default: line += c;
        }
    }
}

// Hands over the whole buffer and empties it for reuse. The pieces need not end at a row boundary,
// as COPY treats them as one stream.
void Send(PGconn* connection, QByteArray& buffer)
{
    if (PQputCopyData(connection, buffer.constData(), int(buffer.size())) != 1)
        throw std::runtime_error(std::string("COPY: ") + PQerrorMessage(connection));
    buffer.clear();
}

} // namespace

qint64 CopySqliteRowsIntoPg(const QSqlDatabase& target, const QString& table, const QString& sqliteFile)
{
    const QString readerName = QStringLiteral("bench-copy-read");
    qint64 rows = 0;
    {
        // The handle and the query live in an inner block so that they are destroyed before
        // removeDatabase, which expects no users of the connection.
        QSqlDatabase source = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), readerName);
        source.setDatabaseName(sqliteFile);
        if (!source.open())
            throw std::runtime_error(source.lastError().text().toStdString());
        QSqlQuery read(source);
        // Rows are read once in order, so Qt need not keep the earlier ones in memory.
        read.setForwardOnly(true);
        if (!read.exec(QStringLiteral("SELECT Name, City, Code, Age, Born FROM People")))
            throw std::runtime_error(read.lastError().text().toStdString());

        // This is a separate session from target's, so the table must already be committed there
        // to be visible here.
        PgConnection connection = Connect(target);
        const QByteArray copy = QStringLiteral("COPY %1 (AutoNo, User_ID, Card_Date, Print_count, Name, City, Code, Age, "
                                               "Born) FROM STDIN")
                                    .arg(table)
                                    .toUtf8();
        PGresult* started = PQexec(connection.get(), copy.constData());
        const bool copying = PQresultStatus(started) == PGRES_COPY_IN;
        PQclear(started);
        if (!copying)
            throw std::runtime_error(std::string("COPY: ") + PQerrorMessage(connection.get()));
        const QByteArray today = QDate::currentDate().toString(Qt::ISODate).toLatin1();
        QByteArray buffer;
        while (read.next()) {
            // The number is raised before use, so the first line starts with 1, then user 1, today
            // and print count 0. These need no escaping, as they hold just digits and hyphens.
            buffer += QByteArray::number(++rows) + "\t1\t" + today + "\t0";
            for (int c = 0; c < 5; ++c) {
                buffer += '\t';
                AppendValue(buffer, read.value(c));
            }
            buffer += '\n';
            // Sending in pieces of about 256 KB bounds the memory; the buffer can exceed the limit
            // by at most the last row added.
            if (buffer.size() >= 256 * 1024)
                Send(connection.get(), buffer);
        }
        if (!buffer.isEmpty())
            Send(connection.get(), buffer);
        // A null message ends the COPY normally; a text here would make the server abort it.
        if (PQputCopyEnd(connection.get(), nullptr) != 1)
            throw std::runtime_error(std::string("COPY: ") + PQerrorMessage(connection.get()));
        std::string failure;
        // Bad rows are reported here and not while sending. The results must be read until null to
        // finish the command; the first error is kept, and its text is copied before PQclear frees
        // it.
        while (PGresult* result = PQgetResult(connection.get())) {
            if (PQresultStatus(result) != PGRES_COMMAND_OK && failure.empty())
                failure = PQresultErrorMessage(result);
            PQclear(result);
        }
        if (!failure.empty())
            throw std::runtime_error("COPY: " + failure);
        source.close();
    }
    QSqlDatabase::removeDatabase(readerName);
    return rows;
}

} // namespace prismara::bench
