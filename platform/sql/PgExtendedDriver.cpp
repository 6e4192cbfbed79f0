/*
 * Implements a Qt SQL driver on libpq that sends values apart from the statement text and can
 * bound the bytes of one result. The driver owns the connection and its results borrow it: reset()
 * and exec() both lead to run(), which starts the statement. The rows then stay in libpq's own
 * result, are copied into one buffer while a bound is counted, or stream to a forward-only reader.
 * A streamed statement must be read to its end before the connection takes another. Very large
 * rows mark the driver, which reconnects once the transaction has ended.
 */
#include "platform/sql/PgExtendedDriver.h"

#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <libpq-fe.h>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <utility>
#include <vector>

namespace prismara::sql {

namespace {

// Type identifiers of the built-in types (pg_type.oid; fixed by PostgreSQL).
enum : Oid {
    // kBit and kVarbit matter only to record(), which reads their lengths; TypeOf() lets them fall
    // through to text.
    kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23, kRegproc = 24, kOid = 26, kXid = 28, kCid = 29,
    kFloat4 = 700, kFloat8 = 701, kAbstime = 702, kReltime = 703, kDate = 1082, kTime = 1083, kTimestamp = 1114,
    kTimestampTz = 1184, kTimeTz = 1266, kBit = 1560, kVarbit = 1562, kNumeric = 1700
};
// PostgreSQL adds this to the length in a type modifier: varchar(20) is reported as 24, and
// record() takes the 4 off again.
constexpr int kVarHeader = 4;
// What a value costs beyond its bytes where a whole result keeps it (its
// offset), counted against the result bound in both modes alike.
constexpr qint64 kValueOverhead = 8;

// A row's bytes as counted against the bound.
qint64 RowBytes(const PGresult* result, int row)
{
    // A NULL has length 0 but still costs its offset: a row of one 5-byte text and one NULL counts
    // as 5 + 8 + 0 + 8 = 21.
    qint64 bytes = 0;
    for (int i = 0, fields = PQnfields(result); i < fields; ++i)
        bytes += PQgetlength(result, row, i) + kValueOverhead;
    return bytes;
}

// Used both for the types record() announces and for the conversion data() picks, so a type added
// here needs a matching case in data(). A type not listed comes as text.
QMetaType::Type TypeOf(Oid type)
{
    switch (type) {
    case kBool: return QMetaType::Bool;
    case kInt8: return QMetaType::LongLong;
    case kInt2: case kInt4: case kOid: case kRegproc: case kXid: case kCid: return QMetaType::Int;
    case kNumeric: case kFloat4: case kFloat8: return QMetaType::Double;
    case kAbstime: case kReltime: case kDate: return QMetaType::QDate;
    case kTime: case kTimeTz: return QMetaType::QTime;
    case kTimestamp: case kTimestampTz: return QMetaType::QDateTime;
    case kBytea: return QMetaType::QByteArray;
    default: return QMetaType::QString;
    }
}

QString ErrorText(PGconn* conn, PGresult* result = nullptr)
{
    // The result's own message comes first, as the connection's may belong to a later call. A null
    // result, or one without a message, falls back to the connection. The text is copied, so the
    // result may be cleared afterwards.
    const char* text = result ? PQresultErrorMessage(result) : nullptr;
    if (!text || !*text)
        text = conn ? PQerrorMessage(conn) : "no connection";
    return QString::fromUtf8(text).trimmed();
}

// A value as the text PostgreSQL reads for an untyped parameter.
QByteArray ParameterText(const QVariant& v, bool* binary)
{
    *binary = false;
    // run() names no parameter types, so the server infers each from where the value stands, and
    // the text must be in a form that type's input accepts.
    switch (v.typeId()) {
    case QMetaType::Bool: return v.toBool() ? "t" : "f";
    // Bytes go in binary format, which needs no escaping and lets zero bytes through; a text
    // parameter would end at the first of them.
    case QMetaType::QByteArray: *binary = true; return v.toByteArray();
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        if (std::isnan(d))
            return "NaN";
        if (std::isinf(d))
            return d > 0 ? "Infinity" : "-Infinity";
        // 17 significant digits are enough for any double to be read back as the same value; 0.1
        // goes as 0.10000000000000001.
        return QByteArray::number(d, 'g', 17);
    }
    case QMetaType::QDate: return v.toDate().toString(Qt::ISODate).toLatin1();
    case QMetaType::QTime: return v.toTime().toString(Qt::ISODateWithMs).toLatin1();
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        // A UTC or offset time keeps its offset; a local one goes as written.
        return (dt.timeSpec() == Qt::LocalTime ? dt.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"))
                                               : dt.toString(Qt::ISODateWithMs))
            .toLatin1();
    }
    default: return v.toString().toUtf8();
    }
}

class PgExtendedDriver;

