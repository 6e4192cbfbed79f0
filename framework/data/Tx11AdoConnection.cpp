/*
 * Gives each thread that uses a connection object its own Qt SQL connection, opened at first need,
 * and runs queries, scripts, settings and catalogue lookups on it. A thread-local map leads from
 * the object's id to a slot with connection names, the last error and the settings dataset;
 * parameters and the dataset list are shared under a mutex. SQL methods get their connection from
 * database(), which prefers a client route, then the thread's current connection, then opens a new
 * one. Open() has to come first, and Close() outdates the connections of other threads by raising
 * a generation number.
 */
#include "framework/data/Tx11AdoConnection.h"
#include "framework/data/SqlErrorLog.h"
#include "framework/data/Tx11AdoDataSet.h"
#include "platform/sql/PgExtendedDriver.h"
#include "platform/sql/SqlLexer.h"

#include <QCoreApplication>
#include <QHash>
#include <QLocale>
#include <QMutex>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QThread>
#include <map>

namespace prismara {

using sql::SqlError;

namespace {

// Ids are not reused, so a slot left behind in another thread by a destroyed connection cannot be
// taken for that of a newer object.
std::atomic<quint64> nextConnectionId{1};
// Becomes part of the connection names, which must differ between threads because Qt SQL keeps
// them in one program-wide list.
std::atomic<quint64> nextThreadId{1};

} // namespace

namespace detail {
// What one thread holds for one Tx11AdoConnection. The generation fields record the value of
// generation_ when the connection was opened; a different value now means it is out of date.
struct ThreadSlot {
    QString name;
    QString clientName;   // the client login's connection, when opened
    QString clientLogin;
    int clientGeneration = -1;
    QString routedName;   // set while a ClientRoute lives
    int generation = -1;
    // Kept per thread, so an error in one session does not replace the message another is about to
    // read.
    QString lastError;
    std::unique_ptr<Tx11AdoDataSet> settings;
};
} // namespace detail

namespace {

// The Qt SQL connections of one thread, one per Tx11AdoConnection; removed
// when the thread ends.
struct ThreadConnections {
    using Entry = detail::ThreadSlot;
    const quint64 threadId = nextThreadId.fetch_add(1);
    std::map<quint64, Entry> entries;

