// TMethodAdmin's methods for card-holder tables: creation, description,
// changes, migration, and the maintenance of their rows and pictures.
#include "common/tableddl/TableDdl.h"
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
#include <QSqlError>
#include <QSqlQuery>

namespace prismara {

namespace {

const QString kTableRight = QStringLiteral("create or edit tables");

// A query on the session's connection with bound values; throws sql::SqlError.
QSqlQuery Bound(const QString& tsql, const QVariantList& values)
{
    QSqlDatabase db = DM().Conn.database();
    QSqlQuery q(db);
    const QString sql = DM().Conn.AdaptSQL(tsql);
    if (!q.prepare(sql))
        throw sql::SqlError(q.lastError().text(), sql);
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec())
        throw sql::SqlError(q.lastError().text(), sql);
    return q;
}

// A Table_List value of the table named (letter case ignored), or "0".
QString TableListValue(const QString& column, const QString& tableName)
{
    QSqlQuery q = Bound(QStringLiteral("Select [%1] From [Table_List] Where Upper([Table_Name]) = Upper(?)").arg(column),
                        {tableName});
    if (q.next() && !q.value(0).isNull())
        return q.value(0).toString();
    return QStringLiteral("0");
}

struct ListField {
    QString name;
    QString listId;
};

QList<ListField> ParseListFields(const QString& text)
{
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
    std::optional<QString> found;
    for (const ListField& f : fields)
        if (f.name.toUpper() == name.toUpper())
            found = f.listId;
    return found;
}

bool IsPictureBlob(int adoType)
{
    return TTable_Operation::AdoTypeName(adoType) == u"varbinary(max)";
}

} // namespace

void TMethodAdmin::audit(const QString& remark, const QString& tableName)
{
    WriteSecLog(DM().Conn, ActingUserId(), 0, 1, remark + tableName, 0, 0);
}

QString TMethodAdmin::receiveFieldList(const rpc::StreamPtr& stream, const rpc::CallbackPtr& callback,
                                       TTable_Operation& op)
{
    if (!stream) {
        errorText_ = QStringLiteral("No table schema was sent.");
        return {};
    }
    const QString file = TTable_Operation::NewTempFileName(QStringLiteral(".xml"), true);
    QString error;
    if (!CopyStreamToFile(*stream, file, callback.get(), &error)) {
        errorText_ = error;
        return {};
    }
    QFile upload(file);
    if (!upload.open(QIODevice::ReadOnly))
        throw rpc::RpcError(upload.errorString());
    op.LoadFieldListPacket(upload.readAll());
    return file;
}