// One statement's outcome and its cursor. Which members are in use depends on how run() read it:
// streaming_ means result_ holds just the current row, ownRows_ means the rows are in values_ and
// offsets_, and neither means result_ holds them all.
class PgExtendedResult final : public QSqlResult {
public:
    explicit PgExtendedResult(const PgExtendedDriver* driver);
    ~PgExtendedResult() override { clearResult(); }

protected:
    QVariant data(int field) override;
    bool isNull(int field) override;
    bool reset(const QString& query) override;
    bool fetch(int row) override;
    bool fetchFirst() override { return fetch(0); }
    // A stream has no known last row. With an empty whole result this asks for row -1, which
    // fetch() refuses.
    bool fetchLast() override { return !streaming_ && fetch(rows_ - 1); }
    int size() override { return isSelect() && !streaming_ ? rows_ : -1; }
    int numRowsAffected() override;
    QSqlRecord record() const override;
    bool prepare(const QString& query) override;
    bool exec() override;
    QVariant handle() const override { return QVariant::fromValue(static_cast<void*>(result_)); }
    void detachFromResultSet() override { clearResult(); }

private:
    bool run(const QString& text, const QVariantList& values);
    bool readWhole(PGconn* conn);
    bool fetchStreamed(int row);
    PGconn* connection() const;
    qint64 resultLimit() const;
    bool stopped() const;
    // Adds a single-row result's bytes to the count; false once past the bound.
    bool countRow(const PGresult* row);
    // Marks the connection after a very large row (shedLargeBuffers).
    void noteSize(qint64 rowBytes) const;
    // Cancels the statement past the bound and fails it.
    void refuseTooLarge(PGconn* conn);
    void clearResult();
    // The text of the current row's value, null for NULL.
    const char* value(int field) const;

    // Streamed: the current row; whole: the final result, which describes
    // the fields and holds no row (the rows are kept below).
    PGresult* result_ = nullptr;
    // Stays -1 from the start of a stream, as the count is unknown; even after the stream has
    // ended, fetch() then refuses every row.
    int rows_ = 0;
    // While this is set the connection is still busy with the statement, and clearResult() has to
    // read the rest.
    bool streaming_ = false;  // forward-only: rows arrive one at a time
    qint64 bytes_ = 0;        // of the rows read so far
    // A whole result's values, each followed by a NUL, and each value's
    // offset by row and field (-1 for NULL).
    QByteArray values_;
    // Row after row in one run: the entry for a value is at row * fields_ + field.
    std::vector<qint64> offsets_;
    int fields_ = 0;
    bool ownRows_ = false;  // the rows above, not result_'s
    QString prepared_;
};

// Owns the connection and what is needed to make it again. Results reach it through a const
// pointer, so what they change in it is mutable.
class PgExtendedDriver final : public QSqlDriver {
public:
    PgExtendedDriver() = default;
    ~PgExtendedDriver() override { close(); }

    bool hasFeature(DriverFeature f) const override
    {
        // Named placeholders are left out, so Qt rewrites them to '?' before prepare() gets the
        // text, and only that form needs numbering.
        switch (f) {
        case Transactions: case QuerySize: case BLOB: case Unicode: case PreparedQueries:
        case PositionalPlaceholders: case LowPrecisionNumbers:
            return true;
        default:
            return false;
        }
    }

