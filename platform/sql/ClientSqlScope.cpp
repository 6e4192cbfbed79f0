#include "platform/sql/ClientSqlScope.h"

#include "platform/sql/ClientText.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <sqlite3.h>

namespace prismara::sql {

QString ClientRoleName()
{
    return QStringLiteral("prismara_client");
}

QString ClientRoleFor(bool userLog, bool terminalSettings)
{
    if (userLog && terminalSettings)
        return ClientRoleName() + QStringLiteral("_full");
    if (userLog)
        return ClientRoleName() + QStringLiteral("_log");
    if (terminalSettings)
        return ClientRoleName() + QStringLiteral("_admin");
    return ClientRoleName();
}

struct ClientSqlScope::State {
    QSqlDatabase db;
    ClientSqlRules rules;
    ClientEngine engine = ClientEngine::Sqlite;
    sqlite3* handle = nullptr;
    bool open = false;    // transaction running
    bool active = true;   // the client's statements are being checked
    QString refusal;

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

int Authorize(void* data, int action, const char* a1, const char* a2, const char* /*dbName*/, const char* /*trigger*/)
{
    auto* state = static_cast<ClientSqlScope::State*>(data);
    if (!state->active)
        return SQLITE_OK;
    const ClientSqlRules& rules = state->rules;
    const QString arg1 = Text(a1);
    const QString arg2 = Text(a2);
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
    case SQLITE_FUNCTION:
        return SQLITE_OK;
    case SQLITE_READ: {
        if (!rules.mayRead)
            return SQLITE_OK;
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
    case SQLITE_UPDATE: return write(WriteAction::Update, arg1, arg2);
    case SQLITE_DELETE: return write(WriteAction::Delete, arg1, QString());
    case SQLITE_CREATE_TABLE: return write(WriteAction::CreateTable, arg1, QString());
    case SQLITE_DROP_TABLE: return write(WriteAction::DropTable, arg1, QString());
    case SQLITE_ALTER_TABLE: return write(WriteAction::AlterTable, arg2, QString());
    case SQLITE_CREATE_INDEX:
    case SQLITE_DROP_INDEX: return write(WriteAction::AlterTable, arg2, QString());
    default:
        // Views, triggers, temporary objects, ATTACH, transactions, virtual
        // tables and the rest are never a client's business.
        state->refuse(QStringLiteral("This kind of SQL statement is not allowed here."));
        return SQLITE_DENY;
    }
}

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

void PrepareClientRole(QSqlDatabase& db)
{
    if (ClientEngineForDriver(db.driverName()) != ClientEngine::Postgres)
        return;
    // One block, so the column grants of secUsers are never seen half made.
    // Several servers may prepare databases of one cluster at once: a role or
    // membership made by the other one is fine.
    const QString role = ClientRoleName();
    Run(db, QStringLiteral(R"(DO $$
DECLARE cols text; r text; s text := current_schema();
BEGIN
  BEGIN CREATE ROLE %1 NOLOGIN;
  EXCEPTION WHEN duplicate_object OR unique_violation THEN NULL; END;
  BEGIN EXECUTE format('GRANT %1 TO %I', current_user);
  EXCEPTION WHEN insufficient_privilege OR unique_violation OR invalid_grant_operation THEN NULL; END;
  EXECUTE format('GRANT USAGE ON SCHEMA %I TO %1', s);
  EXECUTE format('GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA %I TO %1', s);
  EXECUTE format('GRANT USAGE, SELECT, UPDATE ON ALL SEQUENCES IN SCHEMA %I TO %1', s);
  EXECUTE format('ALTER DEFAULT PRIVILEGES IN SCHEMA %I GRANT SELECT, INSERT, UPDATE, DELETE ON TABLES TO %1', s);
  EXECUTE format('ALTER DEFAULT PRIVILEGES IN SCHEMA %I GRANT USAGE, SELECT, UPDATE ON SEQUENCES TO %1', s);
  IF to_regclass(quote_ident(s) || '.secusers') IS NOT NULL THEN
    EXECUTE format('REVOKE ALL ON %I.secusers FROM %1', s);
    SELECT string_agg(quote_ident(attname), ', ') INTO cols FROM pg_attribute
      WHERE attrelid = to_regclass(quote_ident(s) || '.secusers') AND attnum > 0 AND NOT attisdropped
        AND attname <> 'user_pass';
    EXECUTE format('GRANT SELECT (%s), INSERT (%s), UPDATE (%s), REFERENCES (%s) ON %I.secusers TO %1',
                   cols, cols, cols, cols, s);
    EXECUTE format('GRANT DELETE ON %I.secusers TO %1', s);
  END IF;
  FOREACH r IN ARRAY ARRAY['%1_log', '%1_admin', '%1_full'] LOOP
    BEGIN EXECUTE format('CREATE ROLE %I NOLOGIN', r);
    EXCEPTION WHEN duplicate_object OR unique_violation THEN NULL; END;
    BEGIN EXECUTE format('GRANT %I TO %I', r, current_user);
    EXCEPTION WHEN insufficient_privilege OR unique_violation OR invalid_grant_operation THEN NULL; END;
  END LOOP;
  BEGIN GRANT %1 TO %1_log, %1_admin; GRANT %1_log, %1_admin TO %1_full;
  EXCEPTION WHEN insufficient_privilege OR unique_violation OR invalid_grant_operation THEN NULL; END;
  IF to_regclass(quote_ident(s) || '.server_secrets') IS NOT NULL THEN
    EXECUTE format('REVOKE ALL ON %I.server_secrets FROM %1', s);
  END IF;
  IF to_regclass(quote_ident(s) || '.seclog') IS NOT NULL THEN
    EXECUTE format('REVOKE ALL ON %I.seclog FROM %1', s);
    EXECUTE format('GRANT SELECT ON %I.seclog TO %1_log', s);
  END IF;
  IF to_regclass(quote_ident(s) || '.clocks') IS NOT NULL THEN
    EXECUTE format('REVOKE SELECT ON %I.clocks FROM %1', s);
    SELECT string_agg(quote_ident(attname), ', ') INTO cols FROM pg_attribute
      WHERE attrelid = to_regclass(quote_ident(s) || '.clocks') AND attnum > 0 AND NOT attisdropped
        AND attname <> 'settings';
    EXECUTE format('GRANT SELECT (%s) ON %I.clocks TO %1', cols, s);
    EXECUTE format('GRANT SELECT ON %I.clocks TO %1_admin', s);
  END IF;
END $$)")
                    .arg(role));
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
            Run(state_->db, QStringLiteral("PRAGMA query_only = 1"));
        } else {
            if (!state_->db.transaction())
                throw SqlError(QStringLiteral("Could not start a transaction: %1").arg(state_->db.lastError().text()));
            state_->open = true;
        }
        sqlite3_set_authorizer(state_->handle, &Authorize, state_.get());
        return;
    }
    if (!state_->db.transaction())
        throw SqlError(QStringLiteral("Could not start a transaction: %1").arg(state_->db.lastError().text()));
    state_->open = true;
    try {
        if (state_->rules.readOnly)
            Run(state_->db, QStringLiteral("SET TRANSACTION READ ONLY"));
        Run(state_->db, QStringLiteral("SET LOCAL ROLE ")
                            + ClientRoleFor(state_->rules.mayReadUserLog, state_->rules.mayReadTerminalSettings));
    } catch (...) {
        state_->db.rollback();
        state_->open = false;
        throw;
    }
}

