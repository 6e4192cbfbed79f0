/*
 * Runs SQL text written by a client under given rules and limits, then keeps or undoes its
 * changes. For PostgreSQL, PrepareClientRole first makes four restricted logins per database;
 * ClientRoleFor picks one and ClientLoginPassword reads its password. A ClientSqlScope then sets
 * limits on the connection, exec() runs statements, pause() ends the checked part and commit()
 * keeps the changes; a scope destroyed before that rolls back. SQLite judges statements in
 * Authorize while compiling them, whereas PostgreSQL relies on the login's grants and on
 * written-row counts compared in pause(). One State per scope holds the first refusal and the
 * cancel flag.
 */
#include "platform/sql/ClientSqlScope.h"

#include "platform/sql/ClientText.h"
#include "platform/sql/PgExtendedDriver.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QHash>
#include <QSet>
#include <atomic>
#include <chrono>
#include <libpq-fe.h>
#include <sqlite3.h>

namespace prismara::sql {

namespace {

// Secret ids of the four logins' passwords in Server_Secrets.
constexpr int kFirstLoginSecret = 201;

// PostgreSQL roles belong to the whole cluster, so the database's oid goes into the name: database
// 16384 gets prismara_client_16384. PrepareClientRole builds the same name in SQL, so the two must
// change together.
QString BaseRoleOf(QSqlDatabase& ownerDb)
{
    QSqlQuery q(ownerDb);
    if (!q.exec(QStringLiteral("SELECT oid FROM pg_database WHERE datname = current_database()")) || !q.next())
        throw SqlError(QStringLiteral("The database's id cannot be read: %1").arg(q.lastError().text()));
    return QStringLiteral("prismara_client_") + q.value(0).toString();
}

} // namespace

// Both rights are tested together first; otherwise a user with both would get the _log login and
// miss the terminal settings.
QString ClientRoleFor(QSqlDatabase& ownerDb, bool userLog, bool terminalSettings)
{
    const QString base = BaseRoleOf(ownerDb);
    if (userLog && terminalSettings)
        return base + QStringLiteral("_full");
    if (userLog)
        return base + QStringLiteral("_log");
    if (terminalSettings)
        return base + QStringLiteral("_admin");
    return base;
}

namespace {

// Rows a PostgreSQL session counted as written in one table.
struct WriteCounts {
    qint64 inserted = 0, updated = 0, deleted = 0;
    bool catalogue = false;  // a table of the system catalogue
};

} // namespace

// Lives on the heap at a fixed address, because SQLite's callbacks, the driver's stop flag and the
// canceller's function are given pointers to it or into it.
struct ClientSqlScope::State {
    QSqlDatabase db;
    ClientSqlRules rules;
    ClientEngine engine = ClientEngine::Sqlite;
    // Set for SQLite and null for PostgreSQL; the methods test it to tell the engines apart.
    sqlite3* handle = nullptr;
    PGcancel* pgCancel = nullptr;  // PostgreSQL: what stops the running statement
    std::atomic<bool> cancelled{false};
    qint64 resultLimitBefore = 0;
    const std::atomic<bool>* stopFlagBefore = nullptr;
    // SQLite only: one moment for the whole scope. PostgreSQL gets a statement_timeout instead,
    // which starts afresh with each statement.
    std::chrono::steady_clock::time_point deadline;
    int lengthBefore = 1000000000;  // SQLite's own limit, put back after the scope
    // PostgreSQL writing scopes: what the engine had counted when the scope began.
    QHash<QString, WriteCounts> countsAtStart;
    // Stays false in a read-only SQLite scope, which starts no transaction.
    bool open = false;    // transaction running
    bool active = true;   // the client's statements are being checked
    QString refusal;

    // PostgreSQL: the driver's bound on results and its stop flag as they
    // were before the scope.
    void restoreDriver()
    {
        SetResultLimit(db, resultLimitBefore);
        SetStopFlag(db, stopFlagBefore);
    }

