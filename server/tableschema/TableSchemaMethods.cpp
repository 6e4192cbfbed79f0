// TMethodAdmin's methods for card-holder tables: creation, description,
// changes, migration, and the maintenance of their rows and pictures.
#include "common/tableddl/TableDdl.h"
#include "server/core/TableRights.h"
#include "common/tableop/TableOperation.h"
#include "framework/core/AppPaths.h"
#include "framework/core/Log.h"
#include "framework/data/Tx11AdoDataSet.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/rpc/RpcError.h"
#include "platform/sql/SqlDialect.h"
#include "platform/sql/SqlError.h"
#include "server/core/DataModule.h"
#include "server/core/Rights.h"
#include "server/documents/StoredFiles.h"
#include "server/methods/ExceptionText.h"
#include "server/methods/MethodAdmin.h"
#include "server/security/SecLog.h"
#include "server/methods/SqlNames.h"
#include "server/methods/StreamCopy.h"
#include "server/tableschema/LoadTableData.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonValue>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <atomic>
#include <memory>

namespace prismara {

namespace {

const QString kTableRight = QStringLiteral("create or edit tables");

// A query on the session's connection with bound values; throws sql::SqlError.
QSqlQuery Bound(const QString& tsql, const QVariantList& values)
{
    QSqlDatabase db = DM().Conn.database();
    QSqlQuery q(db);
    // Callers write T-SQL with ? marks; the adapted text is what gets prepared and what an error
    // quotes.
    const QString sql = DM().Conn.AdaptSQL(tsql);
    if (!q.prepare(sql))
        throw sql::SqlError(q.lastError().text(), sql);
    // Values are matched to the ? marks by position, so the list must follow their order in the
    // statement.
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec())
        throw sql::SqlError(q.lastError().text(), sql);
    // The query has run but stands before its first row: callers need next() before value().
    return q;
}

// A Table_List value of the table named (letter case ignored), or "0".
QString TableListValue(const QString& column, const QString& tableName)
{
    // A placeholder can stand for a value but not for a column name, so column goes into the text
    // itself; pass only fixed names here.
    QSqlQuery q = Bound(QStringLiteral("Select [%1] From [Table_List] Where Upper([Table_Name]) = Upper(?)").arg(column),
                        {tableName});
    if (q.next() && !q.value(0).isNull())
        return q.value(0).toString();
    // A missing row and a NULL give the same "0", so callers cannot tell them apart.
    return QStringLiteral("0");
}

// One entry of the Lists text in Table_List: a column name and the id that follows its first
// semicolon, empty if there is none.
struct ListField {
    QString name;
    QString listId;
};

QList<ListField> ParseListFields(const QString& text)
{
    // Entries are parted by bars, and empty ones are dropped. "City;12| Street" gives City with id
    // 12 and Street with an empty id; only the first semicolon splits, so "A;1;2" keeps "1;2" as
    // the id.
    QList<ListField> out;
    for (const QString& item : text.split(u'|', Qt::SkipEmptyParts)) {
        const QString t = item.trimmed();
        const qsizetype semi = t.indexOf(u';');
        out.append(semi < 0 ? ListField{t, QString()} : ListField{t.left(semi), t.mid(semi + 1)});
    }
    return out;
}

// The list id of the last entry naming the column, or nothing.
std::optional<QString> FindListField(const QList<ListField>& fields, const QString& name)
{
    // The loop runs on after a match so that the last entry wins. An entry without an id gives an
    // empty string, which differs from no entry at all.
    std::optional<QString> found;
    for (const ListField& f : fields)
        if (f.name.toUpper() == name.toUpper())
            found = f.listId;
    return found;
}

bool IsPictureBlob(int adoType)
{
    // Goes by the type name AdoTypeName gives, so any ADO type mapped to varbinary(max) counts as
    // a picture.
    return TTable_Operation::AdoTypeName(adoType) == u"varbinary(max)";
}

// The Table_List row of a new table; throws on failure. Its id.
// Table design reaches card tables only: never a system table, whatever
// Table_List says.
void RequireCardTableName(const QString& tableName)
{
    QString plain;
    try {
        plain = PlainName(tableName);
    } catch (const std::exception&) {
        return;  // no name at all: each call refuses it in its own way
    }
    // The test uses the plain name, while the message quotes the name as the caller sent it.
    if (IsSystemTableName(plain))
        throw rpc::RpcError(QStringLiteral("Access denied: %1 is a system table.").arg(tableName));
}

int InsertTableListRow(const QString& tableName)
{
    RequireCardTableName(tableName);
    // The next id is fetched first and then inserted as an ordinary value, so it can be returned
    // without reading the row back.
    const int id = static_cast<int>(DM().Conn.GetNextID(QStringLiteral("Table_List"), QStringLiteral("Table_id"),
                                                        QString()).toDouble());
    // The display name starts out equal to the table name.
    Bound(QStringLiteral("Insert Into [Table_List]([Table_id] , [Table_Name] , [Table_Display_Name])  Values (?, ?, ?)"),
          {id, tableName, tableName});
    return id;
}

// Stores the field list, list-fields text and parent column of a listed
// table; a table without a row is left alone. Throws on failure.
void WriteTableListSchema(const QString& TableName, const QString& SchemaFileName, const QString& ListFields,
                          const QString& ParentField)
{
    // Empty arguments do not all mean the same: an empty ParentField or ListFields keeps the
    // stored value, while an empty SchemaFileName sets TableSchema to NULL.
    RequireCardTableName(TableName);
    QSqlQuery found = Bound(QStringLiteral("Select [Table_id] From [Table_List] Where Upper([Table_Name]) = Upper(?)"),
                            {TableName});
    if (!found.next())
        return;
    // The later updates go by this id, so the name is matched only once.
    const QVariant id = found.value(0);
    if (!ParentField.isEmpty())
        Bound(QStringLiteral("Update [Table_List] Set [ParentField] = ? Where [Table_id] = ?"), {ParentField, id});
    if (!ListFields.isEmpty())
        Bound(QStringLiteral("Update [Table_List] Set [Lists] = ? Where [Table_id] = ?"), {ListFields, id});
    // A null value of byte array type: without a file it is bound as NULL by the last update.
    QVariant schema(QMetaType(QMetaType::QByteArray));
    if (!SchemaFileName.isEmpty()) {
        QFile file(SchemaFileName);
        if (!file.open(QIODevice::ReadOnly))
            throw rpc::RpcError(file.errorString());
        schema = file.readAll();
    }
    Bound(QStringLiteral("Update [Table_List] Set [TableSchema] = ? Where [Table_id] = ?"), {schema, id});
}

// One transaction on the session's connection: rolled back unless commit()
// is reached, so a failure at any step leaves nothing behind.
class SchemaTransaction {
public:
    // The handle refers to the session's connection rather than a new one, so statements run
    // through Bound() belong to this transaction too.
    SchemaTransaction() : db_(DM().Conn.database())
    {
        // If this throws, the destructor does not run, so there is no rollback of a transaction
        // that never began.
        if (!db_.transaction())
            throw sql::SqlError(db_.lastError().text());
    }
    ~SchemaTransaction()
    {
        // Also runs while an exception leaves the scope, so the rollback is done before the
        // surrounding catch block starts.
        if (open_)
            db_.rollback();
    }
    void commit()
    {
        // A failed commit leaves open_ true, and the destructor then rolls back.
        if (!db_.commit())
            throw sql::SqlError(db_.lastError().text());
        open_ = false;
    }
    QSqlDatabase& db() { return db_; }

private:
    QSqlDatabase db_;
    bool open_ = true;
};

// Creates the designed table and registers it, inside the caller's transaction.
void CreateAndRegister(const QString& tableName, TTable_Operation& op, const QString& schemaFile)
{
    QSqlDatabase db = DM().Conn.database();
    QString error;
    // The DDL runs on the same connection as the caller's transaction; its error text becomes an
    // exception, which is what makes that transaction roll back.
    if (!ExecDdlStatements(db, BuildCreateTableSQL(DM().Conn.dialect(), op, tableName), &error))
        throw sql::SqlError(error);
    // Has to come before WriteTableListSchema, which looks the row up by name and does nothing if
    // it is not there.
    InsertTableListRow(tableName);
    WriteTableListSchema(tableName, schemaFile, op.ListFieldsText, op.ParentFieldName);
}

qint64 NextAutoNo(const QString& table)
{
    // The id passes through a double, which holds whole numbers exactly up to 2^53.
    return static_cast<qint64>(DM().Conn.GetNextID(table, QStringLiteral("AutoNo"), QString()).toDouble());
}

} // namespace