    bool open(const QString& db, const QString& user, const QString& password, const QString& host, int port,
              const QString& options) override
    {
        // Opening again starts from nothing: the old connection, its parameters and the cached
        // table names all go.
        close();
        std::vector<QByteArray> keys;
        std::vector<QByteArray> values;
        const auto add = [&](const char* key, const QString& value) {
            // An empty value is left out altogether, so libpq applies its own default, such as an
            // environment variable.
            if (!value.isEmpty()) {
                keys.emplace_back(key);
                values.push_back(value.toUtf8());
            }
        };
        add("dbname", db);
        add("user", user);
        add("password", password);
        add("host", host);
        if (port > 0)
            add("port", QString::number(port));
        // Options come as "key=value;key=value" (Qt's connect options).
        for (const QString& option : options.split(u';', Qt::SkipEmptyParts)) {
            // Split at the first '=' only, so a value may hold more of them: "options=-c a=b"
            // gives the key "options" and the value "-c a=b". An item without a key or without '='
            // is passed over.
            const qsizetype eq = option.indexOf(u'=');
            if (eq > 0)
                add(option.left(eq).trimmed().toUtf8().constData(), option.mid(eq + 1).trimmed());
        }
        // Added last because libpq keeps the last of repeated keywords, so a connect option cannot
        // change the encoding. The text conversions in this driver count on UTF-8.
        keys.emplace_back("client_encoding");
        values.emplace_back("UTF8");
        // Kept while the connection is open, password included, since shedLargeBuffers() connects
        // again with the same parameters.
        connectKeys_ = std::move(keys);
        connectValues_ = std::move(values);
        conn_ = connect();
        if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
            // A failed attempt normally still gives a connection object, which holds the reason.
            // The text must be read before close() frees it.
            setLastError(QSqlError(QStringLiteral("Unable to connect"), ErrorText(conn_), QSqlError::ConnectionError));
            close();
            setOpenError(true);
            return false;
        }
        setOpen(true);
        setOpenError(false);
        return true;
    }

    void close() override
    {
        if (conn_) {
            PQfinish(conn_);
            conn_ = nullptr;
        }
        connectKeys_.clear();
        connectValues_.clear();
        // The mark and the cached names belong to the connection just ended; the next may be to
        // another database, where the same identifier is another table.
        bloated = false;
        tableNames_.clear();
        if (isOpen())
            setOpen(false);
    }

    QSqlResult* createResult() const override { return new PgExtendedResult(this); }

    bool beginTransaction() override { return command("BEGIN", QSqlError::TransactionError); }
    bool commitTransaction() override { return command("COMMIT", QSqlError::TransactionError); }
    bool rollbackTransaction() override { return command("ROLLBACK", QSqlError::TransactionError); }

    QString escapeIdentifier(const QString& identifier, IdentifierType) const override
    {
        // A name already in quotes is returned as it is, so quoting twice does no harm. Otherwise
        // inner quotes are doubled: my"table becomes "my""table".
        if (identifier.startsWith(u'"') && identifier.endsWith(u'"') && identifier.size() > 1)
            return identifier;
        QString quoted = identifier;
        quoted.replace(u'"', QStringLiteral("\"\""));
        return u'"' + quoted + u'"';
    }

    QStringList tables(QSql::TableType type) const override
    {
        // Each kind adds its own trailing comma and the last one is chopped before use, so tables
        // alone give 'r','p'. Asking for neither tables nor views gives an empty list without a
        // query, as IN () would be a syntax error.
        QString kinds;
        if (type & QSql::Tables)
            kinds += QStringLiteral("'r','p',");
        if (type & QSql::Views)
            kinds += QStringLiteral("'v','m',");
        QStringList out;
        if (kinds.isEmpty() || !isOpen())
            return out;
        kinds.chop(1);
        // The query takes ownership of the result made for it. The same holds in record() below.
        QSqlQuery q(createResult());
        q.exec(QStringLiteral("SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                              "WHERE n.nspname = current_schema() AND c.relkind IN (%1) ORDER BY 1")
                   .arg(kinds));
        while (q.next())
            out << q.value(0).toString();
        return out;
    }

    QSqlRecord record(const QString& table) const override
    {
        QSqlRecord rec;
        if (!isOpen())
            return rec;
        QSqlQuery q(createResult());
        // WHERE false makes the server describe the columns without sending a row. If the
        // statement fails, the caller gets an empty record.
        q.prepare(QStringLiteral("SELECT * FROM %1 WHERE false").arg(escapeIdentifier(table, TableName)));
        if (q.exec())
            rec = q.record();
        return rec;
    }

    QVariant handle() const override { return QVariant::fromValue(static_cast<void*>(conn_)); }

    PGconn* connection() const { return conn_; }
    // In bytes as RowBytes() counts them; 0 means no bound. It applies to the results of this
    // connection from their next count on.
    qint64 resultLimit = 0;  // SetResultLimit
    // Not owned: it must outlive its use here or be replaced through SetStopFlag() first. Null
    // means nothing can stop a statement before it starts.
    const std::atomic<bool>* stopFlag = nullptr;  // SetStopFlag
    // A row this large grew libpq's input buffer, which it never shrinks.
    static constexpr qint64 kLargeRow = 8 * 1024 * 1024;
    // Set by noteSize() through the results' const pointer, cleared when a reconnect is tried or
    // the connection closes.
    mutable bool bloated = false;  // set by its results

    // The table a result column comes from, by its type identifier; asked once.
    QString tableName(Oid table) const
    {
        // A column computed by an expression comes from no table and has no identifier to look up.
        if (table == InvalidOid)
            return {};
        const auto it = tableNames_.constFind(table);
        if (it != tableNames_.constEnd())
            return *it;
        const QByteArray id = QByteArray::number(table);
        const char* values[] = {id.constData()};
        // This runs a statement on the same connection and would end one being streamed, which is
        // why record() does not call it then.
        PGresult* r = PQexecParams(conn_, "SELECT relname FROM pg_class WHERE oid = $1::oid", 1, nullptr, values,
                                   nullptr, nullptr, 0);
        QString name;
        if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1)
            name = QString::fromUtf8(PQgetvalue(r, 0, 0));
        PQclear(r);
        // A failed look-up is kept too, as an empty name, so a column's table is not asked for
        // again until close().
        tableNames_.insert(table, name);
        return name;
    }

private:
    PGconn* connect() const
    {
        // These arrays only point into the kept byte arrays, which must not change during the
        // call. libpq finds the end of each list by its null entry.
        std::vector<const char*> k;
        std::vector<const char*> v;
        for (size_t i = 0; i < connectKeys_.size(); ++i) {
            k.push_back(connectKeys_[i].constData());
            v.push_back(connectValues_[i].constData());
        }
        k.push_back(nullptr);
        v.push_back(nullptr);
        // The final 0 makes libpq take dbname literally, and not as a whole connection string.
        PGconn* conn = PQconnectdbParams(k.data(), v.data(), 0);
        if (conn && PQstatus(conn) == CONNECTION_OK) {
            // The forms QPSQL sets, so that both drivers read values alike.
            for (const char* setting : {"SET DATESTYLE TO 'ISO'", "SET TIME ZONE 'UTC'"}) {
                PGresult* r = PQexec(conn, setting);
                PQclear(r);
            }
        }
        return conn;
    }

    // After a very large row the connection is made again once its
    // transaction ended, so the memory libpq took for that row goes back.
    void shedLargeBuffers()
    {
        // Idle means no statement is running and no transaction is open, so neither a stream nor
        // uncommitted work is lost. After BEGIN the state is not idle, so in practice COMMIT or
        // ROLLBACK gets past this. Other session state, such as temporary tables, ends with the
        // old connection.
        if (!bloated || !conn_ || PQtransactionStatus(conn_) != PQTRANS_IDLE)
            return;
        // Cleared before the attempt, so a failed reconnect is not tried again until another very
        // large row comes.
        bloated = false;
        PGconn* fresh = connect();
        if (!fresh || PQstatus(fresh) != CONNECTION_OK) {
            PQfinish(fresh);  // the old one goes on serving
            return;
        }
        // The old connection goes only once the new one works. Whole results already read stay
        // usable, since a PGresult does not depend on its connection.
        PQfinish(conn_);
        conn_ = fresh;
    }

    bool command(const char* text, QSqlError::ErrorType kind)
    {
        if (!conn_)
            return false;
        PGresult* r = PQexecParams(conn_, text, 0, nullptr, nullptr, nullptr, nullptr, 0);
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        // The message is copied out of the result here, before PQclear() frees it.
        if (!ok)
            setLastError(QSqlError(QStringLiteral("Transaction failed"), ErrorText(conn_, r), kind));
        PQclear(r);
        shedLargeBuffers();
        return ok;
    }

    PGconn* conn_ = nullptr;
    std::vector<QByteArray> connectKeys_;
    std::vector<QByteArray> connectValues_;
    mutable QHash<Oid, QString> tableNames_;
};