    // The first reason is kept and later ones are dropped; exec() prefers it to the engine's own
    // error text.
    void refuse(const QString& text)
    {
        if (refusal.isEmpty())
            refusal = text;
    }
};

namespace {

QString Text(const char* s)
{
    return s ? QString::fromUtf8(s) : QString();
}

// The schema tables: SQLite refuses any client statement that writes them
// directly, and writes them itself for a table change it was asked for.
bool IsInternalTable(const QString& table)
{
    static const QStringList names = {QStringLiteral("sqlite_master"), QStringLiteral("sqlite_schema"),
                                      QStringLiteral("sqlite_temp_master"), QStringLiteral("sqlite_temp_schema")};
    return names.contains(table, Qt::CaseInsensitive);
}

// SQLite calls this while it compiles a statement, not for each row, so a denied statement fails
// before it touches data. What a1 and a2 hold depends on the action: an update gives table and
// column, a function call gives its name in a2. SQLITE_DENY yields just a general error, so
// refuse() keeps the reason for exec().
int Authorize(void* data, int action, const char* a1, const char* a2, const char* /*dbName*/, const char* /*trigger*/)
{
    auto* state = static_cast<ClientSqlScope::State*>(data);
    if (!state->active)
        return SQLITE_OK;
    const ClientSqlRules& rules = state->rules;
    const QString arg1 = Text(a1);
    const QString arg2 = Text(a2);
    // Internal tables pass first because CREATE TABLE also inserts into sqlite_master; the rules
    // are asked separately about the CREATE TABLE action itself.
    const auto write = [&](WriteAction what, const QString& table, const QString& column) {
        // The engine's own bookkeeping (its schema and sequence tables, which
        // no client statement may write itself).
        if (IsInternalTable(table) && (what == WriteAction::Insert || what == WriteAction::Update
                                       || what == WriteAction::Delete))
            return SQLITE_OK;
        if (rules.readOnly) {
            state->refuse(QStringLiteral("This SQL text may only read data."));
            return SQLITE_DENY;
        }
        // An empty answer means allowed. Without a mayWrite function the write is refused, whereas
        // without mayRead reads pass.
        const QString refusal = rules.mayWrite ? rules.mayWrite(what, table, column)
                                               : QStringLiteral("This SQL text may not change data.");
        if (refusal.isEmpty())
            return SQLITE_OK;
        state->refuse(refusal);
        return SQLITE_DENY;
    };
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_RECURSIVE:
        return SQLITE_OK;
    case SQLITE_FUNCTION:
        if (IsAllowedSqliteFunction(arg2))
            return SQLITE_OK;
        state->refuse(QStringLiteral("This SQL text may not call the function %1.").arg(arg2));
        return SQLITE_DENY;
    case SQLITE_READ: {
        if (!rules.mayRead)
            return SQLITE_OK;
        // A query that uses a table without taking a column from it, such as SELECT count(*),
        // comes here with an empty column name, so mayRead must be able to answer for one.
        const QString refusal = rules.mayRead(arg1, arg2);
        if (refusal.isEmpty())
            return SQLITE_OK;
        state->refuse(refusal);
        return SQLITE_DENY;
    }
    case SQLITE_PRAGMA: {
        // Reading a table's columns and indexes (the catalogue does, inside
        // client reads); every other pragma is refused.
        static const QStringList allowed = {QStringLiteral("table_info"), QStringLiteral("table_xinfo"),
                                            QStringLiteral("index_list"), QStringLiteral("index_info"),
                                            QStringLiteral("index_xinfo"), QStringLiteral("foreign_key_list")};
        if (allowed.contains(arg1, Qt::CaseInsensitive))
            return SQLITE_OK;
        state->refuse(QStringLiteral("This SQL text may not use PRAGMA %1.").arg(arg1));
        return SQLITE_DENY;
    }
    case SQLITE_INSERT: return write(WriteAction::Insert, arg1, QString());
    // SQLite reports an update for each column it sets, so mayWrite can judge the column; inserts
    // and deletes carry just the table.
    case SQLITE_UPDATE: return write(WriteAction::Update, arg1, arg2);
    case SQLITE_DELETE: return write(WriteAction::Delete, arg1, QString());
    case SQLITE_CREATE_TABLE: return write(WriteAction::CreateTable, arg1, QString());
    case SQLITE_DROP_TABLE: return write(WriteAction::DropTable, arg1, QString());
    case SQLITE_ALTER_TABLE: return write(WriteAction::AlterTable, arg2, QString());
    // The first argument is the index's name, so the table comes from the second, and an index
    // change is judged as AlterTable of that table.
    case SQLITE_CREATE_INDEX:
    case SQLITE_DROP_INDEX: return write(WriteAction::AlterTable, arg2, QString());
    default:
        // Views, triggers, temporary objects, ATTACH, transactions, virtual
        // tables and the rest are never a client's business.
        state->refuse(QStringLiteral("This kind of SQL statement is not allowed here."));
        return SQLITE_DENY;
    }
}

// What the engine counted as written, per table: the user tables and the
// system catalogue. The counts include earlier transactions of the session
// that were not flushed yet, so a scope takes them when it begins (no flush
// happens inside a transaction) and looks at the difference.
QHash<QString, WriteCounts> ReadWriteCounts(QSqlDatabase& db)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT relname, n_tup_ins, n_tup_upd, n_tup_del, schemaname = 'pg_catalog' "
                               "FROM pg_stat_xact_all_tables WHERE n_tup_ins + n_tup_upd + n_tup_del > 0 "
                               "AND (schemaname = 'pg_catalog' OR relid IN (SELECT relid FROM "
                               "pg_stat_xact_user_tables))")))
        throw SqlError(q.lastError().text());
    QHash<QString, WriteCounts> out;
    while (q.next())
        out.insert(q.value(0).toString(),
                   WriteCounts{q.value(1).toLongLong(), q.value(2).toLongLong(), q.value(3).toLongLong(),
                               q.value(4).toBool()});
    return out;
}