void TMethodAdmin::audit(const QString& remark, const QString& tableName)
{
    // The table name is appended directly, so each remark has to bring its own closing colon.
    WriteSecLog(DM().Conn, ActingUserId(), 0, 1, remark + tableName, 0, 0);
}

QString TMethodAdmin::receiveFieldList(const rpc::StreamPtr& stream, const rpc::CallbackPtr& callback,
                                       TTable_Operation& op)
{
    // An empty result means failure with errorText_ already set, so callers just return false. A
    // copy that cannot be reopened throws instead.
    if (!stream) {
        errorText_ = QStringLiteral("No table schema was sent.");
        return {};
    }
    // The file stays after this call: callers pass its path on, and WriteTableListSchema stores
    // its content as TableSchema.
    const QString file = TTable_Operation::NewTempFileName(QStringLiteral(".xml"), true);
    QString error;
    if (!CopyStreamToFile(*stream, file, callback.get(), &error)) {
        errorText_ = error;
        return {};
    }
    QFile upload(file);
    if (!upload.open(QIODevice::ReadOnly))
        throw rpc::RpcError(upload.errorString());
    // op now holds the designed fields together with the list-fields text and parent field that
    // callers store later.
    op.LoadFieldListPacket(upload.readAll());
    return file;
}

int TMethodAdmin::AddNewTable(const QString& TableName, const QString& SchemaFileName, const QString& ListFields,
                              const QString& ParentField)
{
    try {
        if (TableName.isEmpty())
            errorText_ = QStringLiteral("Table Name Is empty");
        // The row has to exist before updateTableList, which finds it by name.
        const int id = InsertTableListRow(TableName);
        // Exceptions in here are caught by updateTableList itself, so they do not reach the catch
        // below and the new id is still returned.
        updateTableList(TableName, SchemaFileName, ListFields, ParentField);
        DM().Conn.RequeryAll();
        return id;
    } catch (const std::exception& e) {
        fail(QStringLiteral("AddNewTable"), ExceptionText(e));
        return 0;
    }
}

