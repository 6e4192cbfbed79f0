// TMethodAdmin's methods for stored documents and pictures.
#include "server/documents/StoredFiles.h"
#include "server/documents/RecordFiles.h"
#include "framework/core/IniSettings.h"
#include "framework/core/LetterPairs.h"
#include "framework/core/Log.h"
#include "framework/data/Tx11AdoDataSet.h"
#include "platform/rpc/RpcError.h"
#include "platform/sql/SqlError.h"
#include "server/core/DataModule.h"
#include "server/core/ClientSql.h"
#include "server/core/Rights.h"
#include "server/core/SessionUser.h"
#include "server/core/TableRights.h"
#include "server/methods/MethodAdmin.h"
#include "server/methods/ExceptionText.h"
#include "server/methods/SqlNames.h"
#include "server/methods/StreamCopy.h"
#include "common/wire/WireText.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace prismara {

namespace {

// The @ gives way to a record number or to the text of a criteria, whichever the caller searched
// by.
QString NotFoundText(const QString& what)
{
    return QStringLiteral("The required document (@) not found in database!.").replace(u'@', what);
}

// True when the field of some row of the dataset holds exactly name.
bool RecordHoldsName(Tx11AdoDataSet& rows, const QString& field, const QString& name)
{
    // A field the dataset does not have counts as not holding the name and raises no error.
    // Otherwise the rows are walked from the first, which moves the dataset's position, and the
    // comparison minds letter case.
    if (rows.fieldIndex(field) < 0)
        return false;
    for (rows.first(); !rows.eof(); rows.next())
        if (rows.value(field).toString() == name)
            return true;
    return false;
}

} // namespace

// Opens the file and enters it in fileList_ under the acting user. FIndex receives its place in
// the list only after the file has opened; the preview methods set it to -1 beforehand, so a file
// that cannot be opened leaves that value.
rpc::StreamPtr TMethodAdmin::handOut(const QString& path, qint32 autoNo, qint32& FIndex)
{
    auto file = std::make_shared<QFile>(path);
    if (!file->open(QIODevice::ReadOnly))
        throw rpc::RpcError(file->errorString());
    FIndex = fileList_.Append(autoNo, ActingUserId(), file);
    return file;
}

// The largest stored file a client may upload: INI section "Security", key
// "MaxUploadMB" (64 by default; 0 for no limit).
static qint64 UploadLimitBytes()
{
    // A setting of 2 gives 2097152 bytes. A value that is not above 0 becomes -1, the form in
    // which "no limit" is passed to CopyStreamToFile.
    const qint64 mb = ReadIniSetting(QStringLiteral("Security"), QStringLiteral("MaxUploadMB"), 64).toLongLong();
    return mb > 0 ? mb * 1024 * 1024 : -1;
}

// An upload into the storage folder under a new name; empty when it did not
// arrive whole (the error text says why, and no file is left).
static QString StoreUpload(const QString& folder, const rpc::StreamPtr& data,
                           const rpc::CallbackPtr& callback, QString& error)
{
    if (!data) {
        error = QStringLiteral("No file was sent.");
        return {};
    }
    // The name is made here and not taken from the client, so no text of the client's gets into
    // the path.
    const QString name = NewStoredName();
    if (!CopyStreamToFile(*data, folder + name, callback.get(), &error, UploadLimitBytes()))
        return {};
    return name;
}

// Enters a file already in the folder in uploads_, the list of files that wait for a record, and
// returns an empty text when it is accepted. If the list refuses, names that records have taken
// are dropped and the entry is tried once more. After a second refusal the file is deleted and the
// returned text says why, so the callers only pass that text on and have nothing to clean up.
QString TMethodAdmin::keepPendingUpload(const TzSecUserInfo& user, const QString& folder, const QString& name)
{
    const qint64 bytes = QFileInfo(folder + name).size();
    if (uploads_.add(user.User_id, name, bytes))
        return {};
    // Uploads records took meanwhile no longer count.
    uploads_.forgetTaken(DM().Conn, user.User_id);
    if (uploads_.add(user.User_id, name, bytes))
        return {};
    QFile::remove(folder + name);
    return QStringLiteral("Too many uploaded files are waiting for a record to take them; save or discard them first.");
}