int TMethodAdmin::AddNewTable(const QString& TableName, const QString& SchemaFileName, const QString& ListFields,
                              const QString& ParentField)
{
    try {
        const int id = static_cast<int>(DM().Conn.GetNextID(QStringLiteral("Table_List"), QStringLiteral("Table_id"),
                                                            QString()).toDouble());
        if (TableName.isEmpty())
            errorText_ = QStringLiteral("Table Name Is empty");
        Bound(QStringLiteral("Insert Into [Table_List]([Table_id] , [Table_Name] , [Table_Display_Name])  Values (?, ?, ?)"),
              {id, TableName, TableName});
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
    try {
        QSqlQuery found = Bound(QStringLiteral("Select [Table_id] From [Table_List] Where Upper([Table_Name]) = Upper(?)"),
                                {TableName});
        if (!found.next())
            return;
        const QVariant id = found.value(0);
        if (!ParentField.isEmpty())
            Bound(QStringLiteral("Update [Table_List] Set [ParentField] = ? Where [Table_id] = ?"), {ParentField, id});
        if (!ListFields.isEmpty())
            Bound(QStringLiteral("Update [Table_List] Set [Lists] = ? Where [Table_id] = ?"), {ListFields, id});
        QVariant schema(QMetaType(QMetaType::QByteArray));
        if (!SchemaFileName.isEmpty()) {
            QFile file(SchemaFileName);
            if (!file.open(QIODevice::ReadOnly))
                throw rpc::RpcError(file.errorString());
            schema = file.readAll();
        }
        Bound(QStringLiteral("Update [Table_List] Set [TableSchema] = ? Where [Table_id] = ?"), {schema, id});
    } catch (const std::exception& e) {
        fail(QStringLiteral("Update_Schema"), ExceptionText(e));
    }
}

void TMethodAdmin::Update_TableList_Schema(const QString& TableName, const QString& SchemaFileName,
                                           const QString& ListFields, const QString& ParentField)
{
    EnsureConnected();
    RequireRight(session_, &TzSecUserInfo::TCreateEditTable, kTableRight);
    if (!SchemaFileName.isEmpty()) {
        // Only the server's own temporary files may be stored from here.
        const QFileInfo info(SchemaFileName);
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
    try {
        TTable_Operation op;
        const QString file = receiveFieldList(XMLStream, pCallBack, op);
        if (file.isEmpty())
            return false;
        QSqlDatabase db = DM().Conn.database();
        const QStringList statements = BuildCreateTableSQL(DM().Conn.dialect(), op, TableName);
        QString error;
        if (!RunDdlStatements(db, statements, &error)) {
            errorText_ = error;
            return false;
        }
        AddNewTable(TableName, file, op.ListFieldsText, op.ParentFieldName);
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
    const auto actual = dialect.findTable(db, table);
    if (!actual)
        throw rpc::RpcError(QStringLiteral("The table %1 does not exist.").arg(TableName));
    const QList<sql::ColumnInfo> columns = DM().Conn.OpenSchemaColumns(*actual);
    const QString parent = TableListValue(QStringLiteral("ParentField"), TableName);
    const QList<ListField> lists = ParseListFields(TableListValue(QStringLiteral("Lists"), TableName));

    TTable_Operation op;
    dataset::ClientDataSet& s = *op.SchemaSet;
    int i = 1;
    for (const sql::ColumnInfo& c : columns) {
        const auto listId = c.maxLength == 1024 ? FindListField(lists, c.name) : std::nullopt;
        const bool isParent = c.maxLength == 1024 && c.name.compare(parent, Qt::CaseInsensitive) == 0;
        s.insert();
        s.setValue(QStringLiteral("COLUMN_NAME"), c.name);
        s.setValue(QStringLiteral("DATA_TYPE"), listId ? QStringLiteral("8") : QString::number(c.adoType));
        s.setValue(QStringLiteral("CHARACTER_MAXIMUM_LENGTH"), c.maxLength < 0 ? QVariant() : QVariant(c.maxLength));
        s.setValue(QStringLiteral("NUMERIC_PRECISION"), c.precision < 0 ? QVariant() : QVariant(c.precision));
        s.setValue(QStringLiteral("NUMERIC_SCALE"), c.scale < 0 ? QVariant() : QVariant(c.scale));
        s.setValue(QStringLiteral("IsImage"), c.maxLength == 2048 || c.maxLength == 254);
        s.setValue(QStringLiteral("Field_id"), i);
        s.setValue(QStringLiteral("ISUnique"), TTable_Operation::FindIndexOnField(db, *actual, c.name).unique);
        s.setValue(QStringLiteral("List_ID"), listId ? listId->toInt() : 0);
        s.setValue(QStringLiteral("ISColor"), isParent);
        s.setValue(QStringLiteral("ISList"), listId.has_value());
        s.setValue(QStringLiteral("IsParentF"), isParent);
        s.post();
        ++i;
    }
    op.SaveSchemaToFile();
    return handOut(op.SchemaFileName, 0, FIndex);
}

bool TMethodAdmin::MigrateTableData(const QString& TableName, const QString& TableStruct,
                                    const rpc::StreamPtr& pFileData, const rpc::CallbackPtr& pCallBack, qint32 UserID)
{
    EnsureConnected();
    const qint32 user = CheckedUserId(UserID);
    RequireRight(session_, &TzSecUserInfo::TCreateEditTable, kTableRight);
    try {
        PlainName(TableName);
        QSqlQuery count = Bound(QStringLiteral("Select Count(*) From [Table_List] Where Upper([Table_Name]) = Upper(?)"),
                                {TableName});
        const bool registered = count.next() && count.value(0).toInt() > 0;
        if (!registered && !DM().Conn.ExecuteScript(TableStruct)) {
            errorText_ = DM().Conn.LastError();
            return false;
        }
        if (pFileData) {
            QString error;
            if (!LoadTableData(TableName, *pFileData, registered, user, pCallBack.get(), DM().Conn, &error))
                throw rpc::RpcError(error);
        }
        if (!registered)
            AddNewTable(TableName, QString(), QString(), QString());
        audit(QStringLiteral("Migrated and New  Table Created :"), TableName);
        return true;
    } catch (const std::exception& e) {
        fail(QStringLiteral("MigrateTableData"), ExceptionText(e));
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
    TTable_Operation op;
    const QString file = receiveFieldList(XMLStream, pCallBack, op);
    if (file.isEmpty())
        return false;
    QSqlDatabase db = DM().Conn.database();
    const sql::SqlDialect& dialect = DM().Conn.dialect();
    QString error;
    const QStringList dropRename = BuildDropRenameSQL(db, dialect, TableName, DeletedField, FieldNameChange);
    if (!RunDdlStatements(db, dropRename, &error)) {
        errorText_ = error;
        audit(QStringLiteral("Update Failed to Table:"), TableName);
        return false;
    }
    const QStringList alter = BuildAlterColumnsSQL(db, dialect, op, TableName);
    if (!RunDdlStatements(db, alter, &error)) {
        errorText_ = error;
        audit(QStringLiteral("Update Failed to Table:"), TableName);
        return false;
    }
    updateTableList(TableName, file, op.ListFieldsText, op.ParentFieldName);
    DM().Conn.RequeryAll();
    audit(QStringLiteral("Update Successfully to Table  :"), TableName);
    return true;
}

bool TMethodAdmin::UpgradeImageToArchive(const QString& pTableName, const rpc::CallbackPtr& pCallBack)
{
    EnsureConnected();
    RequireRight(session_, &TzSecUserInfo::TCreateEditTable, kTableRight);
    try {
        const QString folder = StorageFolder(DM().Conn, true);
        QSqlQuery rows = Bound(QStringLiteral("Select [Table_Name] From [Table_List] Where [Table_Name] = ?"), {pTableName});
        QStringList tables;
        while (rows.next())
            tables << rows.value(0).toString();
        QSqlDatabase db = DM().Conn.database();
        const sql::SqlDialect& dialect = DM().Conn.dialect();
        for (const QString& name : tables) {
            if (name.compare(u"Employee", Qt::CaseInsensitive) == 0)
                continue;
            const QString table = dialect.checkedIdentifier(PlainName(name));
            const auto actual = dialect.findTable(db, PlainName(name));
            if (!actual)
                continue;
            for (const sql::ColumnInfo& c : dialect.columns(db, *actual)) {
                if (!IsPictureBlob(c.adoType))
                    continue;
                const QString column = dialect.quoteIdentifier(c.name);
                const QString fileColumn = c.name + QStringLiteral("_1");
                // Either may be there already; a failure here is expected then.
                QSqlQuery(db).exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 varchar(2048)")
                                       .arg(table, dialect.quoteIdentifier(fileColumn)));
                QSqlQuery(db).exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 Integer")
                                       .arg(table, dialect.quoteIdentifier(QStringLiteral("AutoNo"))));
                auto data = DM().Conn.OpenDataSet(QStringLiteral("Select * From ") + table, false);
                if (!data)
                    throw sql::SqlError(DM().Conn.LastError());
                int i = 1, reported = 0;
                for (data->first(); !data->eof(); data->next()) {
                    data->edit();
                    data->setValue(QStringLiteral("AutoNo"), i);
                    const QVariant blob = data->value(c.name);
                    if (!blob.isNull()) {
                        const QString stored = NewStoredName();
                        QFile out(folder + stored);
                        if (!out.open(QIODevice::WriteOnly) || out.write(blob.toByteArray()) < 0)
                            throw rpc::RpcError(out.errorString());
                        data->setValue(fileColumn, stored);
                    }
                    data->post();
                    ++i;
                    if (i % 100 == 0) {
                        NotifyCallback(pCallBack.get(), QJsonValue(i - reported));
                        reported = i;
                    }
                }
                data.reset();
                DM().Conn.ExecuteSQL(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(table, column));
            }
        }
        updateTableList(pTableName, QString(), QString(), QString());
        DM().Conn.RequeryAll();
        return true;
    } catch (const std::exception& e) {
        fail(QStringLiteral("GetLocalTableSchema"), ExceptionText(e));
        return false;
    }
}

bool TMethodAdmin::FixAutoEmpty(const QString& TableName, const rpc::CallbackPtr& pCallBack, qint32 UserID)
{
    CheckedUserId(UserID);
    RequireRight(session_, &TzSecUserInfo::TCreateEditTable, kTableRight);
    try {
        const QString table = QuotedName(DM().Conn, TableName);
        auto rows = DM().Conn.OpenDataSet(QStringLiteral("Select * from  ") + table + QStringLiteral(" where AutoNo is null "),
                                          false);
        if (!rows)
            throw sql::SqlError(DM().Conn.LastError());
        const int base = static_cast<int>(DM().Conn.GetNextID(TableName, QStringLiteral("AutoNo"), QString()).toDouble());
        NotifyCallback(pCallBack.get(), QJsonValue(QStringLiteral("Reset:") + QString::number(rows->recordCount())));
        int k = 0;
        for (rows->first(); !rows->eof(); rows->next()) {
            NotifyCallback(pCallBack.get(), QJsonValue(QStringLiteral("Update:1")));
            try {
                rows->edit();
                rows->setValue(QStringLiteral("AutoNo"), base + k);
                rows->post();
            } catch (const std::exception&) {
                rows->cancel();
            }
            ++k;
        }
        return true;
    } catch (const std::exception& e) {
        fail(QStringLiteral("Fix "), ExceptionText(e));
        return false;
    }
}

void TMethodAdmin::RepairDB(qint32 pUser_ID, const rpc::CallbackPtr& pCallBack, bool DropPosted)
{
    CheckedUserId(pUser_ID);
    EnsureConnected();
    // Compacting runs on this session's own connection; the other sessions
    // keep theirs. SQLite's write-ahead log is folded back first.
    QSqlDatabase db = DM().Conn.database();
    const bool sqlite = DM().Conn.dialect().engine() == sql::Engine::Sqlite;
    if (sqlite)
        QSqlQuery(db).exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    NotifyCallback(pCallBack.get(), QJsonValue(QStringLiteral("Reset:6")));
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