void TMethodAdmin::updateTableList(const QString& TableName, const QString& SchemaFileName, const QString& ListFields,
                                   const QString& ParentField)
{
    // The catching form of WriteTableListSchema, for calls outside a SchemaTransaction. Inside
    // one, WriteTableListSchema is called directly, because the exception has to get out for the
    // rollback to happen.
    try {
        WriteTableListSchema(TableName, SchemaFileName, ListFields, ParentField);
    } catch (const std::exception& e) {
        fail(QStringLiteral("Update_Schema"), ExceptionText(e));
    }
}

void TMethodAdmin::Update_TableList_Schema(const QString& TableName, const QString& SchemaFileName,
                                           const QString& ListFields, const QString& ParentField)
{
    EnsureConnected();
    RequireRight(session_, &TzSecUserInfo::TCreateEditTable, kTableRight);
    // An empty name skips the check and goes on; it clears the stored field list.
    if (!SchemaFileName.isEmpty()) {
        // Only the server's own temporary files may be stored from here.
        const QFileInfo info(SchemaFileName);
        // isFile() comes first because canonicalPath() is empty for a file that does not exist.
        // The folders are compared with links and ".." resolved, and must be equal: a file in a
        // subfolder of Temp is refused as well.
        if (!info.isFile() || info.canonicalPath() != QDir(TempFolder()).canonicalPath()) {
            fail(QStringLiteral("Update_Schema"), QStringLiteral("The schema file is not a file of the server."));
            return;
        }
    }
    updateTableList(TableName, SchemaFileName, ListFields, ParentField);
}