PgExtendedResult::PgExtendedResult(const PgExtendedDriver* driver) : QSqlResult(driver) {}

// Asked for at each use and never kept, because shedLargeBuffers() may put another connection in
// its place between two statements.
PGconn* PgExtendedResult::connection() const
{
    const auto* drv = static_cast<const PgExtendedDriver*>(driver());
    return drv ? drv->connection() : nullptr;
}

// An atomic load, so the flag can be raised from another thread. run() looks at it once, before
// sending; it does not end a statement already running.
bool PgExtendedResult::stopped() const
{
    const auto* drv = static_cast<const PgExtendedDriver*>(driver());
    return drv && drv->stopFlag && drv->stopFlag->load();
}

qint64 PgExtendedResult::resultLimit() const
{
    const auto* drv = static_cast<const PgExtendedDriver*>(driver());
    return drv ? drv->resultLimit : 0;
}

void PgExtendedResult::noteSize(qint64 rowBytes) const
{
    // Only a single row above 8 MiB counts, however large the result is in total. The cast needs a
    // driver, which callers have, as they got rows from its connection.
    if (rowBytes > PgExtendedDriver::kLargeRow)
        static_cast<const PgExtendedDriver*>(driver())->bloated = true;
}

// The row that crosses the bound is counted and then refused: with a limit of 100, rows of 60 and
// 60 bytes give 60, which passes, and 120, which does not. A sum equal to the limit still passes.
bool PgExtendedResult::countRow(const PGresult* row)
{
    const qint64 rowBytes = RowBytes(row, 0);
    bytes_ += rowBytes;
    noteSize(rowBytes);
    const qint64 limit = resultLimit();
    return limit <= 0 || bytes_ <= limit;
}

void PgExtendedResult::refuseTooLarge(PGconn* conn)
{
    // Reading on to the end would take what the bound keeps out: the server
    // stops the statement, and what it sent meanwhile is read past.
    if (PGcancel* cancel = PQgetCancel(conn)) {
        char error[256];
        // The answer is not needed: if the cancel fails or comes too late, the loop below still
        // empties the connection, just with more to read.
        PQcancel(cancel, error, sizeof error);
        PQfreeCancel(cancel);
    }
    while (PGresult* r = PQgetResult(conn))
        PQclear(r);
    // The connection is already drained, so clearResult() need not do it. The error is set last
    // and is what the caller of run() or fetch() finds.
    streaming_ = false;
    clearResult();
    setLastError(QSqlError(ResultLimitText(resultLimit()), {}, QSqlError::StatementError));
}

// Works in any state, also with no result or after the driver has closed. run() starts with it, so
// nothing of the former statement shows through, and the destructor ends with it. For an
// unfinished stream it can take as long as the remaining rows need to arrive.
void PgExtendedResult::clearResult()
{
    if (result_)
        PQclear(result_);
    result_ = nullptr;
    rows_ = 0;
    bytes_ = 0;
    values_ = QByteArray();
    offsets_ = {};
    fields_ = 0;
    ownRows_ = false;
    if (streaming_) {
        // The rest of a streamed result must be read before the next command.
        if (PGconn* conn = connection())
            while (PGresult* r = PQgetResult(conn))
                PQclear(r);
        streaming_ = false;
    }
}