// SQLite's progress handler: a non-zero answer interrupts the statement.
int PastDeadline(void* data)
{
    auto* state = static_cast<ClientSqlScope::State*>(data);
    // A cancel records no refusal, because exec() looks at the cancel flag first and reports that.
    if (state->cancelled)
        return 1;
    // The time runs for the scope, not for one statement: with a limit of 5000 ms, a statement
    // that starts 3000 ms after the scope began has 2000 ms left.
    if (std::chrono::steady_clock::now() < state->deadline)
        return 0;
    state->refuse(QStringLiteral("The SQL text took longer than its time limit and was stopped."));
    return 1;
}

// Qt hands out the native handle in a QVariant typed "sqlite3*". The type name is checked before
// the cast, as another driver's handle would be read as the wrong type. On null the constructor
// throws, since it could not attach its checks.
sqlite3* SqliteHandle(const QSqlDatabase& db)
{
    const QVariant v = db.driver() ? db.driver()->handle() : QVariant();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(v.constData());
}

void Run(QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw SqlError(q.lastError().text(), sql);
}

} // namespace

// A name missing from the list is refused, even if the function is registered on the connection;
// randomblob and zeroblob, for instance, are left out. New entries must be lower case, because the
// name is lowered before the lookup.
bool IsAllowedSqliteFunction(const QString& name)
{
    // SQLite's core, date, aggregate, window and math functions: nothing that
    // loads code, reaches files or makes large values out of nothing.
    static const QSet<QString> allowed = {
        "abs", "char", "coalesce", "concat", "concat_ws", "format", "glob", "hex", "ifnull", "iif", "instr",
        "length", "like", "likelihood", "likely", "lower", "ltrim", "max", "min", "nullif", "octet_length",
        "printf", "quote", "replace", "round", "rtrim", "sign", "substr", "substring", "trim", "typeof",
        "unicode", "unlikely", "upper", "regexp", "changes", "total_changes", "last_insert_rowid",
        "sqlite_version", "date", "time", "datetime", "julianday", "unixepoch", "strftime", "timediff",
        "avg", "count", "group_concat", "string_agg", "sum", "total", "row_number", "rank", "dense_rank",
        "percent_rank", "cume_dist", "ntile", "lag", "lead", "first_value", "last_value", "nth_value",
        "ceil", "ceiling", "floor", "mod", "pi", "pow", "power", "sqrt", "exp", "ln", "log", "log10", "log2",
        "random"};
    return allowed.contains(name.toLower());
}