// Stores an uploaded file and returns its new name. The record itself is not changed here: the
// name has to be saved in it separately, and until then the file counts as waiting. An empty
// result means failure, with the reason in the error text.
QString TMethodAdmin::DocCheckIn(qint32 PAutoNo, qint32 pUser_ID, const QString& pTableName, const QString& pFieldName,
                                 const rpc::StreamPtr& pFileData, const rpc::CallbackPtr& pCallBack,
                                 const QString& ProvName)
{
    EnsureConnected();
    // Called for its check alone; the rights below go by the session's user, not by the number
    // passed in.
    CheckedUserId(pUser_ID);
    // A file for a record being edited needs Edit_Data; one for a record not
    // yet saved (its AutoNo not in the table) needs TAdd_Data.
    const TzSecUserInfo user = RequireSessionUser(session_);
    // The table name comes from the client, so it is checked before RecordExists uses it. These
    // checks stand outside the try: a refusal leaves the method as an exception, while a failure
    // to store the file becomes an error text and an empty name.
    RequireRecordTable(DM().Conn, pTableName);
    // A number of 0 or less is taken as a record not yet saved, without asking the database.
    const bool existing = PAutoNo > 0 && RecordExists(DM().Conn, pTableName, PAutoNo);
    RequireRecordTableRight(DM().Conn, user, pTableName,
                            existing ? sql::WriteAction::Update : sql::WriteAction::Insert);
    try {
        QString error;
        const QString folder = StorageFolder(DM().Conn, true);
        const QString name = StoreUpload(folder, pFileData, pCallBack, error);
        if (name.isEmpty()) {
            fail(QStringLiteral("DocCheckIn"), error);
            return {};
        }
        error = keepPendingUpload(user, folder, name);
        if (!error.isEmpty()) {
            fail(QStringLiteral("DocCheckIn"), error);
            return {};
        }
        RefreshProvider(ProvName);
        return name;
    } catch (const std::exception& e) {
        fail(QStringLiteral("DocCheckIn"), ExceptionText(e));
        return {};
    }
}

// Takes an upload that belongs to no named table. In this method pTableName carries the encoded
// upload key, which must decode to the one in the settings, and the file then waits in uploads_ as
// after DocCheckIn.
QString TMethodAdmin::DocCheckIn_2(qint32 pUser_ID, const QString& pTableName, const rpc::StreamPtr& pFileData,
                                   const rpc::CallbackPtr& pCallBack)
{
    CheckedUserId(pUser_ID);
    const QString key = DM().Settings.uploadKey;
    // Without a key in the settings the method refuses each call; otherwise an empty pTableName
    // could match an empty key.
    if (key.isEmpty() || DecodeLetterPairs(pTableName) != key) {
        errorText_ = QStringLiteral("Incorrect Login");
        return {};
    }
    try {
        EnsureConnected();
        const TzSecUserInfo user = RequireSessionUser(session_);
        EnsureDefaultStorageFolder();
        QString error;
        const QString folder = StorageFolder(DM().Conn, true);
        const QString name = StoreUpload(folder, pFileData, pCallBack, error);
        if (name.isEmpty()) {
            fail(QStringLiteral("DocCheckIn"), error);
            return {};
        }
        // Only a record's name keeps the file (it is served by no other way).
        error = keepPendingUpload(user, folder, name);
        if (!error.isEmpty()) {
            fail(QStringLiteral("DocCheckIn"), error);
            return {};
        }
        return name;
    } catch (const std::exception& e) {
        fail(QStringLiteral("DocCheckIn"), ExceptionText(e));
        return {};
    }
}