// Starts one statement and returns true once it has succeeded or, for a stream, once its first row
// is in. On false the last error is set and no result is kept. Results are asked for in text
// format, which data() parses.
bool PgExtendedResult::run(const QString& text, const QVariantList& values)
{
    clearResult();
    setActive(false);
    setAt(QSql::BeforeFirstRow);
    setSelect(false);
    PGconn* conn = connection();
    if (!conn) {
        setLastError(QSqlError(QStringLiteral("Driver not open"), {}, QSqlError::ConnectionError));
        return false;
    }
    if (stopped()) {
        // A cancel only stops a statement the server is running: one asked
        // for before this statement began must keep it from starting.
        setLastError(QSqlError(QStringLiteral("The statement was stopped before it began"), {},
                               QSqlError::StatementError));
        return false;
    }
    // texts owns the bytes and pointers refers into them. Both get their full size up front and
    // live until the statement is sent, so no pointer goes stale.
    std::vector<QByteArray> texts(values.size());
    std::vector<const char*> pointers(values.size(), nullptr);
    std::vector<int> lengths(values.size(), 0);
    std::vector<int> formats(values.size(), 0);
    for (qsizetype i = 0; i < values.size(); ++i) {
        const QVariant& v = values[i];
        // The pointer stays null, which is how libpq is told of an SQL NULL. An empty string that
        // is not null has a pointer and length 0.
        if (v.isNull())
            continue;
        bool binary = false;
        texts[i] = ParameterText(v, &binary);
        pointers[i] = texts[i].constData();
        // libpq uses the length for binary values only; a text value ends at its NUL.
        lengths[i] = int(texts[i].size());
        formats[i] = binary ? 1 : 0;
    }
    const QByteArray utf8 = text.toUtf8();
    const char* const* params = values.isEmpty() ? nullptr : pointers.data();
    const int* paramLengths = values.isEmpty() ? nullptr : lengths.data();
    const int* paramFormats = values.isEmpty() ? nullptr : formats.data();
    // Another result may still be streaming on this connection: end it.
    while (PGresult* pending = PQgetResult(conn))
        PQclear(pending);
    // Three ways follow: whole and unbounded in one call, whole under a bound through readWhole(),
    // or forward-only, where the first row is read here and fetchStreamed() reads the others.
    if (!isForwardOnly() && resultLimit() <= 0) {
        // Unbounded, a whole result comes in one piece: several times faster
        // than a PGresult per row.
        result_ = PQexecParams(conn, utf8.constData(), int(values.size()), nullptr, params, paramLengths,
                               paramFormats, 0);
        // Rows are measured even without a bound, as one very large row is enough to call for a
        // reconnect. After a failure there are no rows and the loop does nothing.
        for (int row = 0, rows = PQntuples(result_); row < rows; ++row)
            noteSize(RowBytes(result_, row));
    } else {
        if (!PQsendQueryParams(conn, utf8.constData(), int(values.size()), nullptr, params, paramLengths,
                               paramFormats, 0)) {
            setLastError(QSqlError(QStringLiteral("Unable to run the statement"), ErrorText(conn),
                                   QSqlError::StatementError));
            return false;
        }
        // Rows one at a time as they arrive, so that a bound on the result's
        // bytes holds before the rows are all in memory.
        PQsetSingleRowMode(conn);
        // From here on an early way out must drain the connection, and this flag makes
        // clearResult() do so.
        streaming_ = true;
        if (!isForwardOnly()) {
            if (!readWhole(conn))
                return false;
        } else {
            // A reader streams the rows on, and a failure part way ends them
            // there, as QPSQL does.
            result_ = PQgetResult(conn);
            // With the first row read here, a statement that fails at once fails in exec() and not
            // at the first next(). The row waits in result_ until fetchStreamed() is asked for row
            // 0.
            if (PQresultStatus(result_) == PGRES_SINGLE_TUPLE) {
                if (!countRow(result_)) {
                    refuseTooLarge(conn);
                    return false;
                }
                rows_ = -1;
                setSelect(true);
                setActive(true);
                return true;
            }
        }
    }
    // libpq reports a null result as a fatal error, so a lost connection needs no test of its own
    // and ends at the error below.
    const ExecStatusType status = PQresultStatus(result_);
    if (streaming_) {
        // No row came: finish the command now, keeping its last result.
        while (PGresult* more = PQgetResult(conn))
            PQclear(more);
        streaming_ = false;
    }
    if (status == PGRES_TUPLES_OK) {
        // Read a row at a time, rows_ counts what readWhole kept (the final
        // result itself holds none).
        if (!ownRows_)
            rows_ = PQntuples(result_);
        setSelect(true);
        setActive(true);
        return true;
    }
    // isSelect() stays false for these, so fetch() gives nothing and size() is -1; result_ is kept
    // for numRowsAffected().
    if (status == PGRES_COMMAND_OK || status == PGRES_EMPTY_QUERY) {
        setActive(true);
        return true;
    }
    // Text and SQLSTATE are both read from result_, so this must come before clearResult().
    setLastError(QSqlError(QStringLiteral("Unable to run the statement"), ErrorText(conn, result_),
                           QSqlError::StatementError,
                           QString::fromLatin1(PQresultErrorField(result_, PG_DIAG_SQLSTATE))));
    clearResult();
    return false;
}

bool PgExtendedResult::readWhole(PGconn* conn)
{
    // The rows are copied out as they come (a PGresult per row would cost
    // far more than the row), then the final result describes them. A
    // failure part way fails the whole statement, as a whole result does.
    ownRows_ = true;
    while (PGresult* r = PQgetResult(conn)) {
        // Anything but a single row is an outcome: normally one result after the last row, with no
        // rows but with the field descriptions, or an error.
        if (PQresultStatus(r) != PGRES_SINGLE_TUPLE) {
            const bool failed = result_ && PQresultStatus(result_) != PGRES_TUPLES_OK
                && PQresultStatus(result_) != PGRES_COMMAND_OK;
            if (failed) {
                PQclear(r);  // the first failure says why
            } else {
                if (result_)
                    PQclear(result_);
                result_ = r;
            }
            continue;
        }
        if (!countRow(r)) {
            // This row is not yet in result_, so refuseTooLarge() would not free it.
            PQclear(r);
            refuseTooLarge(conn);
            return false;
        }
        fields_ = PQnfields(r);
        for (int i = 0; i < fields_; ++i) {
            if (PQgetisnull(r, 0, i)) {
                offsets_.push_back(-1);
                continue;
            }
            // Rows (1, 'ab') and (NULL, 'c') give the offsets 0, 2, -1, 5 and seven bytes of
            // values. Offsets are kept, not pointers, because the buffer moves as it grows.
            offsets_.push_back(values_.size());
            values_.append(PQgetvalue(r, 0, i), PQgetlength(r, 0, i));
            values_.append('\0');
        }
        ++rows_;
        PQclear(r);
    }
    streaming_ = false;
    // The connection ended the statement without giving even a final result, so only the
    // connection can say why.
    if (!result_) {
        setLastError(QSqlError(QStringLiteral("Unable to run the statement"), ErrorText(conn),
                               QSqlError::StatementError));
        clearResult();
        return false;
    }
    return true;
}