// Counts the logins that meet every condition and wants all four, so three good ones still give
// false. Engines without logins are ready at once. A query that fails, as when server_secrets does
// not exist, also gives false.
bool ClientRolesReady(QSqlDatabase& ownerDb)
{
    if (ClientEngineForDriver(ownerDb.driverName()) != ClientEngine::Postgres)
        return true;
    const QString base = BaseRoleOf(ownerDb);
    QSqlQuery q(ownerDb);
    // to_regclass gives null for a missing table, and a null condition drops the row: without
    // secusers or seclog no login counts. The right to read user_pass is tested by column, because
    // PrepareClientRole grants secusers column by column.
    q.prepare(QStringLiteral(
        "SELECT count(*) FROM pg_roles r JOIN server_secrets s ON s.secret_name = r.rolname "
        "WHERE r.rolcanlogin AND NOT r.rolcreaterole AND NOT r.rolsuper AND r.rolname IN (?, ?, ?, ?) "
        "AND has_table_privilege(r.oid, to_regclass('secusers'), 'DELETE') "
        "AND has_table_privilege(r.oid, to_regclass('seclog'), 'INSERT') "
        "AND NOT coalesce(has_table_privilege(r.oid, to_regclass('server_secrets'), 'SELECT'), false) "
        "AND NOT has_column_privilege(r.oid, to_regclass('secusers'), 'user_pass', 'SELECT')"));
    for (const char* suffix : {"", "_log", "_admin", "_full"})
        q.addBindValue(base + QLatin1String(suffix));
    return q.exec() && q.next() && q.value(0).toInt() == 4;
}

// Needs the owner's connection, as PrepareClientRole takes the client logins' rights on
// server_secrets away. A missing row throws instead of giving an empty password, so the caller
// learns that the login must be made first.
QString ClientLoginPassword(QSqlDatabase& ownerDb, const QString& role)
{
    QSqlQuery q(ownerDb);
    q.prepare(QStringLiteral("SELECT Secret_value FROM Server_Secrets WHERE Secret_name = ?"));
    q.addBindValue(role);
    if (!q.exec())
        throw SqlError(q.lastError().text());
    if (!q.next())
        throw SqlError(QStringLiteral("The client login %1 has not been made: start the server once with a "
                                      "PostgreSQL login that holds CREATEROLE (see the documentation).")
                           .arg(role));
    return q.value(0).toString();
}