// Stores a file and writes its name into the one record that FCRI finds. As the record names the
// file at once, it is not entered in uploads_ as in the other two check-ins. Column, criteria and
// statement are checked before the upload is stored, so a refused request leaves no file.
QString TMethodAdmin::DocCheckIn_1(qint32 pUser_ID, const QString& pTableName, const QString& pFieldName,
                                   const QString& FCRI, const rpc::StreamPtr& pFileData,
                                   const rpc::CallbackPtr& pCallBack, const QString& ProvName)
{
    EnsureConnected();
    const TzSecUserInfo user = RequireSessionUser(session_);
    CheckedUserId(pUser_ID);
    if (pTableName.isEmpty()) {
        errorText_ = QStringLiteral("Incorrect Table Name");
        return {};
    }
    // Only a record of a card-holder table takes a stored file's name, and
    // only in one of its picture columns.
    RequireRecordTableRight(DM().Conn, user, pTableName, sql::WriteAction::Update);
    QString stored;
    try {
        RequirePictureColumn(DM().Conn, pTableName, pFieldName);
        const QString table = QuotedName(DM().Conn, pTableName);
        const QString field = QuotedName(DM().Conn, pFieldName);
        if (!FieldExists(DM().Conn, PlainName(pTableName), PlainName(pFieldName)))
            throw sql::SqlError(QStringLiteral("'%1' is not a column of table '%2'").arg(pFieldName, pTableName));
        // The criteria is the client's own SQL and becomes part of the statement, so it must first
        // pass as a condition by itself.
        RequireCondition(DM().Conn, FCRI);
        // The file name is bound as a value and only the criteria is set into the text: "AutoNo =
        // 7" ends up as WHERE (AutoNo = 7). The statement is adapted before the next check, so
        // that the text checked is the text that runs.
        const QString statement = DM().Conn.AdaptSQL(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ")
                                                     + field + QStringLiteral(" = ? WHERE (") + FCRI + u')');
        RequireSingleStatement(DM().Conn, statement);
        EnsureDefaultStorageFolder();
        const QString folder = StorageFolder(DM().Conn, true);
        QString error;
        const QString name = StoreUpload(folder, pFileData, pCallBack, error);
        if (name.isEmpty()) {
            fail(QStringLiteral("DocCheckIn"), error);
            return {};
        }
        // Set only once the file is complete; an empty value tells the catch below that there is
        // nothing to remove.
        stored = folder + name;
        // The file is in place before any record names it; a record that
        // cannot be updated leaves no file behind.
        int updated = 0;
        RunClientWrite(DM().Conn, user, [&] {
            QSqlQuery q(DM().Conn.database());
            if (!q.prepare(statement))
                throw sql::SqlError(q.lastError().text(), statement);
            q.addBindValue(name);
            if (!q.exec())
                throw sql::SqlError(q.lastError().text(), statement);
            // The number of records is known only after the UPDATE has run. A count other than 1
            // is therefore thrown from inside the function, which relies on RunClientWrite to undo
            // the change.
            updated = q.numRowsAffected();
            if (updated < 1)
                throw sql::SqlError(NotFoundText(FCRI));
            // One record owns a stored file: deleting one record deletes it.
            if (updated > 1)
                throw sql::SqlError(QStringLiteral("The criteria finds more than one record."));
        });
        RefreshProvider(ProvName);
        return name;
    } catch (const std::exception& e) {
        if (!stored.isEmpty())
            QFile::remove(stored);
        fail(QStringLiteral("DocCheckIn"), ExceptionText(e));
        return {};
    }
}

// Deletes an upload that no record is going to take. Only names entered in uploads_ are accepted,
// so a file that came in through DocCheckIn_1 cannot be removed this way.
bool TMethodAdmin::DocDiscard(const QString& pFileName)
{
    EnsureConnected();
    RequireSessionUser(session_);
    if (!uploads_.contains(pFileName)) {
        errorText_ = QStringLiteral("This session did not upload the file.");
        return false;
    }
    try {
        // A record that took the name after all keeps its file.
        if (SomeRecordNamesFile(DM().Conn, pFileName)) {
            // The name no longer waits for a record, so it leaves the list although the call
            // fails.
            uploads_.forget(pFileName);
            errorText_ = QStringLiteral("A record names the file.");
            return false;
        }
        const QString path = StoredFilePath(StorageFolder(DM().Conn, false), pFileName);
        // The name leaves the list before the file is removed, so it stops counting as waiting
        // even when the removal fails and the result is false.
        uploads_.forget(pFileName);
        return !path.isEmpty() && QFile::remove(path);
    } catch (const std::exception& e) {
        fail(QStringLiteral("DocDiscard"), ExceptionText(e));
        return false;
    }
}