    static void DropNamed(QString& name)
    {
        if (name.isEmpty())
            return;
        {
            // The inner block ends the life of db before removeDatabase() runs, since Qt requires
            // that no copy is left by then. Passing false avoids reopening a connection only to
            // close it.
            QSqlDatabase db = QSqlDatabase::database(name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        name.clear();
    }
    static void Drop(Entry& e)
    {
        // The settings dataset runs on the thread's connection, so it goes before that connection
        // does. The last error stays, and can still be read after Close().
        e.settings.reset();
        DropNamed(e.clientName);
        DropNamed(e.name);
    }
    ThreadConnections()
    {
        // A QThread's waiters wake before its thread_local objects go, so a
        // program could be leaving (and Qt SQL's list of connections with
        // it) while this thread still removes its own. They go as the
        // thread finishes instead, before anyone waiting on it wakes.
        const QCoreApplication* app = QCoreApplication::instance();
        QThread* thread = QThread::currentThread();
        // The direct connection makes dropAll() run on the finishing thread itself, the one that
        // opened these connections and may use them.
        if (app && thread && thread != app->thread())
            onFinished = QObject::connect(thread, &QThread::finished, thread, [this] { dropAll(); },
                                          Qt::DirectConnection);
    }
    void dropAll()
    {
        for (auto& [id, e] : entries)
            Drop(e);
        entries.clear();
    }
    ~ThreadConnections()
    {
        // A QThread object may run again on a new thread (pooled threads).
        QObject::disconnect(onFinished);
        // Covers threads without the hook, such as the main thread; after the finished signal the
        // map has normally been emptied already.
        dropAll();
    }
    QMetaObject::Connection onFinished;
};

ThreadConnections& ThisThread()
{
    // Built at a thread's first use, which is also when the finished hook is attached.
    thread_local ThreadConnections connections;
    return connections;
}

bool IsBlank(const QString& s) { return s.trimmed().isEmpty(); }

} // namespace

// The mutex guards params, settingsTable and dataSets; prepared is atomic and is read without it.
struct Tx11AdoConnection::Shared {
    mutable QMutex mutex;
    ConnectionParams params;
    QString settingsTable = QStringLiteral("Settings");
    QList<Tx11AdoDataSet*> dataSets;
    std::atomic<bool> prepared{false};
};

Tx11AdoConnection::Tx11AdoConnection()
    : id_(nextConnectionId.fetch_add(1)), shared_(std::make_unique<Shared>())
{
}

Tx11AdoConnection::Tx11AdoConnection(const QString& connectionText)
    : Tx11AdoConnection()
{
    setConnectionString(connectionText);
}

Tx11AdoConnection::~Tx11AdoConnection()
{
    connected_ = false;
    {
        // Datasets that outlive their connection can no longer reach it.
        const QMutexLocker lock(&shared_->mutex);
        for (Tx11AdoDataSet* d : shared_->dataSets)
            d->connection_ = nullptr;
        shared_->dataSets.clear();
    }
    // Only the calling thread's slot can be reached from here. Slots in other threads stay until
    // those threads end.
    auto& entries = ThisThread().entries;
    const auto it = entries.find(id_);
    if (it != entries.end()) {
        ThreadConnections::Drop(it->second);
        entries.erase(it);
    }
}

// Creates the slot at first use, so a thread without any error reads an empty LastError().
// References into a std::map stay valid while other entries are added or removed, so callers may
// hold the result across calls.
detail::ThreadSlot& Tx11AdoConnection::slot() const
{
    return ThisThread().entries[id_];
}

void Tx11AdoConnection::setConnectionString(const QString& text)
{
    // Closing first raises the generation, so connections opened with the old parameters are not
    // picked up again. The caller has to call Open() afterwards.
    Close();
    const QMutexLocker lock(&shared_->mutex);
    shared_->params = ParseConnectionText(text);
    if (shared_->params.driver.isEmpty())
        shared_->params.driver = QStringLiteral("QSQLITE");
    // The new text may name another database, which needs its own preparation.
    shared_->prepared = false;
}

// The text includes the password; for logs or display, pass connectionParams() to
// RedactedConnectionText instead.
QString Tx11AdoConnection::connectionString() const
{
    const QMutexLocker lock(&shared_->mutex);
    return BuildConnectionText(shared_->params);
}

ConnectionParams Tx11AdoConnection::connectionParams() const
{
    // Returns a copy, so the caller can use the parameters without holding the lock.
    const QMutexLocker lock(&shared_->mutex);
    return shared_->params;
}

QString Tx11AdoConnection::SettingsTableName() const
{
    const QMutexLocker lock(&shared_->mutex);
    return shared_->settingsTable;
}

void Tx11AdoConnection::setSettingsTableName(const QString& name)
{
    const QMutexLocker lock(&shared_->mutex);
    shared_->settingsTable = name;
}

const sql::SqlDialect& Tx11AdoConnection::dialect() const
{
    return sql::DialectForDriver(connectionParams().driver);
}

QSqlDatabase Tx11AdoConnection::database()
{
    if (!connected_)
        throw SqlError(QStringLiteral("The database connection is not open."));
    detail::ThreadSlot& s = slot();
    // A closed route is an error and does not fall back to the thread's own connection, which
    // would run the statement under a different login.
    if (!s.routedName.isEmpty()) {
        QSqlDatabase routed = QSqlDatabase::database(s.routedName, false);
        if (!routed.isOpen())
            throw SqlError(QStringLiteral("The client SQL connection is not open."));
        return routed;
    }
    // Read before connecting: if another thread calls Close() in the meantime, the slot carries
    // the older number and is replaced at the next call.
    const int generation = generation_.load();
    if (!s.name.isEmpty() && s.generation == generation) {
        QSqlDatabase db = QSqlDatabase::database(s.name, false);
        if (db.isOpen())
            return db;
    }
    // This also drops the client login's connection and the settings dataset, so pointers from
    // OpenSettings() end here.
    ThreadConnections::Drop(s);

    const ConnectionParams p = connectionParams();
    const QString name = QStringLiteral("prismara_%1_%2").arg(id_).arg(ThisThread().threadId);
    QSqlDatabase db = QSqlDatabase::addDatabase(p.driver, name);
    db.setDatabaseName(p.database);
    if (!p.host.isEmpty())
        db.setHostName(p.host);
    if (p.port > 0)
        db.setPort(p.port);
    if (!p.user.isEmpty())
        db.setUserName(p.user);
    if (!p.password.isEmpty())
        db.setPassword(p.password);
    QString options = p.options;
    // Makes SQLite wait up to 10 seconds (the value is in milliseconds) for a lock held by another
    // connection. Options that set their own timeout are kept; "A=1" becomes
    // "A=1;QSQLITE_BUSY_TIMEOUT=10000".
    if (p.driver == u"QSQLITE" && !options.contains(QStringLiteral("QSQLITE_BUSY_TIMEOUT")))
        options = (options.isEmpty() ? QString() : options + u';') + QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000");
    db.setConnectOptions(options);
    // Stored before open(), because Drop() finds the connection to remove by this name when
    // opening fails.
    s.name = name;
    s.generation = generation;
    if (!db.open()) {
        const QString message = db.lastError().text();
        // Lets go of the local copy, so that none is left when Drop() removes the connection.
        db = QSqlDatabase();
        ThreadConnections::Drop(s);
        throw SqlError(message);
    }
    if (p.driver == u"QSQLITE") {
        // Several session threads write the same file: readers must not
        // block the writer.
        QSqlQuery(db).exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    }
    // Done once for a connection text, not once per thread. Two threads can both arrive before the
    // flag is set, so prepareDatabase() must bear being run twice.
    if (!shared_->prepared) {
        dialect().prepareDatabase(db);
        shared_->prepared = true;
    }
    return db;
}

// Opens, beside the thread's own connection, a second one under a client's login. It is kept for
// later calls with the same login and generation; the password matters only when it is opened. To
// run statements on it, wrap the result in a ClientRoute.
QSqlDatabase Tx11AdoConnection::clientDatabase(const QString& login, const QString& password)
{
    if (!connected_)
        throw SqlError(QStringLiteral("The database connection is not open."));
    detail::ThreadSlot& s = slot();
    const int generation = generation_.load();
    if (!s.clientName.isEmpty() && s.clientGeneration == generation && s.clientLogin == login) {
        QSqlDatabase db = QSqlDatabase::database(s.clientName, false);
        if (db.isOpen())
            return db;
    }
    // A thread holds one client connection at a time, so asking for another login closes the
    // previous one; a route still pointing at it would make database() throw.
    ThreadConnections::DropNamed(s.clientName);
    sql::RegisterPgExtendedDriver();
    const ConnectionParams p = connectionParams();
    const QString name = QStringLiteral("prismara_client_%1_%2").arg(id_).arg(ThisThread().threadId);
    // Returns empty text on success, else the error. A failed attempt removes its connection,
    // which frees the name for the second try.
    const auto tryOpen = [&](const QString& host) {
        QSqlDatabase db = QSqlDatabase::addDatabase(sql::PgExtendedDriverName(), name);
        db.setDatabaseName(p.database);
        if (!host.isEmpty())
            db.setHostName(host);
        if (p.port > 0)
            db.setPort(p.port);
        db.setUserName(login);
        db.setPassword(password);
        db.setConnectOptions(QStringLiteral("connect_timeout=10"));
        if (db.open())
            return QString();
        const QString message = db.lastError().text();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        return message;
    };
    QString error = tryOpen(p.host);
    // An empty host or a folder means the local socket, where the server may insist on peer
    // authentication that a client login cannot meet. The second attempt goes to the same machine
    // over TCP, and its error replaces the first.
    const bool socket = p.host.isEmpty() || p.host.startsWith(u'/');
    if (!error.isEmpty() && socket)
        error = tryOpen(QStringLiteral("127.0.0.1"));
    if (!error.isEmpty())
        throw SqlError(QStringLiteral("The client SQL login %1 cannot connect: %2").arg(login, error));
    s.clientName = name;
    s.clientLogin = login;
    s.clientGeneration = generation;
    return QSqlDatabase::database(name, false);
}

// Sends this thread's database() calls to db while the object lives. The earlier route is
// remembered, so routes can be nested and must end in reverse order. Create and destroy it on the
// same thread, because the slot belongs to the thread.
Tx11AdoConnection::ClientRoute::ClientRoute(Tx11AdoConnection& conn, const QSqlDatabase& db) : conn_(conn)
{
    detail::ThreadSlot& s = conn_.slot();
    previous_ = s.routedName;
    s.routedName = db.connectionName();
}

Tx11AdoConnection::ClientRoute::~ClientRoute()
{
    conn_.slot().routedName = previous_;
}

// Suspends a route for a scope, so that statements inside it run on the thread's own connection
// even when a ClientRoute is active further out.
Tx11AdoConnection::OwnConnection::OwnConnection(Tx11AdoConnection& conn) : conn_(conn)
{
    detail::ThreadSlot& s = conn_.slot();
    routed_ = s.routedName;
    s.routedName.clear();
}

Tx11AdoConnection::OwnConnection::~OwnConnection()
{
    // Puts the route back, also when the scope is left by an exception.
    conn_.slot().routedName = routed_;
}

void Tx11AdoConnection::Open()
{
    if (connected_) {
        ++totalUsers_;
        return;
    }
    // database() refuses to work while the flag is off, so the flag is set before the trial
    // connection and taken back when that fails.
    connected_ = true;
    try {
        database();
    } catch (const SqlError& e) {
        connected_ = false;
        setLastError(e.message());
        throw;
    }
    ++totalUsers_;
}

void Tx11AdoConnection::Close()
{
    // The exchange tells whether this call did the closing, so when two threads close at once only
    // one lowers the count.
    const bool was = connected_.exchange(false);
    // A Qt connection may be used only on its own thread, so those of other threads cannot be
    // closed here. The new number makes those threads replace them at their first database() call
    // after the next Open().
    ++generation_;
    auto& entries = ThisThread().entries;
    const auto it = entries.find(id_);
    if (it != entries.end())
        ThreadConnections::Drop(it->second);
    if (was && totalUsers_ >= 1)
        --totalUsers_;
}

void Tx11AdoConnection::setConnected(bool value)
{
    if (value)
        Open();
    else
        Close();
}

QString Tx11AdoConnection::LastError() const
{
    return slot().lastError;
}

void Tx11AdoConnection::setLastError(const QString& message) const
{
    slot().lastError = message;
}

// Always throws, so code after a call is not reached; GetNextID ends with it instead of a return.
// LastError() gets the message alone, the log gets the statement as well.
void Tx11AdoConnection::fail(const QString& message, const QString& sqlForLog) const
{
    setLastError(message);
    WriteErrorLog(message + u':' + sqlForLog);
    throw SqlError(message, sqlForLog);
}

QString Tx11AdoConnection::AdaptSQL(const QString& sql) const
{
    return dialect().adaptSql(sql);
}

// A table or column name that SQL is built from: [brackets] and a dbo.
// prefix are accepted; anything but a plain name is refused.
QString Tx11AdoConnection::nameSql(const QString& name) const
{
    QString n = name.trimmed();
    // The prefix goes before the brackets, so dbo.[Cards] becomes Cards.
    if (n.startsWith(QStringLiteral("dbo."), Qt::CaseInsensitive))
        n = n.mid(4);
    if (n.startsWith(u'[') && n.endsWith(u']'))
        n = n.mid(1, n.size() - 2);
    // Names cannot be bound as query parameters, so this check is what keeps other SQL out of the
    // statement.
    if (!sql::SqlDialect::IsValidIdentifier(n)) {
        const QString message = QStringLiteral("Invalid name: \"%1\"").arg(name);
        setLastError(message);
        throw SqlError(message);
    }
    return dialect().quoteIdentifier(n);
}

// Only the table name is checked here. The expression and the condition enter the statement as
// written, so callers must build them from known text, as GetMax does with nameSql().
QVariant Tx11AdoConnection::GetValue(const QString& tableName, const QString& expression, const QString& condition)
{
    QString sql = QStringLiteral("Select ") + expression + QStringLiteral(" From ") + nameSql(tableName);
    if (!IsBlank(condition))
        sql += QStringLiteral(" Where (") + condition + u')';
    QSqlDatabase db = database();
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(AdaptSQL(sql)))
        fail(query.lastError().text(), sql);
    // No row and a null value both give 0, so the maximum of an empty table reads as 0 and
    // GetNextID can start from there.
    if (query.next() && !query.value(0).isNull())
        return query.value(0);
    return QVariant(0);
}

int Tx11AdoConnection::GetCount(const QString& tableName, const QString& condition)
{
    return GetValue(tableName, QStringLiteral("Count(*) As The_Total_Count"), condition).toInt();
}

QVariant Tx11AdoConnection::GetMax(const QString& tableName, const QString& fieldName, const QString& condition)
{
    return GetValue(tableName, QStringLiteral("Max(") + nameSql(fieldName) + QStringLiteral(") As The_Max_Value"),
                    condition);
}

QVariant Tx11AdoConnection::GetNextID(const QString& tableName, const QString& fieldName, const QString& condition)
{
    // The column's type decides how to step; the catalogue knows it without
    // reading the table.
    QSqlDatabase db = database();
    // The catalogue lookup takes bare names, so prefix and brackets are removed here; GetMax gets
    // the names as given and cleans them through nameSql().
    QString field = fieldName.trimmed();
    if (field.startsWith(u'[') && field.endsWith(u']'))
        field = field.mid(1, field.size() - 2);
    QString table = tableName.trimmed();
    if (table.startsWith(QStringLiteral("dbo."), Qt::CaseInsensitive))
        table = table.mid(4);
    if (table.startsWith(u'[') && table.endsWith(u']'))
        table = table.mid(1, table.size() - 2);
    int adoType = sql::AdoType::Empty;
    bool identity = false;
    try {
        if (const auto column = dialect().column(db, table, field)) {
            adoType = column->adoType;
            identity = column->identity;
        }
    } catch (const SqlError& e) {
        fail(e.message(), e.statement());
    }

    // Null has already become 0 in GetValue; the test below is for a maximum that is empty text,
    // which has no last character to step.
    QString maximum = GetMax(tableName, fieldName, condition).toString();
    if (maximum.isEmpty())
        maximum = QStringLiteral("0");

    if (sql::IsTextAdoType(adoType) && !identity) {
        // Only the end of the text is stepped: "A7" gives "A8" and "AB" gives "AB1". isDigit()
        // also accepts digits of other scripts, so the comparison with '9' limits stepping to
        // ASCII digits.
        const QChar last = maximum.back();
        if (!last.isDigit() || last.unicode() > u'9')
            return maximum + u'1';
        if (last == u'9') {
            maximum.back() = u'1';
            return maximum + u'0';
        }
        maximum.back() = QChar(last.unicode() + 1);
        return maximum;
    }
    // The result is a double, 42.0 after a maximum of 41. Identity columns are left out of both
    // branches and end in the error below.
    if (sql::IsNumericAdoType(adoType) && !identity) {
        bool ok = false;
        const double value = QLocale::c().toDouble(maximum, &ok);
        if (ok)
            return QVariant(value + 1);
    }
    const QString message = QStringLiteral("GetNextID error: Unsupported field data type.");
    fail(message, tableName + u'.' + fieldName);
}

QSqlQuery Tx11AdoConnection::ExecuteSQL(const QString& commandText)
{
    QSqlDatabase db = database();
    QSqlQuery query(db);
    const QString adapted = AdaptSQL(commandText);
    if (!query.exec(adapted)) {
        // Unlike fail(), this does not write to the error log; a caller that wants a log line has
        // to write it.
        setLastError(query.lastError().text());
        throw SqlError(query.lastError().text(), adapted);
    }
    return query;
}

// Stops at the first statement that fails and returns false. Statements before it keep their
// effect, as no transaction is opened here. On a closed connection it returns false without
// setting a last error.
bool Tx11AdoConnection::ExecuteScript(const QString& script)
{
    if (!connected_)
        return false;
    for (const QString& statement : sql::SplitSqlScript(script)) {
        const QString adapted = AdaptSQL(statement);
        try {
            QSqlDatabase db = database();
            QSqlQuery query(db);
            if (!query.exec(adapted)) {
                const QString message = query.lastError().text();
                setLastError(message);
                WriteErrorLog(message + u':' + adapted);
                return false;
            }
        } catch (const SqlError& e) {
            setLastError(e.message());
            WriteErrorLog(e.message() + u':' + adapted);
            return false;
        }
    }
    return true;
}

// Reports failure by a null pointer instead of an exception; the caller owns the result. A closed
// connection also gives null, but leaves the last error as it was.
std::unique_ptr<Tx11AdoDataSet> Tx11AdoConnection::OpenDataSet(const QString& sql, bool readOnly)
{
    if (!connected_)
        return nullptr;
    auto dataSet = std::make_unique<Tx11AdoDataSet>(this);
    dataSet->setCommandText(sql);
    dataSet->setReadOnly(readOnly);
    try {
        dataSet->open();
    } catch (const SqlError& e) {
        setLastError(e.message() + u'\n' + sql);
        WriteErrorLog(e.message() + u':' + sql);
        return nullptr;
    }
    return dataSet;
}

// The list holds plain pointers, so a dataset has to unregister before it is destroyed; otherwise
// RequeryAll() or the destructor would touch freed memory.
void Tx11AdoConnection::registerDataSet(Tx11AdoDataSet* dataSet)
{
    const QMutexLocker lock(&shared_->mutex);
    shared_->dataSets.append(dataSet);
}

void Tx11AdoConnection::unregisterDataSet(Tx11AdoDataSet* dataSet)
{
    const QMutexLocker lock(&shared_->mutex);
    shared_->dataSets.removeAll(dataSet);
}

void Tx11AdoConnection::RequeryAll()
{
    // Datasets of other threads are left out, since their connections belong to those threads. The
    // list is copied because a requery may call methods such as connectionParams() that take the
    // same mutex, which is not recursive.
    QList<Tx11AdoDataSet*> mine;
    {
        const QMutexLocker lock(&shared_->mutex);
        for (Tx11AdoDataSet* d : shared_->dataSets)
            if (d->thread() == QThread::currentThread())
                mine.append(d);
    }
    for (Tx11AdoDataSet* d : mine) {
        if (d->state() != Tx11AdoDataSet::State::Browse)
            continue;
        try {
            d->requery();
        } catch (const std::exception&) {
            // One dataset that cannot be re-read does not stop the others.
        }
    }
}

// The slot owns the dataset, so callers must not delete it. Each thread has its own, reused while
// it is active; the pointer ends when the dataset is replaced or the connection is dropped. Null
// means that opening failed.
Tx11AdoDataSet* Tx11AdoConnection::OpenSettings()
{
    detail::ThreadSlot& s = slot();
    if (s.settings && s.settings->active())
        return s.settings.get();
    auto dataSet = std::make_unique<Tx11AdoDataSet>(this);
    try {
        dataSet->setCommandText(QStringLiteral("Select * From ") + nameSql(SettingsTableName()));
        dataSet->open();
    } catch (const SqlError& e) {
        setLastError(e.message());
        return nullptr;
    }
    s.settings = std::move(dataSet);
    return s.settings.get();
}

QVariant Tx11AdoConnection::ReadSetting(int id, const QVariant& defaultValue)
{
    if (!connected_)
        return defaultValue;
    const auto& d = dialect();
    const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                            .arg(d.quoteIdentifier(QStringLiteral("Setting_value")), nameSql(SettingsTableName()),
                                 d.quoteIdentifier(QStringLiteral("Setting_id")));
    QSqlDatabase db = database();
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        fail(query.lastError().text(), sql);
    query.addBindValue(id);
    if (!query.exec())
        fail(query.lastError().text(), sql);
    // Reading a missing setting writes it: the row is created with the default value and an empty
    // name, which a later WriteSetting() can fill in.
    if (!query.next()) {
        WriteSetting(id, QString(), defaultValue);
        return defaultValue;
    }
    const QVariant value = query.value(0);
    // Null or empty text counts as not set: the default is returned and the row stays as it is.
    if (value.isNull() || value.toString().isEmpty())
        return defaultValue;
    return value;
}

void Tx11AdoConnection::WriteSetting(int id, const QString& name, const QVariant& value)
{
    const auto& d = dialect();
    const QString table = nameSql(SettingsTableName());
    const QString idCol = d.quoteIdentifier(QStringLiteral("Setting_id"));
    const QString nameCol = d.quoteIdentifier(QStringLiteral("Setting_name"));
    const QString valueCol = d.quoteIdentifier(QStringLiteral("Setting_value"));
    // Spelled out because QVariant's own text for Booleans is in lower case.
    const QString text = value.typeId() == QMetaType::Bool ? (value.toBool() ? QStringLiteral("True")
                                                                             : QStringLiteral("False"))
                                                           : value.toString();
    // A name already there stays; an empty one takes the given name.
    const QString update = QStringLiteral("UPDATE %1 SET %2 = ?, %3 = CASE WHEN %3 IS NULL OR %3 = '' THEN ? ELSE %3 END "
                                          "WHERE %4 = ?")
                               .arg(table, valueCol, nameCol, idCol);
    const QString insert = QStringLiteral("INSERT INTO %1 (%2, %3, %4) VALUES (?, ?, ?)").arg(table, idCol, nameCol, valueCol);
    QSqlDatabase db = database();
    // Updates first and inserts only when no row was there. The second pass serves an insert that
    // failed because the row had just appeared.
    for (int attempt = 0; attempt < 2; ++attempt) {
        QSqlQuery query(db);
        if (!query.prepare(update))
            fail(query.lastError().text(), update);
        query.addBindValue(text);
        query.addBindValue(name);
        query.addBindValue(id);
        if (!query.exec())
            fail(query.lastError().text(), update);
        // SQLite and PostgreSQL count a matched row even when its value does not change, so 0
        // means that the row is missing.
        if (query.numRowsAffected() > 0)
            return;
        QSqlQuery add(db);
        if (!add.prepare(insert))
            fail(add.lastError().text(), insert);
        add.addBindValue(id);
        add.addBindValue(name);
        add.addBindValue(text);
        if (add.exec())
            return;
        // Another session may have added the row in between: update it.
        if (attempt == 1)
            fail(add.lastError().text(), insert);
    }
}

QStringList Tx11AdoConnection::GetTableNames(bool systemTables)
{
    QSqlDatabase db = database();
    // The error is kept for LastError() and passed on, so callers must expect an exception here
    // and not an empty list.
    try {
        return dialect().tableNames(db, systemTables);
    } catch (const SqlError& e) {
        setLastError(e.message());
        throw;
    }
}

QStringList Tx11AdoConnection::GetFieldNames(const QString& tableName)
{
    QStringList names;
    for (const sql::ColumnInfo& c : OpenSchemaColumns(tableName))
        names.append(c.name);
    return names;
}

QList<sql::ColumnInfo> Tx11AdoConnection::OpenSchemaColumns(const QString& tableName)
{
    QSqlDatabase db = database();
    try {
        return dialect().columns(db, tableName);
    } catch (const SqlError& e) {
        setLastError(e.message());
        throw;
    }
}

bool FieldExists(Tx11AdoConnection& connection, const QString& tableName, const QString& fieldName)
{
    // The dialect folds the wanted name, and the comparison after it is case-sensitive. A failing
    // catalogue query throws and is not reported as a missing field.
    const QString wanted = connection.dialect().foldIdentifier(fieldName);
    return connection.GetFieldNames(tableName).contains(wanted);
}

} // namespace prismara