// Makes the missing logins and renews the table grants. A login that exists and has a stored
// password is kept, so later runs need no CREATEROLE. Secret ids follow the order of the array:
// 201 for the base login, 202 for _log, 203 for _admin and 204 for _full; the counter also moves
// past a login that is kept. The owner's CREATEROLE is dropped last, since the steps that make the
// logins depend on it.
void PrepareClientRole(QSqlDatabase& db)
{
    if (ClientEngineForDriver(db.driverName()) != ClientEngine::Postgres)
        return;
    // One block, so the column grants of secUsers are never seen half made.
    // Several servers may prepare databases of one cluster at once, but each
    // database has logins of its own.
    Run(db, QStringLiteral(R"(DO $$
DECLARE
  s text := current_schema();
  base text := 'prismara_client_' || (SELECT oid FROM pg_database WHERE datname = current_database());
  logins text[];
  r text; pw text; cols text; secret int := %1;
  may_make boolean;
  is_super boolean;
BEGIN
  SELECT rolcreaterole OR rolsuper, rolsuper INTO may_make, is_super FROM pg_roles WHERE rolname = current_user;
  logins := ARRAY[base, base || '_log', base || '_admin', base || '_full'];
  IF to_regclass(quote_ident(s) || '.server_secrets') IS NULL THEN
    RAISE EXCEPTION 'Server_Secrets is missing: the database is not ready for client logins';
  END IF;
  FOREACH r IN ARRAY logins LOOP
    SELECT secret_value INTO pw FROM server_secrets WHERE secret_name = r;
    IF pw IS NULL OR NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = r AND rolcanlogin) THEN
      IF NOT may_make THEN
        RAISE EXCEPTION 'The PostgreSQL login % needs CREATEROLE once, to make the login % that client SQL runs as',
          current_user, r;
      END IF;
      pw := replace(gen_random_uuid()::text || gen_random_uuid()::text, '-', '');
      IF EXISTS (SELECT 1 FROM pg_roles WHERE rolname = r) THEN
        EXECUTE format('ALTER ROLE %I LOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE NOREPLICATION NOBYPASSRLS '
                       'PASSWORD %L', r, pw);
      ELSE
        EXECUTE format('CREATE ROLE %I LOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE NOREPLICATION NOBYPASSRLS '
                       'PASSWORD %L', r, pw);
      END IF;
      EXECUTE format('ALTER ROLE %I SET statement_timeout = %L', r, '%2ms');
      EXECUTE format('ALTER ROLE %I SET idle_in_transaction_session_timeout = %L', r, '%2ms');
      DELETE FROM server_secrets WHERE secret_id = secret OR secret_name = r;
      INSERT INTO server_secrets (secret_id, secret_name, secret_value) VALUES (secret, r, pw);
    END IF;
    secret := secret + 1;
  END LOOP;
  -- The richer logins take the base login's grants; none reaches the owner.
  IF NOT EXISTS (SELECT 1 FROM pg_auth_members m JOIN pg_roles a ON a.oid = m.roleid
                 JOIN pg_roles b ON b.oid = m.member WHERE a.rolname = base AND b.rolname = base || '_log')
     OR NOT EXISTS (SELECT 1 FROM pg_auth_members m JOIN pg_roles a ON a.oid = m.roleid
                 JOIN pg_roles b ON b.oid = m.member WHERE a.rolname = base || '_log' AND b.rolname = base || '_full') THEN
    EXECUTE format('GRANT %I TO %I, %I', base, base || '_log', base || '_admin');
    EXECUTE format('GRANT %I, %I TO %I', base || '_log', base || '_admin', base || '_full');
  END IF;
  -- No objects of their own, temporary ones neither.
  BEGIN
    EXECUTE format('REVOKE CREATE ON SCHEMA %I FROM PUBLIC', s);
    EXECUTE format('REVOKE TEMPORARY ON DATABASE %I FROM PUBLIC', current_database());
    EXECUTE format('GRANT TEMPORARY ON DATABASE %I TO %I', current_database(), current_user);
  EXCEPTION WHEN insufficient_privilege THEN NULL; END;
  EXECUTE format('GRANT USAGE ON SCHEMA %I TO %I', s, base);
  EXECUTE format('GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA %I TO %I', s, base);
  EXECUTE format('GRANT USAGE, SELECT, UPDATE ON ALL SEQUENCES IN SCHEMA %I TO %I', s, base);
  EXECUTE format('ALTER DEFAULT PRIVILEGES IN SCHEMA %I GRANT SELECT, INSERT, UPDATE, DELETE ON TABLES TO %I', s, base);
  EXECUTE format('ALTER DEFAULT PRIVILEGES IN SCHEMA %I GRANT USAGE, SELECT, UPDATE ON SEQUENCES TO %I', s, base);
  IF to_regclass(quote_ident(s) || '.secusers') IS NOT NULL THEN
    EXECUTE format('REVOKE ALL ON %I.secusers FROM %I', s, base);
    SELECT string_agg(quote_ident(attname), ', ') INTO cols FROM pg_attribute
      WHERE attrelid = to_regclass(quote_ident(s) || '.secusers') AND attnum > 0 AND NOT attisdropped
        AND attname <> 'user_pass';
    EXECUTE format('GRANT SELECT (%s), INSERT (%s), UPDATE (%s), REFERENCES (%s) ON %I.secusers TO %I',
                   cols, cols, cols, cols, s, base);
    EXECUTE format('GRANT DELETE ON %I.secusers TO %I', s, base);
  END IF;
  EXECUTE format('REVOKE ALL ON %I.server_secrets FROM %I', s, base);
  IF to_regclass(quote_ident(s) || '.seclog') IS NOT NULL THEN
    EXECUTE format('REVOKE ALL ON %I.seclog FROM %I', s, base);
    -- The server's audit rows go in with the client's changes, in their
    -- transaction; the client's own part may write none (counted writes).
    EXECUTE format('GRANT INSERT ON %I.seclog TO %I', s, base);
    EXECUTE format('GRANT SELECT ON %I.seclog TO %I', s, base || '_log');
  END IF;
  IF to_regclass(quote_ident(s) || '.clocks') IS NOT NULL THEN
    EXECUTE format('REVOKE SELECT ON %I.clocks FROM %I', s, base);
    SELECT string_agg(quote_ident(attname), ', ') INTO cols FROM pg_attribute
      WHERE attrelid = to_regclass(quote_ident(s) || '.clocks') AND attnum > 0 AND NOT attisdropped
        AND attname <> 'settings';
    EXECUTE format('GRANT SELECT (%s) ON %I.clocks TO %I', cols, s, base);
    EXECUTE format('GRANT SELECT ON %I.clocks TO %I', s, base || '_admin');
  END IF;
  -- The owner keeps no way to make roles once the logins exist.
  IF may_make AND NOT is_super THEN
    EXECUTE format('ALTER ROLE %I NOCREATEROLE', current_user);
  END IF;
END $$)")
                    .arg(kFirstLoginSecret)
                    .arg(ClientSqlRules().statementTimeoutMs));
}