bool PgExtendedResult::reset(const QString& query)
{
    // A text with '?' but no values: the marks are text, as QPSQL reads them.
    return run(query, {});
}

// Nothing is sent to the server yet, so this cannot fail; an error in the text shows at exec().
// The numbered text is kept, so exec() can run it again with other values.
bool PgExtendedResult::prepare(const QString& query)
{
    prepared_ = NumberPlaceholders(query);
    setQuery(query);
    return true;
}

// Marks are numbered from left to right, so bound value i goes to $i+1. If the counts differ, the
// server refuses the statement.
bool PgExtendedResult::exec()
{
    return run(prepared_, boundValues());
}

bool PgExtendedResult::fetch(int row)
{
    if (streaming_)
        return fetchStreamed(row);
    // A whole result can be read in any order: moving only sets the position, and value() finds
    // the row from it.
    if (!isActive() || !isSelect() || row < 0 || row >= rows_)
        return false;
    setAt(row);
    return true;
}

// Each step frees the row before it. False means either the end or a failure, which only the last
// error tells apart; the rows handed out before a failure stay handed out.
bool PgExtendedResult::fetchStreamed(int row)
{
    // Forward only: the row the first result holds, then one more each time.
    if (row == 0 && at() == QSql::BeforeFirstRow) {
        setAt(0);
        return true;
    }
    // The next row is the only one to be had; the same row again, an earlier one or a jump ahead
    // is refused without touching the stream.
    if (row != at() + 1)
        return false;
    PGconn* conn = connection();
    PQclear(result_);
    result_ = PQgetResult(conn);
    const ExecStatusType status = PQresultStatus(result_);
    if (status == PGRES_SINGLE_TUPLE) {
        if (!countRow(result_)) {
            // Freed and set to null first, so that clearResult() does not free it again.
            PQclear(result_);
            result_ = nullptr;
            refuseTooLarge(conn);
            return false;
        }
        setAt(row);
        return true;
    }
    // A normal end comes as a result with this status and no rows. A null result counts as a fatal
    // error and is reported too.
    if (status != PGRES_TUPLES_OK)
        setLastError(QSqlError(QStringLiteral("Unable to fetch row"), ErrorText(conn, result_),
                               QSqlError::StatementError,
                               QString::fromLatin1(PQresultErrorField(result_, PG_DIAG_SQLSTATE))));
    // The end of the rows (or a failure part way): the command is over.
    PQclear(result_);
    result_ = nullptr;
    while (PGresult* more = PQgetResult(conn))
        PQclear(more);
    streaming_ = false;
    return false;
}

// Callers check result_, the position and the field first. The pointer stays good only until the
// next fetch or statement, so data() copies what it needs.
const char* PgExtendedResult::value(int field) const
{
    if (!ownRows_) {
        // A streamed result holds one row, so its index is 0 whatever the position is.
        const int row = streaming_ ? 0 : at();
        return PQgetisnull(result_, row, field) ? nullptr : PQgetvalue(result_, row, field);
    }
    // With two fields, row 1 and field 1 give 1 * 2 + 1 = 3. The local name hides the at() method,
    // hence this->at().
    const size_t at = size_t(this->at()) * size_t(fields_) + size_t(field);
    if (field >= fields_ || at >= offsets_.size() || offsets_[at] < 0)
        return nullptr;
    return values_.constData() + offsets_[at];
}

bool PgExtendedResult::isNull(int field)
{
    // A position or field outside the result counts as null, so callers need no range check of
    // their own.
    return !result_ || at() < 0 || field < 0 || field >= PQnfields(result_) || !value(field);
}

int PgExtendedResult::numRowsAffected()
{
    if (!result_)
        return -1;
    // libpq gives this as text: "3" after an UPDATE of three rows, and an empty text for commands
    // such as CREATE TABLE, which becomes -1.
    const char* n = PQcmdTuples(result_);
    return (n && *n) ? QByteArray(n).toInt() : -1;
}