ClientSqlScope::~ClientSqlScope()
{
    pause();
    if (state_->handle && state_->rules.readOnly)
        QSqlQuery(state_->db).exec(QStringLiteral("PRAGMA query_only = 0"));
    if (state_->open)
        state_->db.rollback();
}

void ClientSqlScope::pause()
{
    if (!state_->active)
        return;
    state_->active = false;
    if (state_->handle) {
        sqlite3_set_authorizer(state_->handle, nullptr, nullptr);
    } else if (state_->open) {
        // A failed statement leaves the transaction unusable; the rollback
        // that follows ends the role with it.
        QSqlQuery(state_->db).exec(QStringLiteral("RESET ROLE"));
    }
}

QString ClientSqlScope::refusal() const
{
    return state_->refusal;
}

void ClientSqlScope::commit()
{
    pause();
    if (!state_->open)
        return;
    state_->open = false;
    if (!state_->db.commit()) {
        const QString message = state_->db.lastError().text();
        state_->db.rollback();
        throw SqlError(message);
    }
}

void ClientSqlScope::exec(const QString& statement)
{
    QSqlQuery q(state_->db);
    if (q.exec(statement))
        return;
    const QString message = state_->refusal.isEmpty() ? q.lastError().text() : state_->refusal;
    throw SqlError(message, statement);
}

} // namespace prismara::sql