ClientSqlScope::ClientSqlScope(QSqlDatabase db, ClientSqlRules rules) : state_(std::make_unique<State>())
{
    state_->db = db;
    state_->rules = std::move(rules);
    state_->engine = ClientEngineForDriver(db.driverName());
    if (state_->engine == ClientEngine::Sqlite) {
        state_->handle = SqliteHandle(db);
        if (!state_->handle)
            throw SqlError(QStringLiteral("The database connection cannot check client SQL."));
        if (state_->rules.readOnly) {
            // Makes SQLite itself reject changes to the database. It stays on after pause() and is
            // cleared by the destructor.
            Run(state_->db, QStringLiteral("PRAGMA query_only = 1"));
        } else {
            if (!state_->db.transaction())
                throw SqlError(QStringLiteral("Could not start a transaction: %1").arg(state_->db.lastError().text()));
            state_->open = true;
        }
        sqlite3_set_authorizer(state_->handle, &Authorize, state_.get());
        // No value a client text makes may be larger than this: one string
        // or blob is made whole in memory before any check could stop it.
        state_->lengthBefore = sqlite3_limit(state_->handle, SQLITE_LIMIT_LENGTH, state_->rules.valueLimitBytes);
        state_->deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(state_->rules.statementTimeoutMs);
        sqlite3_progress_handler(state_->handle, 1000, &PastDeadline, state_.get());
        return;
    }
    if (state_->db.driverName() != PgExtendedDriverName())
        throw SqlError(QStringLiteral("Client SQL must run on a client login's connection."));
    if (!state_->db.transaction())
        throw SqlError(QStringLiteral("Could not start a transaction: %1").arg(state_->db.lastError().text()));
    state_->open = true;
    // The cancel object is made in advance, because PQcancel can use it from another thread while
    // this one is busy with the connection. If there is none, a cancel works through the flag
    // alone.
    if (state_->engine == ClientEngine::Postgres) {
        if (auto* conn = static_cast<PGconn*>(state_->db.driver()->handle().value<void*>()))
            state_->pgCancel = PQgetCancel(conn);
    }
    state_->resultLimitBefore = SetResultLimit(state_->db, state_->rules.resultLimitBytes);
    state_->stopFlagBefore = SetStopFlag(state_->db, &state_->cancelled);
    try {
        if (state_->rules.readOnly)
            Run(state_->db, QStringLiteral("SET TRANSACTION READ ONLY"));
        // Set for each scope: a client text may have changed the session's.
        Run(state_->db, QStringLiteral("SET LOCAL statement_timeout = %1").arg(state_->rules.statementTimeoutMs));
        if (!state_->rules.readOnly)
            state_->countsAtStart = ReadWriteCounts(state_->db);
    } catch (...) {
        // Undone here by hand, because the destructor does not run for an object whose constructor
        // threw.
        state_->db.rollback();
        state_->open = false;
        state_->restoreDriver();
        if (state_->pgCancel)
            PQfreeCancel(state_->pgCancel);
        throw;
    }
}

ClientSqlScope::~ClientSqlScope()
{
    if (state_->handle && state_->active) {
        sqlite3_set_authorizer(state_->handle, nullptr, nullptr);
        sqlite3_progress_handler(state_->handle, 0, nullptr, nullptr);
        sqlite3_limit(state_->handle, SQLITE_LIMIT_LENGTH, state_->lengthBefore);
    }
    if (!state_->handle && state_->active)
        state_->restoreDriver();
    state_->active = false;
    if (state_->handle && state_->rules.readOnly)
        QSqlQuery(state_->db).exec(QStringLiteral("PRAGMA query_only = 0"));
    // Still open when commit() was not reached, or ended early on a refusal or a cancel; the
    // changes are then undone.
    if (state_->open)
        state_->db.rollback();
    if (state_->pgCancel)
        PQfreeCancel(state_->pgCancel);
}