bool TMethodAdmin::CreateTableSchema(const QString& TableName, const rpc::StreamPtr& XMLStream,
                                     const rpc::CallbackPtr& pCallBack, qint32 UserID)
{
    EnsureConnected();
    CheckedUserId(UserID);
    RequireRight(session_, &TzSecUserInfo::TCreateEditTable, kTableRight);
    // Stands before the try, so a refusal reaches the caller as an exception and not as false.
    RequireCardTableName(TableName);
    try {
        TTable_Operation op;
        // The upload is received before the transaction opens, so a slow client holds no database
        // lock.
        const QString file = receiveFieldList(XMLStream, pCallBack, op);
        if (file.isEmpty())
            return false;
        // The table, its Table_List row and its field list stand or fall together.
        SchemaTransaction transaction;
        // If this throws, the transaction is destroyed and rolled back before the catch block
        // reports the failure.
        CreateAndRegister(TableName, op, file);
        transaction.commit();
        DM().Conn.RequeryAll();
        // Written after the commit: the log uses the same connection, so an entry made earlier
        // would have depended on the transaction's outcome.
        audit(QStringLiteral("New  Table Created :"), TableName);
        return true;
    } catch (const std::exception& e) {
        fail(QStringLiteral("CreateTableSchema"), ExceptionText(e));
        return false;
    }
}

rpc::StreamPtr TMethodAdmin::GetTableSchema(const QString& TableName, const rpc::CallbackPtr& pCallBack, qint32 UserID,
                                            qint32& FIndex)
{
    EnsureConnected();
    CheckedUserId(UserID);
    const QString table = PlainName(TableName);
    QSqlDatabase db = DM().Conn.database();
    const sql::SqlDialect& dialect = DM().Conn.dialect();
    // A missing table has no columns: its datapacket is empty.
    const auto actual = dialect.findTable(db, table);
    // With no table the list is empty and the loop below does not run, which is why *actual may be
    // used inside it.
    const QList<sql::ColumnInfo> columns = actual ? DM().Conn.OpenSchemaColumns(*actual) : QList<sql::ColumnInfo>();
    const QString parent = TableListValue(QStringLiteral("ParentField"), TableName);
    const QList<ListField> lists = ParseListFields(TableListValue(QStringLiteral("Lists"), TableName));

    TTable_Operation op;
    dataset::ClientDataSet& s = *op.SchemaSet;
    int i = 1;
    for (const sql::ColumnInfo& c : columns) {
        // Only a column of length 1024 can be a list or parent column. A column of another length
        // is described as an ordinary one even if Lists or ParentField names it.
        const auto listId = c.maxLength == 1024 ? FindListField(lists, c.name) : std::nullopt;
        const bool isParent = c.maxLength == 1024 && c.name.compare(parent, Qt::CaseInsensitive) == 0;
        s.insert();
        s.setValue(QStringLiteral("COLUMN_NAME"), c.name);
        // A list column reports "8" in place of its real type; its list id goes into List_ID
        // below.
        s.setValue(QStringLiteral("DATA_TYPE"), listId ? QStringLiteral("8") : QString::number(c.adoType));
        // A negative length, precision or scale becomes a null value in the description.
        s.setValue(QStringLiteral("CHARACTER_MAXIMUM_LENGTH"), c.maxLength < 0 ? QVariant() : QVariant(c.maxLength));
        s.setValue(QStringLiteral("NUMERIC_PRECISION"), c.precision < 0 ? QVariant() : QVariant(c.precision));
        s.setValue(QStringLiteral("NUMERIC_SCALE"), c.scale < 0 ? QVariant() : QVariant(c.scale));
        // Length 2048 is what UpgradeImageToArchive gives its file name columns, so those are
        // described as images.
        s.setValue(QStringLiteral("IsImage"), c.maxLength == 2048 || c.maxLength == 254);
        s.setValue(QStringLiteral("Field_id"), i);
        s.setValue(QStringLiteral("ISUnique"), TTable_Operation::FindIndexOnField(db, *actual, c.name).unique);
        // An entry without an id gives 0 here, the same as no entry; ISList is what tells the two
        // apart.
        s.setValue(QStringLiteral("List_ID"), listId ? listId->toInt() : 0);
        s.setValue(QStringLiteral("ISColor"), isParent);
        s.setValue(QStringLiteral("ISList"), listId.has_value());
        s.setValue(QStringLiteral("IsParentF"), isParent);
        s.post();
        ++i;
    }
    op.SaveSchemaToFile();
    // The description leaves through the file that SaveSchemaToFile has just written.
    return handOut(op.SchemaFileName, 0, FIndex);
}

