/*
 * Serves the data calls of one client session: named SQL providers that it can retarget and open,
 * lookups, counts, deletes, scripts and log entries, over the connection DM().Conn. The
 * constructor hooks into changes applied through the providers: a guard checks rights, a
 * before-commit step checks account rules and writes the audit, and an after-commit step removes
 * released files. Client SQL is checked first and then run through RunClientRead, RunClientWrite
 * or RunScriptStatement under the session's user. Errors caught inside a method mostly end in
 * fail, which keeps the message for the client; those thrown outside a try block reach the caller.
 */
#include "server/methods/MethodAdmin.h"
#include "server/documents/ReplacedFiles.h"
#include "server/documents/StoredFiles.h"
#include "framework/core/IniSettings.h"
#include "framework/core/LetterPairs.h"
#include "framework/core/Log.h"
#include "platform/dataset/provider/ProviderSession.h"
#include "platform/rpc/RpcError.h"
#include "platform/rpc/Session.h"
#include "platform/sql/SqlError.h"
#include "platform/dataset/DataSetError.h"
#include "platform/sql/ClientText.h"
#include "server/core/ClientSql.h"
#include "server/core/DataModule.h"
#include "server/core/Rights.h"
#include "server/core/TableRights.h"
#include "server/core/SessionUser.h"
#include "server/datasource/ConnectionSettings.h"
#include "server/security/BoundSql.h"
#include "server/security/RecordAudit.h"
#include "server/security/SecLog.h"
#include "server/methods/ExceptionText.h"
#include "server/methods/SqlNames.h"
#include "common/wire/WireText.h"

#include "platform/sql/SqlLexer.h"

#include <QLocale>
#include <QMutex>
#include <QSqlError>
#include <QSqlQuery>