// Ends the client's part, so that the server can add statements of its own to the same
// transaction. A second call returns at once: rows written after the first one are not judged when
// commit() calls this again. On PostgreSQL the written tables are put to mayWrite here, so such a
// refusal is thrown by pause() or commit() and not by exec().
void ClientSqlScope::pause()
{
    if (!state_->active)
        return;
    state_->active = false;
    if (!state_->handle && !state_->rules.readOnly && state_->open) {
        // What the engine counted as written in this transaction, whatever
        // the text's spelling: every table must pass the rules, and the
        // system catalogue (large objects live there) takes no client write.
        const QHash<QString, WriteCounts> now = ReadWriteCounts(state_->db);
        for (auto it = now.constBegin(); it != now.constEnd(); ++it) {
            // A table not counted at the start has zeros. With 5 inserted rows then and 8 now, the
            // scope wrote 3 and Insert is judged; an unchanged update count gives 0 and is passed
            // over.
            const WriteCounts before = state_->countsAtStart.value(it.key());
            const std::pair<qint64, WriteAction> written[] = {
                {it->inserted - before.inserted, WriteAction::Insert},
                {it->updated - before.updated, WriteAction::Update},
                {it->deleted - before.deleted, WriteAction::Delete}};
            for (const auto& [rows, action] : written) {
                if (rows <= 0)
                    continue;
                // The counts do not tell columns, so mayWrite gets an empty column name here even
                // for an update.
                QString refusal;
                if (it->catalogue)
                    refusal = QStringLiteral("This SQL text may not change the database's own tables.");
                else if (state_->rules.mayWrite)
                    refusal = state_->rules.mayWrite(action, it.key(), QString());
                else
                    refusal = QStringLiteral("This SQL text may not change data.");
                if (!refusal.isEmpty()) {
                    state_->refuse(refusal);
                    throw SqlError(refusal);
                }
            }
        }
    }

    if (state_->handle) {
        sqlite3_set_authorizer(state_->handle, nullptr, nullptr);
        sqlite3_progress_handler(state_->handle, 0, nullptr, nullptr);
        sqlite3_limit(state_->handle, SQLITE_LIMIT_LENGTH, state_->lengthBefore);
    } else {
        state_->restoreDriver();
    }
}

QString ClientSqlScope::refusal() const
{
    return state_->refusal;
}

// Checks the writes, then the cancel flag, and only then ends the transaction. A read-only SQLite
// scope has none and returns early. A cancelled scope throws with the transaction still open, and
// the destructor rolls it back.
void ClientSqlScope::commit()
{
    pause();
    if (!state_->open)
        return;
    // Nobody waits for the answer any more (or the stop's grace is over):
    // what the call wrote is not kept.
    if (state_->cancelled)
        throw SqlError(CancelledText());
    // Cleared before the attempt, so the destructor does not roll back again after a failed commit
    // was rolled back here.
    state_->open = false;
    if (!state_->db.commit()) {
        const QString message = state_->db.lastError().text();
        state_->db.rollback();
        throw SqlError(message);
    }
}

void ClientSqlScope::exec(const QString& statement)
{
    // Catches a cancel that came between two statements, when nothing was running that could be
    // interrupted.
    if (state_->cancelled)
        throw SqlError(CancelledText(), statement);
    QSqlQuery q(state_->db);
    if (q.exec(statement))
        return;
    // A cancel goes before a refusal and both before the engine's text, which may say no more than
    // that the statement was interrupted or not authorized.
    const QString message = state_->cancelled     ? CancelledText()
                            : state_->refusal.isEmpty() ? q.lastError().text()
                                                       : state_->refusal;
    throw SqlError(message, statement);
}

// The returned function may run on another thread while exec() waits. It holds a bare pointer to
// State, so it must not be called once the scope is gone.
std::function<void()> ClientSqlScope::canceller()
{
    State* state = state_.get();
    return [state] {
        // Set before the interrupts, so exec() already sees the flag when the stopped statement
        // returns and reports the cancel instead of the engine's error.
        state->cancelled = true;
        if (state->handle)
            sqlite3_interrupt(state->handle);
        // PQcancel only asks the server to stop the statement. Its result is not looked at; the
        // flag set above still makes later exec() and commit() calls fail.
        if (state->pgCancel) {
            char error[256];
            PQcancel(state->pgCancel, error, sizeof error);
        }
    };
}

bool ClientSqlScope::cancelled() const
{
    return state_->cancelled;
}

QString ClientSqlScope::CancelledText()
{
    return QStringLiteral("The SQL text was stopped: its client went away or the server is stopping.");
}

} // namespace prismara::sql