bool TMethodAdmin::MigrateTableData(const QString& TableName, const QString& TableStruct,
                                    const rpc::StreamPtr& pFileData, const rpc::CallbackPtr& pCallBack, qint32 UserID)
{
    EnsureConnected();
    const qint32 user = CheckedUserId(UserID);
    RequireRight(session_, &TzSecUserInfo::TCreateEditTable, kTableRight);
    RequireCardTableName(TableName);
    // Declared outside the try so that the handler can delete picture files when the commit fails
    // after a successful load.
    QStringList storedFiles;
    try {
        // Called only for its exception: RequireCardTableName lets a text without any name pass,
        // and it has to fail here.
        PlainName(TableName);
        QSqlQuery count = Bound(QStringLiteral("Select Count(*) From [Table_List] Where Upper([Table_Name]) = Upper(?)"),
                                {TableName});
        // Decides two things below: whether the table is created first, and whether picture fields
        // may go to stored files.
        const bool registered = count.next() && count.value(0).toInt() > 0;
        // The rows arrive before the transaction opens: no lock is held
        // while a client sends.
        std::unique_ptr<ReceivedUpload> upload;
        // Without file data no rows are loaded, and an unregistered table is just created. upload
        // is declared before the transaction, so its temporary file outlives it.
        if (pFileData) {
            upload = std::make_unique<ReceivedUpload>(*pFileData, pCallBack.get());
            if (!upload->ok())
                throw rpc::RpcError(upload->error());
        }
        // A new table comes as the designer's field list, never as SQL text;
        // creating, registering and loading it are one transaction, so a
        // failed load leaves no table behind and a retry starts afresh.
        SchemaTransaction transaction;
        if (!registered) {
            TTable_Operation op;
            // The field list is needed only for an unregistered table; for a registered one
            // TableStruct is ignored.
            if (TableStruct.trimmed().isEmpty())
                throw rpc::RpcError(QStringLiteral("No table schema was sent."));
            // The text is also written to a file because CreateAndRegister takes the field list to
            // store as a path.
            const QString file = TTable_Operation::NewTempFileName(QStringLiteral(".xml"), true);
            QFile schema(file);
            if (!schema.open(QIODevice::WriteOnly) || schema.write(TableStruct.toUtf8()) < 0)
                throw rpc::RpcError(schema.errorString());
            // Closing writes out buffered bytes; without it the file could be read back incomplete
            // while still open here.
            schema.close();
            op.LoadFieldListPacket(TableStruct.toUtf8());
            CreateAndRegister(TableName, op, file);
        }
        if (upload) {
            QString error;
            // A false result means the load has already deleted its own files and added none to
            // storedFiles. Throwing then undoes the table and its registration as well.
            if (!LoadTableDataFromFile(TableName, upload->fileName(), registered, user, pCallBack.get(), DM().Conn,
                                       &storedFiles, &error))
                throw rpc::RpcError(error);
        }
        transaction.commit();
        DM().Conn.RequeryAll();
        audit(QStringLiteral("Migrated and New  Table Created :"), TableName);
        return true;
    } catch (const std::exception& e) {
        for (const QString& f : storedFiles)
            QFile::remove(f);
        fail(QStringLiteral("MigrateTableData"), ExceptionText(e));
        // The transaction has been rolled back by the time this handler runs, so this entry is not
        // undone with it.
        audit(QStringLiteral("Migrate and New  Table Failed :"), TableName);
        return false;
    }
}