QVariant PgExtendedResult::data(int field)
{
    if (!result_ || at() < 0 || field < 0 || field >= PQnfields(result_))
        return {};
    const Oid type = PQftype(result_, field);
    const QMetaType::Type metaType = TypeOf(type);
    const char* val = value(field);
    // NULL keeps the column's type in a null QVariant, unlike the invalid one returned above for a
    // bad position or field.
    if (!val)
        return QVariant(QMetaType(metaType));
    switch (metaType) {
    case QMetaType::Bool: return QVariant(bool(val[0] == 't'));
    case QMetaType::QString: return QString::fromUtf8(val);
    case QMetaType::LongLong:
        // The sign decides the variant's type: "-5" gives a qlonglong and "5" a qulonglong.
        if (val[0] == '-')
            return QByteArray(val).toLongLong();
        return QByteArray(val).toULongLong();
    case QMetaType::Int: return atoi(val);
    case QMetaType::Double: {
        // High precision hands a numeric over as text, since a double could not hold all its
        // digits. Float columns do not depend on the policy.
        if (type == kNumeric && numericalPrecisionPolicy() == QSql::HighPrecision)
            return QString::fromLatin1(val);
        bool ok = false;
        double d = QByteArray(val).toDouble(&ok);
        // PostgreSQL's words for the special values are matched here without regard to case; other
        // text that is no number gives an invalid QVariant.
        if (!ok) {
            if (qstricmp(val, "NaN") == 0)
                d = qQNaN();
            else if (qstricmp(val, "Infinity") == 0)
                d = qInf();
            else if (qstricmp(val, "-Infinity") == 0)
                d = -qInf();
            else
                return {};
        }
        if (type == kNumeric) {
            // The cast cuts the fraction off toward zero, so 12.7 becomes 12.
            if (numericalPrecisionPolicy() == QSql::LowPrecisionInt64)
                return QVariant(qlonglong(d));
            if (numericalPrecisionPolicy() == QSql::LowPrecisionInt32)
                return QVariant(int(d));
        }
        return d;
    }
    case QMetaType::QDate: return QDate::fromString(QString::fromLatin1(val), Qt::ISODate);
    case QMetaType::QTime: return QTime::fromString(QString::fromLatin1(val), Qt::ISODate);
    case QMetaType::QDateTime: {
        // The session runs in UTC: a time without an offset is a UTC time.
        QString text = QString::fromLatin1(val);
        // Skips the ten characters of the date and the space after it, so that the date's own
        // dashes are not taken for a negative offset.
        const QString clock = text.mid(11);
        if (!clock.contains(u'+') && !clock.contains(u'-') && !clock.endsWith(u'Z'))
            text += u'Z';
        return QDateTime::fromString(text, Qt::ISODate).toLocalTime();
    }
    case QMetaType::QByteArray: {
        size_t length = 0;
        // The text form is decoded into memory from libpq, so \x4142 becomes the two bytes AB. The
        // copy must be made before PQfreemem(), and the length is needed as the bytes may contain
        // zeros.
        unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(val), &length);
        QByteArray out(reinterpret_cast<const char*>(bytes), qsizetype(length));
        PQfreemem(bytes);
        return out;
    }
    default: return QString::fromUtf8(val);
    }
}

QSqlRecord PgExtendedResult::record() const
{
    QSqlRecord rec;
    // The fields are described by result_ alone, so this also works when there are no rows, as the
    // driver's record() needs.
    if (!isActive() || !isSelect() || !result_)
        return rec;
    const auto* drv = static_cast<const PgExtendedDriver*>(driver());
    const int count = PQnfields(result_);
    for (int i = 0; i < count; ++i) {
        // A streamed result holds the connection: no look-up of table names.
        QSqlField f(QString::fromUtf8(PQfname(result_, i)), QMetaType(TypeOf(PQftype(result_, i))),
                    drv && !streaming_ ? drv->tableName(PQftable(result_, i)) : QString());
        const int type = int(PQftype(result_, i));
        int length = PQfsize(result_, i);
        int precision = PQfmod(result_, i);
        // Turns the type modifier into a length and precision; -1 stands for not given.
        switch (type) {
        case kTimestamp:
        // Three decimals are the milliseconds a QDateTime holds.
        case kTimestampTz: precision = 3; break;
        case kNumeric:
            if (precision != -1) {
                // The modifier packs both numbers and adds 4: numeric(10,2) gives 10 * 65536 + 2 +
                // 4 = 655366. The high half is 10, and after taking 4 off, the low half is 2.
                length = precision >> 16;
                precision = (precision - kVarHeader) & 0xffff;
            }
            break;
        case kBit:
        case kVarbit:
            // Bit types carry their length without the added 4, so bit(8) gives 8 as it is.
            length = precision;
            precision = -1;
            break;
        default:
            // For types of variable size: varchar(20) has the modifier 24, so the length is 20.
            // Without a modifier both stay -1.
            if (length == -1 && precision >= kVarHeader) {
                length = precision - kVarHeader;
                precision = -1;
            }
        }
        f.setLength(length);
        f.setPrecision(precision);
        f.setSqlType(type);
        rec.append(f);
    }
    return rec;
}