// Hands out a stored file for reading when the record PAutoNo holds its name in pFieldName.
// CheckPath is that stored name; the path to open comes from StoredFilePath.
rpc::StreamPtr TMethodAdmin::DocCopyOutForPreview(qint32 PAutoNo, qint32 pUser_ID, const QString& pTableName,
                                                  const QString& pFieldName, const QString& CheckPath, qint32& FIndex)
{
    EnsureConnected();
    CheckedUserId(pUser_ID);
    // Set ahead of the first return, so that a null stream comes with an index of -1.
    FIndex = -1;
    if (CheckPath.isEmpty())
        return nullptr;
    const TzSecUserInfo user = RequireSessionUser(session_);
    RequireRecordTable(DM().Conn, pTableName);
    try {
        // The record is read as the client would read it.
        std::unique_ptr<Tx11AdoDataSet> rows;
        const QString select = QStringLiteral("Select * From ") + QuotedName(DM().Conn, pTableName)
                               + QStringLiteral("  where AutoNo = ") + QString::number(PAutoNo);
        RunClientRead(DM().Conn, user, [&] { rows = DM().Conn.OpenDataSet(select, true); });
        if (!rows || rows->isEmpty()) {
            errorText_ = NotFoundText(QString::number(PAutoNo));
            return nullptr;
        }
        const QString path = StoredFilePath(StorageFolder(DM().Conn, false), CheckPath);
        // The name must lead to a stored file and also stand in the record that was read. Knowing
        // a file's name is not enough, nor is being able to read some other record.
        if (path.isEmpty() || !RecordHoldsName(*rows, pFieldName, CheckPath)) {
            WriteLogLine(QStringLiteral("DocCopyOutForPreview:File not found ") + CheckPath);
            return nullptr;
        }
        return handOut(path, PAutoNo, FIndex);
    } catch (const std::exception& e) {
        fail(QStringLiteral("DocCopyOutForPreview"), ExceptionText(e));
        return nullptr;
    }
}

// Does the work of DocCopyOutForPreview for a record found by a criteria instead of its number.
// Table, field and criteria arrive in wire form, while CheckPath is used as it comes.
rpc::StreamPtr TMethodAdmin::DocCopyOutForPreview_1(qint32 pUser_ID, const QString& pTableName,
                                                    const QString& pFieldName, const QString& FCRI,
                                                    const QString& CheckPath, qint32& FIndex)
{
    EnsureConnected();
    const TzSecUserInfo user = RequireSessionUser(session_);
    CheckedUserId(pUser_ID);
    FIndex = -1;
    if (CheckPath.isEmpty())
        return nullptr;
    try {
        // Decoding comes before the checks, which have to see the same text that goes into the
        // query.
        const QString table = DecodeWireText(pTableName);
        const QString field = DecodeWireText(pFieldName);
        const QString criteria = DecodeWireText(FCRI);
        RequireRecordTable(DM().Conn, table);
        RequireCondition(DM().Conn, criteria);
        const QString select =
            QStringLiteral("Select * From ") + QuotedName(DM().Conn, table) + QStringLiteral("  where (") + criteria + u')';
        RequireSingleStatement(DM().Conn, DM().Conn.AdaptSQL(select));
        std::unique_ptr<Tx11AdoDataSet> rows;
        RunClientRead(DM().Conn, user, [&] { rows = DM().Conn.OpenDataSet(select, true); });
        if (!rows || rows->isEmpty()) {
            errorText_ = NotFoundText(criteria);
            return nullptr;
        }
        const QString path = StoredFilePath(StorageFolder(DM().Conn, false), CheckPath);
        // The criteria may find several records; it is enough that one of them holds the name.
        if (path.isEmpty() || !RecordHoldsName(*rows, field, CheckPath)) {
            WriteLogLine(QStringLiteral("DocCopyOutForPreview:File not found ") + CheckPath);
            return nullptr;
        }
        // The record was found without its number, so the file is entered in the list under 0.
        return handOut(path, 0, FIndex);
    } catch (const std::exception& e) {
        fail(QStringLiteral("DocCopyOutForPreview"), ExceptionText(e));
        return nullptr;
    }
}