bool TMethodAdmin::UpdateTableSchema(const QString& TableName, const rpc::StreamPtr& XMLStream,
                                     const QString& DeletedField, const QString& FieldNameChange,
                                     const rpc::CallbackPtr& pCallBack, qint32 UserID)
{
    EnsureConnected();
    CheckedUserId(UserID);
    RequireRight(session_, &TzSecUserInfo::TCreateEditTable, kTableRight);
    RequireCardTableName(TableName);
    TTable_Operation op;
    const QString file = receiveFieldList(XMLStream, pCallBack, op);
    if (file.isEmpty())
        return false;
    QSqlDatabase db = DM().Conn.database();
    const sql::SqlDialect& dialect = DM().Conn.dialect();
    // An empty text means no objection. The check comes before any DDL, so a refused request
    // leaves the table untouched.
    QString error = SystemColumnChangeRefusal(DeletedField, FieldNameChange);
    if (!error.isEmpty()) {
        errorText_ = error;
        audit(QStringLiteral("Update Failed to Table:"), TableName);
        return false;
    }
    const QStringList dropRename = BuildDropRenameSQL(db, dialect, TableName, DeletedField, FieldNameChange);
    if (!RunDdlStatements(db, dropRename, &error)) {
        errorText_ = error;
        audit(QStringLiteral("Update Failed to Table:"), TableName);
        return false;
    }
    // Built only after the drops and renames have run, so whatever it reads through db is the
    // table as they left it.
    const QStringList alter = BuildAlterColumnsSQL(db, dialect, op, TableName);
    if (!RunDdlStatements(db, alter, &error)) {
        errorText_ = error;
        audit(QStringLiteral("Update Failed to Table:"), TableName);
        return false;
    }
    // Comes last, so the stored field list is replaced only when all the DDL has succeeded.
    updateTableList(TableName, file, op.ListFieldsText, op.ParentFieldName);
    DM().Conn.RequeryAll();
    audit(QStringLiteral("Update Successfully to Table  :"), TableName);
    return true;
}