// Scans a PostgreSQL text the way its lexer reads literals, quoted names and
// comments, calling visit for every character outside them.
template <class Visit>
void ForEachPlainChar(const QString& s, Visit&& visit)
{
    const qsizetype n = s.size();
    qsizetype i = 0;
    // Characters from 0x80 up count as letters, as they do in PostgreSQL's unquoted names.
    const auto isIdent = [](QChar c) { return c.isLetterOrNumber() || c == u'_' || c.unicode() >= 0x80; };
    while (i < n) {
        const QChar c = s[i];
        if (c == u'\'' ) {
            // E'..' strings take backslash escapes.
            const bool escapes = i > 0 && (s[i - 1] == u'E' || s[i - 1] == u'e')
                && (i == 1 || !isIdent(s[i - 2]));
            ++i;
            while (i < n) {
                if (escapes && s[i] == u'\\') { i += 2; continue; }
                if (s[i] == u'\'') {
                    // A doubled quote is a quote inside the literal and does not end it. If the
                    // closing one is missing, i runs to the end and the scan stops.
                    if (i + 1 < n && s[i + 1] == u'\'') { i += 2; continue; }
                    break;
                }
                ++i;
            }
            ++i;
        } else if (c == u'"') {
            ++i;
            while (i < n && !(s[i] == u'"' && !(i + 1 < n && s[i + 1] == u'"')))
                i += (s[i] == u'"') ? 2 : 1;
            ++i;
        } else if (c == u'-' && i + 1 < n && s[i + 1] == u'-') {
            while (i < n && s[i] != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < n && s[i + 1] == u'*') {
            int depth = 1;
            i += 2;
            while (i < n && depth > 0) {
                if (s[i] == u'/' && i + 1 < n && s[i + 1] == u'*') { ++depth; i += 2; }
                else if (s[i] == u'*' && i + 1 < n && s[i + 1] == u'/') { --depth; i += 2; }
                else ++i;
            }
        } else if (c == u'$' && (i == 0 || !isIdent(s[i - 1]))) {
            // Looks for a dollar-quote tag, which may be empty but cannot begin with a digit. So
            // $$ and $x$ open a literal that runs to the same tag, or to the end of the text if
            // there is none, while the $ of $1 is visited as a plain character.
            qsizetype j = i + 1;
            while (j < n && isIdent(s[j]) && !(j == i + 1 && s[j].isDigit()))
                ++j;
            if (j < n && s[j] == u'$') {
                const QString tag = s.mid(i, j - i + 1);
                const qsizetype end = s.indexOf(tag, j + 1);
                i = end < 0 ? n : end + tag.size();
            } else {
                visit(i);
                ++i;
            }
        } else if (isIdent(c)) {
            // Words and numbers are passed over whole and not visited. Taking $ along keeps a name
            // such as a$b$ from looking like a dollar quote.
            while (i < n && (isIdent(s[i]) || s[i] == u'$'))
                ++i;
        } else {
            visit(i);
            ++i;
        }
    }
}

} // namespace

// Turns each plain '?' into $1, $2 and so on, and leaves those in literals, quoted names and
// comments alone. count, if given, receives how many were replaced.
QString NumberPlaceholders(const QString& statement, int* count)
{
    QString out;
    // Each mark grows by one character up to $9 and by two up to $99, so the spare 16 cover twelve
    // marks before the text must grow.
    out.reserve(statement.size() + 16);
    int number = 0;
    qsizetype copied = 0;
    ForEachPlainChar(statement, [&](qsizetype at) {
        if (statement[at] != u'?')
            return;
        // In "a=? b=?" the first mark at 2 adds "a=" and $1 and sets copied to 3; the one at 6
        // adds " b=" and $2. The text after the last mark is added below.
        out += QStringView(statement).mid(copied, at - copied);
        out += u'$' + QString::number(++number);
        copied = at + 1;
    });
    out += QStringView(statement).mid(copied);
    if (count)
        *count = number;
    return out;
}

// Returns the former bound, so a caller can put it back. A negative value means no bound, and a
// connection of another driver is left alone and gives 0.
qint64 SetResultLimit(const QSqlDatabase& db, qint64 bytes)
{
    auto* driver = dynamic_cast<PgExtendedDriver*>(db.driver());
    return driver ? std::exchange(driver->resultLimit, std::max<qint64>(0, bytes)) : 0;
}

// Returns the former flag for putting back, or null for another driver. The driver keeps only the
// pointer; passing null takes the flag off.
const std::atomic<bool>* SetStopFlag(const QSqlDatabase& db, const std::atomic<bool>* flag)
{
    auto* driver = dynamic_cast<PgExtendedDriver*>(db.driver());
    return driver ? std::exchange(driver->stopFlag, flag) : nullptr;
}

QString ResultLimitText(qint64 bytes)
{
    constexpr qint64 kMiB = 1024 * 1024;
    // Whole mebibytes are shown as MB, so 8388608 gives "8 MB"; a bound such as 1500000 is given
    // exactly, in bytes.
    const QString size = bytes % kMiB == 0 ? QStringLiteral("%1 MB").arg(bytes / kMiB)
                                           : QStringLiteral("%1 bytes").arg(bytes);
    return QStringLiteral("The result is larger than the %1 the server sends for one query; "
                          "ask for fewer rows or columns.")
        .arg(size);
}

QString PgExtendedDriverName()
{
    return QStringLiteral("QPSQL_EXTENDED");
}

// May be called often and from several threads: the lock makes one caller register and the others
// wait until it is done. Qt takes ownership of the creator. It must have run before a connection
// is added under this driver name.
void RegisterPgExtendedDriver()
{
    static QMutex mutex;
    const QMutexLocker lock(&mutex);
    static bool registered = false;
    if (registered)
        return;
    QSqlDatabase::registerSqlDriver(PgExtendedDriverName(), new QSqlDriverCreator<PgExtendedDriver>);
    registered = true;
}

} // namespace prismara::sql