// Hands out a file by its stored name, without a table or record from the client. An upload that
// still waits for a record is not served, because no record names it yet.
rpc::StreamPtr TMethodAdmin::DocCopyOutForPreview_2(qint32 pUser_ID, const QString& CheckPath, qint32& FIndex)
{
    EnsureConnected();
    RequireSessionUser(session_);
    CheckedUserId(pUser_ID);
    FIndex = -1;
    if (CheckPath.isEmpty())
        return nullptr;
    try {
        // A name alone opens nothing: some record the session may read must
        // hold it.
        const QString path = StoredFilePath(StorageFolder(DM().Conn, false), CheckPath);
        if (path.isEmpty() || !SomeRecordNamesFile(DM().Conn, CheckPath)) {
            WriteLogLine(QStringLiteral("DocCopyOutForPreview:File not found ") + CheckPath);
            return nullptr;
        }
        return handOut(path, 0, FIndex);
    } catch (const std::exception& e) {
        fail(QStringLiteral("DocCopyOutForPreview"), ExceptionText(e));
        return nullptr;
    }
}

// Deletes a whole record together with the stored files it names. The files are found by the form
// of the values in all its columns, so pFieldName plays no part in the choice.
bool TMethodAdmin::DocDelete(qint32 PAutoNo, qint32 pUser_ID, const QString& pTableName, const QString& pFieldName,
                             const rpc::StreamPtr& pFileData, const rpc::CallbackPtr& pCallBack,
                             const QString& ProvName)
{
    EnsureConnected();
    CheckedUserId(pUser_ID);
    const TzSecUserInfo user = RequireSessionUser(session_);
    RequireRecordTableRight(DM().Conn, user, pTableName, sql::WriteAction::Delete);
    try {
        const QString table = QuotedName(DM().Conn, pTableName);
        const QString where = QStringLiteral(" where (AutoNo=") + QString::number(PAutoNo) + u')';
        const auto rows = DM().Conn.OpenDataSet(QStringLiteral(" Select * from ") + table + where, true);
        // Without the record's values its files would be unknown and would stay behind, so a
        // failed read ends the call before the delete.
        if (!rows) {
            errorText_ = DM().Conn.LastError();
            return false;
        }
        // The names are gathered now because they cannot be read once the record is gone.
        QStringList names;
        for (rows->first(); !rows->eof(); rows->next())
            for (int i = 0; i < rows->fieldCount(); ++i)
                if (const QString v = rows->value(i).toString(); IsStoredName(v))
                    names << v;
        // The record goes first: when it cannot be deleted, its files stay.
        bool ok = false;
        RunClientWrite(DM().Conn, user, [&] { ok = DM().Conn.ExecuteScript(QStringLiteral("Delete from ") + table + where); });
        // A file that cannot be removed does not change the result, which tells only whether the
        // record was deleted.
        if (ok) {
            const QString folder = StorageFolder(DM().Conn, false);
            for (const QString& n : names)
                QFile::remove(folder + n);
        } else {
            errorText_ = DM().Conn.LastError();
        }
        RefreshProvider(ProvName);
        return ok;
    } catch (const std::exception& e) {
        fail(QStringLiteral("DocDelete"), ExceptionText(e));
        return false;
    }
}

} // namespace prismara