namespace prismara {

namespace {

// One row of the table below. The pointers refer to string literals, and addDesignedProviders
// copies them into each session's own provider items, so a session that changes its SQL does not
// alter the table.
struct DesignedProvider {
    const char* name;
    // May be empty: such a provider has only a name until the client gives it a text with
    // SetProviderSQL or SetProviderSQLEncr.
    const char* sql;
    const char* defaults;
};

// The providers every session starts with; their SQL texts are templates
// whose ":P1" the client fills with SetProviderParams.
const DesignedProvider kDesignedProviders[] = {
    {"ParamDS", "Select * From ValueListsD where List_id  = :P1", "1"},
    {"CommonDS", "Select * From  CustomFields", ""},
    // The password column is out of reach of client texts: the users'
    // provider names the columns it shows.
    {"SecUser",
     "Select User_id, Parent_id, User_name, Features, Op_Table, Expires, Expire_date, Expired, Phone, Email "
     "From secUsers\r\n\r\n:P1",
     "1"},
    {"User_log",
     "Select \r\n[secLog].*\r\n,[secUsers].[User_name],\r\n[Table_List].[Table_Name]\r\nFrom \r\n([secLog] inner join "
     "secUsers on \r\n(SecLog.User_Id=secUsers.User_ID) \r\n)\r\nleft join [Table_List] on "
     "([secLog].[Table_ID]=[Table_List].[Table_id])\r\n\r\n\r\n:P1\r\n\r\n",
     "1"},
    {"TableList", "Select * from [Table_List]\r\n :P1", "WHERE 1=1"},
    {"General", "Select  * \r\n :P1", ""},
    {"Lists",
     "Select \r\n[Lists].[List_Id] , [Lists].[Item_Id] , [Lists].[Name_a] , [Lists].[Name_e] , [Lists].[Can_Del] , "
     "[Lists].[Can_Edit]\r\nFrom \r\n[Lists]\r\n\r\nwhere List_id  = :P1",
     ""},
    {"List_Names",
     "Select \r\n[List_Names].[List_Id] , [List_Names].[Name_a] , [List_Names].[Is_system] , [List_Names].[Name_e] , "
     "[List_Names].[Can_Add]\r\nFrom \r\n[List_Names]",
     ""},
    {"GeneralSearch", "", ""},
    {"GeneralSearch2", "", ""},
    {"GeneralTable", "", ""},
    {"Value_Lists", "", ""},
    {"Value_ListD", "", ""},
};

} // namespace

namespace {

// Ignores letter case, because field names can come back in a different case from the one written
// here. Callers must handle -1, which means the delta does not carry the field.
int FieldIndex(const dataset::Delta& delta, const QString& name)
{
    for (int i = 0; i < delta.fields.size(); ++i)
        if (delta.fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace

TMethodAdmin::TMethodAdmin(rpc::Session& session)
    : session_(session), providerData_(std::make_unique<dataset::ProviderSession>([] { return DM().Conn.database(); }))
{
    // The providers are added after the list has its connection; addDesignedProviders then sets
    // the same connection on each item.
    provs_.setConnection(&DM().Conn);
    addDesignedProviders();
    // Each kind of row in a client's changes needs the table's right; the
    // account rules are checked again once the changes ran.
    providerData_->setApplyGuard([this](const QString&, const QString& table, dataset::ChangeKind kind) {
        // Looked up on each apply rather than captured when the session starts, so the check uses
        // the user logged in now.
        const TzSecUserInfo user = RequireSessionUser(session_);
        const TableKind tableKind = TableKinds::Read(DM().Conn).kindOf(table);
        // Whatever is neither an insert nor an update is judged as a delete.
        const sql::WriteAction action = kind == dataset::ChangeKind::Inserted   ? sql::WriteAction::Insert
                                        : kind == dataset::ChangeKind::Modified ? sql::WriteAction::Update
                                                                                : sql::WriteAction::Delete;
        const QString refusal = WriteRefusal(user, tableKind, action);
        if (!refusal.isEmpty())
            throw rpc::RpcError(refusal);
        // The state must be taken before the rows change, because the before-commit step compares
        // it with the state afterwards. The reset in the other branch keeps a snapshot left by a
        // failed apply from being compared with changes to another table.
        if (tableKind == TableKind::SecUsers)
            accountsBefore_ = AccountInvariants::Take(DM().Conn, user.User_id);
        else
            accountsBefore_.reset();
        if (kind == dataset::ChangeKind::Inserted)
            ownedColumns_.before(DM().Conn, tableKind, table);
    });
    // Throwing from this step stops the apply before it is committed. For User_pass, an edit is
    // refused only if the field changed and an insert only if it holds text: a new user sent with
    // an empty User_pass passes, one sent with "abc" does not. Deleted rows are not tested.
    providerData_->setBeforeCommit([this](QSqlDatabase& db, const QString& table, const dataset::Delta& delta) {
        const TableKind kind = TableKinds().kindOf(table);
        if (kind == TableKind::TableList)
            if (const QString refusal = TableListRefusal(db); !refusal.isEmpty())
                throw rpc::RpcError(refusal);
        // Passwords are set by the security calls alone, as hashes.
        if (kind == TableKind::SecUsers && FieldIndex(delta, QStringLiteral("User_pass")) >= 0)
            for (const dataset::DeltaRow& row : delta.rows)
                if (const int i = FieldIndex(delta, QStringLiteral("User_pass"));
                    row.kind == dataset::ChangeKind::Modified ? row.changed(i)
                                                              : row.kind == dataset::ChangeKind::Inserted
                                                                    && !row.current.value(i).toString().isEmpty())
                    throw rpc::RpcError(QStringLiteral("Access denied: passwords are set only through SetUserPassword."));
        if (accountsBefore_) {
            // Copied and cleared before the two checks below, since either may throw and the
            // snapshot must not outlive this apply.
            const AccountInvariants before = *accountsBefore_;
            accountsBefore_.reset();
            RequireGroupOrUserRight(RequireSessionUser(session_), delta);
            // Uses ActingUserId where the first snapshot used the user's own User_id; both name
            // the session's user, so the two states are taken from the same viewpoint.
            before.compare(AccountInvariants::Take(DM().Conn, ActingUserId()));
        }
        // Print counts, record numbers and who added a record are the server's.
        ownedColumns_.settle(DM().Conn, TableKinds::Read(DM().Conn).kindOf(table), table, delta, ActingUserId());
        // Comes last, after the checks that can refuse the changes and after the server's own
        // columns are settled.
        AuditRecordChanges(table, delta);
    });
    // A replaced, cleared or deleted stored picture leaves no file behind.
    providerData_->setAfterCommit([](QSqlDatabase&, const QString& table, const dataset::Delta& delta) {
        // The records are already committed here, so a file that cannot be removed is only logged;
        // an error passed on would make a stored change look failed.
        try {
            RemoveReleasedFiles(DM().Conn, table, delta);
        } catch (const std::exception& e) {
            WriteLogLine(QStringLiteral("RemoveReleasedFiles:") + QString::fromUtf8(e.what()));
        }
    });
}

TMethodAdmin::~TMethodAdmin()
{
    // Uploads of this session that no record took do not stay.
    try {
        // Which uploads were taken is looked up in the database, so with a closed connection
        // nothing is removed. The catch matters because an exception leaving a destructor ends the
        // process.
        if (DM().Conn.Connected())
            uploads_.removeUntaken(DM().Conn, StorageFolder(DM().Conn, false));
    } catch (const std::exception& e) {
        WriteLogLine(QStringLiteral("Pending uploads:") + QString::fromUtf8(e.what()));
    }
}

namespace {

// The column that names a record in the audit: AutoNo of a card-holder
// table, Emp_id of Employees; empty for tables whose changes are not audited.
QString AuditKeyColumn(const QString& table, TableKind kind)
{
    // Employees is listed in Table_List too, so its kind may read as card-holder.
    if (table.trimmed().compare(u"Employees", Qt::CaseInsensitive) == 0)
        return QStringLiteral("Emp_id");
    if (kind == TableKind::CardHolder || kind == TableKind::Employees)
        return QStringLiteral("AutoNo");
    return {};
}

// Both sides are lowered, so the spelling in Table_List need not match the caller's. A null result
// becomes 0 through toInt.
int AuditTableId(const QString& table)
{
    return BoundValue(DM().Conn, QStringLiteral("SELECT Table_id FROM Table_List WHERE lower(Table_Name) = lower(?)"), {table})
        .toInt();
}

} // namespace

void TMethodAdmin::RequireGroupOrUserRight(const TzSecUserInfo& user, const dataset::Delta& delta)
{
    // A new row is a group when its Parent_id is 0 (or not given).
    const int parent = FieldIndex(delta, QStringLiteral("Parent_id"));
    // Edits and deletes are passed over. A single refused row throws and so stops the whole apply,
    // including rows the user could have added alone.
    for (const dataset::DeltaRow& row : delta.rows) {
        if (row.kind != dataset::ChangeKind::Inserted)
            continue;
        // A null Parent_id reads as 0 through toInt and so counts as a group. A row with Parent_id
        // 0 needs GGAdd, and one with Parent_id 7 needs GAddUser.
        const bool group = parent < 0 || row.current.value(parent).toInt() == 0;
        if (group && !user.GGAdd)
            throw rpc::RpcError(QStringLiteral("Access denied: add groups"));
        if (!group && !user.GAddUser)
            throw rpc::RpcError(QStringLiteral("Access denied: add users"));
    }
}

void TMethodAdmin::AuditRecordChanges(const QString& table, const dataset::Delta& delta)
{
    // An empty key column means the table is not audited, so the lookup of its id is skipped as
    // well.
    const QString keyColumn = AuditKeyColumn(table, TableKinds::Read(DM().Conn).kindOf(table));
    if (keyColumn.isEmpty())
        return;
    const int tableId = AuditTableId(table);
    // Is -1 when the delta does not carry the key column; the audit rows are still written then,
    // with record number 0.
    const int key = FieldIndex(delta, keyColumn);
    QList<RecordChangeRow> rows;
    for (const dataset::DeltaRow& row : delta.rows) {
        RecordChangeRow audit;
        audit.tableId = tableId;
        switch (row.kind) {
        case dataset::ChangeKind::Inserted:
            audit.opTable = TableOp::Add_Data;
            audit.remark = QStringLiteral("Data Added");
            break;
        case dataset::ChangeKind::Modified:
            audit.opTable = TableOp::Edit_Data;
            audit.remark = QStringLiteral("Data Edited");
            break;
        case dataset::ChangeKind::Deleted:
            audit.opTable = TableOp::Delete_Data;
            audit.remark = QStringLiteral("Data Deleted");
            break;
        }
        // An edit that leaves the key alone may carry it only as it was.
        QVariant value = row.kind == dataset::ChangeKind::Deleted ? QVariant() : row.current.value(key);
        // Deleted rows start out null and so take the original key, as does an edit whose current
        // key is null. With an original Emp_id of 12, an untouched key is audited as 12, while a
        // key changed to 15 is audited as 15.
        if (value.isNull())
            value = row.original.value(key);
        audit.autoNo = key >= 0 ? value.toDouble() : 0;
        rows << audit;
    }
    // The user comes from the session, not from anything the client sent in the delta.
    WriteRecordAudit(DM().Conn, ActingUserId(), rows);
}

void TMethodAdmin::addDesignedProviders()
{
    // Names are not checked for duplicates here, so the names in the table must differ for lookups
    // by name to reach each provider.
    for (const DesignedProvider& d : kDesignedProviders) {
        Tx11ProviderItem* item = provs_.Providers().Add();
        item->setName(QString::fromLatin1(d.name));
        item->setCommandText(QString::fromLatin1(d.sql));
        item->setDefaultValues(QString::fromLatin1(d.defaults));
        item->SetConnection(&DM().Conn);
    }
}

void TMethodAdmin::EnsureConnected()
{
    // One mutex for all sessions, as the method is static. A second caller waits, then finds the
    // connection open and returns; without the lock both could see it closed and open it.
    static QMutex mutex;
    const QMutexLocker lock(&mutex);
    if (DM().Conn.Connected())
        return;
    // The string is built only when the connection has to be opened, and must be set before Open.
    DM().Conn.setConnectionString(BuildConnectionString());
    DM().Conn.Open();
}

// Leaves errorCode_ alone, so a method that reports codes has to reset it itself, as
// DeleteListItem does.
void TMethodAdmin::fail(const QString& label, const QString& message)
{
    errorText_ = message;
    WriteLogLine(label + u':' + message);
}

// Answers 0 when nobody is logged in, where RequireSessionUser is used by callers that cannot go
// on without a user.
qint32 TMethodAdmin::ActingUserId() const
{
    const auto user = SessionUser(session_);
    return user ? user->User_id : 0;
}

qint32 TMethodAdmin::CheckedUserId(qint32 passed) const
{
    // With user 5 logged in, a passed 5 is returned and a passed 7 throws, so a client cannot act
    // or log under another id.
    const TzSecUserInfo user = RequireSessionUser(session_);
    if (passed != user.User_id)
        throw rpc::RpcError(QStringLiteral("The user id %1 is not the logged-in user's.").arg(passed));
    return user.User_id;
}

void TMethodAdmin::ProvsUpdateError(qint32 errorCode, const QString& message)
{
    errorText_ = message;
    errorCode_ = errorCode;
    WriteLogLine(QStringLiteral("Update Error:") + QString::number(errorCode) + u':' + message);
}

// ---- Providers

// A provider's dataset opens on the server too (to check its text): it
// opens as a client read.
bool TMethodAdmin::openProviderAsClient(Tx11ProviderItem& item, const QString& params)
{
    EnsureConnected();
    const TzSecUserInfo user = RequireSessionUser(session_);
    // Checks the text with its parameters filled in, since the parameters can add SQL of their
    // own: in TableList, "WHERE 1=1" takes the place of :P1. It has to come before SetParams,
    // which opens the dataset.
    RequireSingleStatement(DM().Conn, DM().Conn.AdaptSQL(FillProviderTemplate(item.SqlTemplate(), params)));
    bool ok = false;
    RunClientRead(DM().Conn, user, [&] { ok = item.SetParams(params); });
    return ok;
}

bool TMethodAdmin::SetProviderParams(const QString& pProviderName, const QString& pParams)
{
    errorText_.clear();
    try {
        Tx11ProviderItem* item = findProviderOrLog(pProviderName);
        // False with an empty ErrorMessage means the provider was not found, as findProviderOrLog
        // writes only to the log; false with a message means opening it failed.
        if (!item)
            return false;
        return openProviderAsClient(*item, pParams);
    } catch (const std::exception& e) {
        fail(QStringLiteral("SetProviderParams"), ExceptionText(e));
        return false;
    }
}

Tx11ProviderItem* TMethodAdmin::findProviderOrLog(const QString& name)
{
    Tx11ProviderItem* item = provs_.Find(name);
    if (!item)
        WriteLogLine(QStringLiteral("\r\nSetParams: Provider name (") + name + QStringLiteral(") not found."));
    return item;
}

bool TMethodAdmin::SetProviderSQL(const QString& pProviderName, const QString& pSQL, const QString& pParams)
{
    errorText_.clear();
    try {
        Tx11ProviderItem* item = findProviderOrLog(pProviderName);
        if (!item)
            return false;
        // Stored before the open is tried, so the new text stays in the provider even if opening
        // it fails.
        item->setCommandText(pSQL);
        item->SetConnection(&DM().Conn);
        // Without parameters the text is only stored, neither checked nor opened here; a mistake
        // in it shows up when the provider is opened.
        if (!pParams.isEmpty())
            return openProviderAsClient(*item, pParams);
        return true;
    } catch (const std::exception& e) {
        fail(QStringLiteral("SetProviderSQL"), ExceptionText(e));
        return false;
    }
}

bool TMethodAdmin::SetProviderSQLEncr(const QString& pProviderName, const QString& pSQL, const QString& CRI)
{
    try {
        EnsureConnected();
        errorText_.clear();
        // The name arrives as letter pairs, while the SQL and the criteria arrive as wire text, so
        // each needs its own decoder.
        const QString name = DecodeLetterPairs(pProviderName);
        QString sql = DecodeWireText(pSQL);
        if (!CRI.isEmpty()) {
            // A criteria is a condition: kept inside its parentheses.
            QString criteria = DecodeWireText(CRI);
            // Turns the client's star wildcard into the one SQL LIKE knows: Name_a like 'Al*'
            // becomes Name_a like 'Al%'.
            criteria.replace(u'*', u'%');
            RequireCondition(DM().Conn, criteria);
            // "List_Id = 2" becomes "  where (List_Id = 2)" at the end of the statement, so a text
            // sent with criteria must not have a where clause of its own. The parentheses keep an
            // "or" in the criteria together.
            sql += QStringLiteral("  where (") + criteria + u')';
        }
        // Decoding and the criteria check are done by now, so a failure there leaves the provider
        // as it was. Unlike SetProviderSQL, an unknown name is not an error: the provider is
        // created.
        Tx11ProviderItem* item = provs_.Find(name);
        if (!item) {
            item = provs_.Providers().Add();
            item->setName(name);
        }
        // Closed before the text changes, so rows of the old statement are not left open under the
        // new one.
        item->GetDataSet()->close();
        item->setCommandText(sql);
        item->SetConnection(&DM().Conn);
        return true;
    } catch (const std::exception& e) {
        fail(QStringLiteral("SetProviderSQLEncr"), ExceptionText(e));
        return false;
    }
}

bool TMethodAdmin::RefreshProvider(const QString& pProviderName)
{
    try {
        Tx11ProviderItem* item = provs_.Find(pProviderName);
        // A provider that is missing or closed has no rows to bring up to date, which counts as
        // success.
        if (!item || !item->GetDataSet()->active())
            return true;
        const TzSecUserInfo user = RequireSessionUser(session_);
        // The text may have changed since the dataset was opened, and SetProviderSQL can store one
        // without checking it, so it is checked before each requery.
        RequireSingleStatement(DM().Conn, DM().Conn.AdaptSQL(item->CommandText()));
        RunClientRead(DM().Conn, user, [&] { provs_.RequeryProvider(pProviderName); });
        return true;
    } catch (const std::exception&) {
        // Keeps no message and logs nothing, so a caller that refreshes after its own work does
        // not lose its own error text.
        return false;
    }
}

bool TMethodAdmin::CloseProvider(const QString& pProviderName)
{
    errorText_.clear();
    try {
        Tx11ProviderItem* item = findProviderOrLog(pProviderName);
        if (!item)
            return false;
        // Only the dataset is closed; the provider keeps its name and SQL and can be opened again.
        item->GetDataSet()->close();
        return true;
    } catch (const std::exception& e) {
        fail(QStringLiteral("CloseProvider"), ExceptionText(e));
        return false;
    }
}

// ---- Data methods

qint32 TMethodAdmin::Get_Next_ID(const QString& TableName, const QString& FieldName, const QString& Criteria)
{
    EnsureConnected();
    const TzSecUserInfo user = RequireSessionUser(session_);
    QVariant next;
    try {
        RequireCondition(DM().Conn, Criteria);
        RunClientRead(DM().Conn, user, [&] { next = DM().Conn.GetNextID(TableName, FieldName, Criteria); });
    } catch (const sql::SqlError& e) {
        fail(QStringLiteral("Get_Next_ID"), e.message());
        return 0;
    }
    bool ok = false;
    // Text is read in the C locale, so the decimal sign is a point whatever the server's language.
    // A null result leaves ok false and throws below.
    const double value = next.typeId() == QMetaType::QString ? QLocale::c().toDouble(next.toString(), &ok)
                                                             : next.toDouble(&ok);
    // The range is tested before the cast, because casting a double outside the range of qint32 is
    // undefined. 2147483647 passes and 2147483648 throws; a fraction is cut off, so 12.7 gives 12.
    if (!ok || value > 2147483647.0 || value < -2147483648.0)
        throw rpc::RpcError(QStringLiteral("'%1' is not a valid integer value").arg(next.toString()));
    return static_cast<qint32>(value);
}

QString TMethodAdmin::DLookup(const QString& TableName, const QString& FieldName, const QString& Criteria)
{
    EnsureConnected();
    const TzSecUserInfo user = RequireSessionUser(session_);
    try {
        // The field is checked like a criteria, since it too goes into the SQL as text from the
        // client.
        RequireCondition(DM().Conn, FieldName);
        RequireCondition(DM().Conn, Criteria);
        QVariant v;
        RunClientRead(DM().Conn, user, [&] { v = DM().Conn.GetValue(TableName, FieldName, Criteria); });
        // A null value and a failed lookup both answer "0", so the result alone does not tell them
        // apart.
        return v.isNull() ? QStringLiteral("0") : v.toString();
    } catch (const std::exception& e) {
        fail(QStringLiteral("DLookup"), ExceptionText(e));
        return QStringLiteral("0");
    }
}

qint32 TMethodAdmin::DCount(const QString& TableName, const QString& Criteria)
{
    EnsureConnected();
    const TzSecUserInfo user = RequireSessionUser(session_);
    try {
        RequireCondition(DM().Conn, Criteria);
        int count = 0;
        // Only assigned when the read succeeds; a failure answers 0, the same as a table with no
        // matching rows.
        RunClientRead(DM().Conn, user, [&] { count = DM().Conn.GetCount(TableName, Criteria); });
        return count;
    } catch (const std::exception& e) {
        fail(QStringLiteral("DCount"), ExceptionText(e));
        return 0;
    }
}

bool TMethodAdmin::DeleteRecord(const QString& TableName, const QString& Criteria)
{
    EnsureConnected();
    const TzSecUserInfo user = RequireSessionUser(session_);
    // The named table's rule decides the call (a refusal is an error for the
    // client); on SQLite the engine checks every table the statement touches
    // as well.
    QString refusal;
    QString keyColumn;
    bool audited = false;
    try {
        const QString table = PlainName(TableName);
        const TableKind kind = TableKinds::Read(DM().Conn).kindOf(table);
        // Only kept here and thrown after the try, because the catch below would turn the refusal
        // into a plain false.
        refusal = WriteRefusal(user, kind, sql::WriteAction::Delete);
        keyColumn = AuditKeyColumn(table, kind);
        audited = !keyColumn.isEmpty();
        // A listed table made without the key column is audited without it.
        if (audited && !DM().Conn.GetFieldNames(table).contains(keyColumn, Qt::CaseInsensitive))
            keyColumn.clear();
    } catch (const std::exception& e) {
        fail(QStringLiteral("DeleteRecord"), ExceptionText(e));
        return false;
    }
    if (!refusal.isEmpty())
        throw rpc::RpcError(refusal);
    try {
        RequireCondition(DM().Conn, Criteria);
        QString statement = DM().Conn.AdaptSQL(QStringLiteral("Delete From ") + QuotedName(DM().Conn, TableName)
                                               + QStringLiteral(" where (") + Criteria + u')');
        // The deleted records' keys come back from the delete itself, so the
        // audit names exactly the rows that went.
        if (!keyColumn.isEmpty())
            statement += QStringLiteral(" RETURNING ") + DM().Conn.dialect().quoteIdentifier(keyColumn);
        // Checked once the statement is complete, criteria and RETURNING included, so the text
        // checked is the text run.
        RequireSingleStatement(DM().Conn, statement);
        QList<RecordChangeRow> audit;
        const auto remove = [&] {
            // Executed directly, as the statement went through AdaptSQL when it was built.
            QSqlQuery q(DM().Conn.database());
            if (!q.exec(statement))
                throw sql::SqlError(q.lastError().text(), statement);
            const RecordChangeRow deleted{TableOp::Delete_Data, 0, 0, QStringLiteral("Data Deleted")};
            if (!keyColumn.isEmpty()) {
                // Each returned row is one deleted record: if AutoNo 4, 5 and 9 went, three audit
                // rows carry those numbers.
                while (q.next()) {
                    audit << deleted;
                    audit.back().autoNo = q.value(0).toDouble();
                }
            } else if (audited) {
                // One audit row per deleted record, without a record number. If the driver cannot
                // tell the count it gives -1, and the loop does not run.
                for (int i = q.numRowsAffected(); i > 0; --i)
                    audit << deleted;
            }
        };
        const auto writeAudit = [&] {
            // Looked up once for all rows, and not at all when the delete matched nothing.
            const int tableId = audit.isEmpty() ? 0 : AuditTableId(PlainName(TableName));
            for (RecordChangeRow& row : audit)
                row.tableId = tableId;
            WriteRecordAudit(DM().Conn, ActingUserId(), audit);
        };
        RunClientWrite(DM().Conn, user, remove, writeAudit);
        return true;
    } catch (const std::exception& e) {
        fail(QStringLiteral("DeleteRecord"), ExceptionText(e));
        return false;
    }
}

bool TMethodAdmin::GetList(qint32 pList_id, QString& List)
{
    EnsureConnected();
    // Cleared first, so a failed call does not leave the client with an old list.
    List.clear();
    try {
        QSqlQuery q = DM().Conn.ExecuteSQL(QStringLiteral("Select [Row_id], [Row_data] From [ValueListsD] Where List_id=")
                                           + QString::number(pList_id) + QStringLiteral(" Order By [Row_id]"));
        QStringList items;
        while (q.next())
            items << q.value(0).toString() + u'.' + q.value(1).toString();
        // Rows 1 "Red" and 2 "Blue" give "1.Red|2.Blue"; a list without rows gives an empty text
        // and still answers true.
        List = items.join(u'|');
        return true;
    } catch (const std::exception& e) {
        fail(QStringLiteral("GetList"), ExceptionText(e));
        return false;
    }
}

bool TMethodAdmin::Exec(const QString& Ps)
{
    EnsureConnected();
    // Checked before the script is decoded, and outside the try, so a refusal reaches the client
    // as an error instead of false.
    RequireRight(session_, &TzSecUserInfo::TCreateEditTable, QStringLiteral("run scripts"));
    try {
        // The session's user is looked up again for each statement, so a login that ends during a
        // long script stops it at the next one. The first failure ends the loop and later
        // statements do not run.
        for (const QString& statement : sql::SplitSqlScript(DecodeWireText(Ps)))
            RunScriptStatement(DM().Conn, RequireSessionUser(session_), statement);
        return true;
    } catch (const std::exception& e) {
        fail(QStringLiteral("Exec"), ExceptionText(e));
        return false;
    }
}

bool TMethodAdmin::CheckIfTableExist(const QString& TableName)
{
    EnsureConnected();
    try {
        // PostgreSQL stores every name folded to lower case (docs/platform.md).
        const QString name = DM().Conn.dialect().foldIdentifier(TableName);
        return DM().Conn.GetTableNames(false).contains(name, Qt::CaseSensitive);
    } catch (const std::exception& e) {
        fail(QStringLiteral("CheckIfTableExist"), ExceptionText(e));
        return false;
    }
}

QString TMethodAdmin::ListExistingTables()
{
    EnsureConnected();
    try {
        // Read once before the loop, so each Table_List row is matched in memory instead of
        // costing a query.
        const QStringList existing = DM().Conn.GetTableNames(false);
        QSqlQuery q = DM().Conn.ExecuteSQL(QStringLiteral("Select [Table_Name] From [Table_List] Order By [Table_id]"));
        QStringList names;
        while (q.next()) {
            const QString name = q.value(0).toString();
            // SQLite matches table names in any letter case, as the database does.
            if (!name.isEmpty() && existing.contains(DM().Conn.dialect().foldIdentifier(name), Qt::CaseInsensitive))
                names << name;
        }
        // Names keep the spelling of Table_List and the order of Table_id; folding is used only
        // for the comparison.
        return names.join(QStringLiteral("\r\n"));
    } catch (const std::exception& e) {
        fail(QStringLiteral("ListExistingTables"), ExceptionText(e));
        return {};
    }
}

bool TMethodAdmin::GetConnectionType(bool& ISAccess)
{
    // Set first, so every way out that returns false also leaves it false.
    ISAccess = false;
    const QString name = ReadIniSetting(QStringLiteral("Connection"), QStringLiteral("DataSource"), QString()).toString();
    if (name.trimmed().isEmpty())
        return false;
    TMMConnectionSettings source;
    if (!source.Read(name))
        return false;
    // Answers from the saved settings and does not open the database. True stands for a SQLite
    // file as the data source.
    ISAccess = source.Engine == EngineSqliteFile;
    return true;
}

void TMethodAdmin::UpdateLogUser(qint32 pUser_ID, qint32 op_Security, qint32 op_Table, const QString& pRemarks,
                                 qint16 PTable_ID, double PAutoNo)
{
    EnsureConnected();
    // The passed id must match the session before anything is logged. There is no try here, so a
    // failed write reaches the caller as an error.
    const qint32 user = CheckedUserId(pUser_ID);
    WriteSecLog(DM().Conn, user, op_Security, op_Table, pRemarks, PTable_ID, PAutoNo);
}

bool TMethodAdmin::FreeFileList(qint32 Index)
{
    // Release answers whether the index could be freed; if not, the client gets false and a
    // message naming the index, such as "List index out of bounds (3)".
    if (fileList_.Release(Index))
        return true;
    fail(QStringLiteral("FreeFileList"), QStringLiteral("List index out of bounds (%1)").arg(Index));
    return false;
}

} // namespace prismara