bool TMethodAdmin::UpgradeImageToArchive(const QString& pTableName, const rpc::CallbackPtr& pCallBack)
{
    EnsureConnected();
    RequireRight(session_, &TzSecUserInfo::TCreateEditTable, kTableRight);
    RequireCardTableName(pTableName);
    QStringList written;
    try {
        const QString folder = StorageFolder(DM().Conn, true);
        QSqlQuery rows = Bound(QStringLiteral("Select [Table_Name] From [Table_List] Where [Table_Name] = ?"), {pTableName});
        QStringList tables;
        // The names are gathered before any table is altered. A name that is not in Table_List
        // leaves the list empty, and the loop below does nothing.
        while (rows.next())
            tables << rows.value(0).toString();
        QSqlDatabase db = DM().Conn.database();
        const sql::SqlDialect& dialect = DM().Conn.dialect();
        const QString rowId = RowIdentityColumn(dialect);
        // Runs one statement and throws if it fails, so each step below either worked or ends the
        // table's transaction. The query is returned for callers that read rows.
        const auto run = [&db](const QString& statement, const QVariantList& values = {}) {
            QSqlQuery q(db);
            // PostgreSQL cannot prepare DDL: statements without values run as they are.
            bool ok = values.isEmpty() ? q.exec(statement) : q.prepare(statement);
            if (ok && !values.isEmpty()) {
                for (const QVariant& v : values)
                    q.addBindValue(v);
                ok = q.exec();
            }
            if (!ok)
                throw sql::SqlError(q.lastError().text(), statement);
            return q;
        };
        for (const QString& name : tables) {
            if (name.compare(u"Employee", Qt::CaseInsensitive) == 0)
                continue;
            const auto actual = dialect.findTable(db, PlainName(name));
            if (!actual)
                continue;
            const QString table = dialect.quoteIdentifier(*actual);
            const QList<sql::ColumnInfo> columns = dialect.columns(db, *actual);
            QStringList pictures;
            // Upper-case names as they were before any change; they tell which columns still have
            // to be added.
            QSet<QString> existing;
            for (const sql::ColumnInfo& c : columns) {
                existing.insert(c.name.toUpper());
                if (IsPictureBlob(c.adoType))
                    pictures << c.name;
            }
            if (pictures.isEmpty())
                continue;
            // The rows keep their AutoNo (the audit log links rows by it); only
            // rows without one are numbered. All of a table or nothing.
            SchemaTransaction transaction;
            if (!existing.contains(QStringLiteral("AUTONO")))
                run(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 Integer").arg(table, dialect.quoteIdentifier(QStringLiteral("AutoNo"))));
            // Comes after the column is added, because NextAutoNo needs an AutoNo column to look
            // at. Its result is the first number given out.
            run(NumberRowsWithoutAutoNoSQL(dialect, *actual, NextAutoNo(*actual)));
            // PostgreSQL needs the bound identity cast to its row address type tid; the other
            // engines compare the value directly.
            const QString byRow = dialect.engine() == sql::Engine::Postgres ? QStringLiteral("CAST(? AS tid)") : QStringLiteral("?");
            ProgressCounts progress(pCallBack.get());
            for (const QString& picture : pictures) {
                const QString column = dialect.quoteIdentifier(picture);
                const QString fileColumn = dialect.quoteIdentifier(picture + QStringLiteral("_1"));
                // Picture column Photo gets a text column Photo_1 beside it. One that exists
                // already is used as it is, and its value is overwritten for each row that has a
                // picture.
                if (!existing.contains((picture + QStringLiteral("_1")).toUpper()))
                    run(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 varchar(2048)").arg(table, fileColumn));
                // Read afresh for each picture column: on PostgreSQL an UPDATE gives the row a new
                // tid, so identities taken before the numbering or before the previous column's
                // updates would no longer match.
                QVariantList ids;
                // Only identities are collected, not the pictures. The query lives in the loop
                // header, so it is closed before the table is updated and altered.
                for (QSqlQuery q = run(QStringLiteral("SELECT %1 FROM %2 WHERE %3 IS NOT NULL").arg(rowId, table, column));
                     q.next();)
                    ids << q.value(0);
                for (const QVariant& id : ids) {
                    // One picture at a time, so memory use follows the largest picture and not the
                    // whole table.
                    QSqlQuery blob = run(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = %4").arg(column, table, rowId, byRow), {id});
                    if (!blob.next())
                        continue;
                    const QString stored = NewStoredName();
                    QFile out(folder + stored);
                    if (!out.open(QIODevice::WriteOnly) || out.write(blob.value(0).toByteArray()) < 0)
                        throw rpc::RpcError(out.errorString());
                    // Noted so that the handler can delete the file if a later step fails and the
                    // rows naming it are rolled back.
                    written << out.fileName();
                    run(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = %4").arg(table, fileColumn, rowId, byRow), {stored, id});
                    progress.add(1);
                }
                // Dropped only after each picture has its file and its name stored. It belongs to
                // the transaction, so a failure later in this table brings the column back.
                run(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(table, column));
            }
            progress.flush();
            transaction.commit();
            // The committed rows now refer to these files, so a failure in a later table must not
            // delete them.
            written.clear();
        }
        // The three empty texts clear the stored field list, which described the columns as they
        // were before, and leave the parent field and lists alone.
        updateTableList(pTableName, QString(), QString(), QString());
        DM().Conn.RequeryAll();
        return true;
    } catch (const std::exception& e) {
        // Holds just the files of the table whose transaction was rolled back; those of committed
        // tables were taken out above.
        for (const QString& f : written)
            QFile::remove(f);
        fail(QStringLiteral("GetLocalTableSchema"), ExceptionText(e));
        return false;
    }
}

bool TMethodAdmin::FixAutoEmpty(const QString& TableName, const rpc::CallbackPtr& pCallBack, qint32 UserID)
{
    CheckedUserId(UserID);
    RequireRight(session_, &TzSecUserInfo::TCreateEditTable, kTableRight);
    RequireCardTableName(TableName);
    try {
        const QString plain = PlainName(TableName);
        QSqlDatabase db = DM().Conn.database();
        const sql::SqlDialect& dialect = DM().Conn.dialect();
        const auto actual = dialect.findTable(db, plain);
        if (!actual)
            throw sql::SqlError(QStringLiteral("The table %1 does not exist.").arg(TableName));
        // Counted first for the progress texts and to leave early when there is nothing to number.
        QSqlQuery count = Bound(QStringLiteral("Select Count(*) From %1 Where AutoNo Is Null").arg(dialect.quoteIdentifier(*actual)), {});
        const int missing = count.next() ? count.value(0).toInt() : 0;
        // With seven unnumbered rows the callback gets "Reset:7" now and "Update:7" once they are
        // numbered.
        NotifyCallback(pCallBack.get(), QJsonValue(QStringLiteral("Reset:") + QString::number(missing)));
        if (missing == 0)
            return true;
        // One statement: all rows numbered or none, identical rows told apart
        // by their row identity.
        QSqlQuery number(db);
        // NextAutoNo gives the number to start from, so new numbers follow the table's existing
        // ones.
        if (!number.exec(NumberRowsWithoutAutoNoSQL(dialect, *actual, NextAutoNo(*actual))))
            throw sql::SqlError(number.lastError().text());
        NotifyCallback(pCallBack.get(), QJsonValue(QStringLiteral("Update:") + QString::number(missing)));
        return true;
    } catch (const std::exception& e) {
        fail(QStringLiteral("Fix "), ExceptionText(e));
        return false;
    }
}

void TMethodAdmin::RepairDB(qint32 pUser_ID, const rpc::CallbackPtr& pCallBack, bool DropPosted)
{
    CheckedUserId(pUser_ID);
    // Compacting rewrites the whole database and holds its write lock: an
    // administrator's task, and one at a time.
    RequireRight(session_, &TzSecUserInfo::GEditPerm, QStringLiteral("repair the database"));
    // Static, so all sessions of this server process share the one flag.
    static std::atomic<bool> running{false};
    // exchange sets the flag and returns its old value in one step, so of two calls arriving
    // together only one sees false and goes on.
    if (running.exchange(true))
        throw rpc::RpcError(QStringLiteral("A database repair is already running; try again when it has finished."));
    // Clears the flag on each way out, exceptions included. It must stand after the test above: a
    // refused call would otherwise clear the flag of the repair still running.
    const struct Done {
        ~Done() { running = false; }
    } done;
    EnsureConnected();
    // Compacting runs on this session's own connection; the other sessions
    // keep theirs. SQLite's write-ahead log is folded back first.
    QSqlDatabase db = DM().Conn.database();
    const bool sqlite = DM().Conn.dialect().engine() == sql::Engine::Sqlite;
    if (sqlite)
        QSqlQuery(db).exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    NotifyCallback(pCallBack.get(), QJsonValue(QStringLiteral("Reset:6")));
    // VACUUM cannot run inside a transaction, so no SchemaTransaction is opened in this method.
    const auto vacuum = [&] {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("VACUUM")))
            throw rpc::RpcError(q.lastError().text());
    };
    const QJsonValue step(QStringLiteral("Update:1:1"));
    if (DropPosted) {
        NotifyCallback(pCallBack.get(), step);
        vacuum();
        NotifyCallback(pCallBack.get(), step);
    }
    vacuum();
    NotifyCallback(pCallBack.get(), step);
}

} // namespace prismara
