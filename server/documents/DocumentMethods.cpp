// TMethodAdmin's methods for stored documents and pictures.
#include "server/documents/StoredFiles.h"
#include "framework/core/LetterPairs.h"
#include "framework/core/Log.h"
#include "framework/data/Tx11AdoDataSet.h"
#include "platform/rpc/RpcError.h"
#include "platform/sql/SqlError.h"
#include "server/core/DataModule.h"
#include "server/core/Rights.h"
#include "server/methods/MethodAdmin.h"
#include "server/methods/ExceptionText.h"
#include "server/methods/SqlNames.h"
#include "server/methods/StreamCopy.h"
#include "common/wire/WireText.h"

#include <QFile>

namespace prismara {

namespace {

QString NotFoundText(const QString& what)
{
    return QStringLiteral("The required document (@) not found in database!.").replace(u'@', what);
}

// True when the field of some row of the dataset holds exactly name.
bool RecordHoldsName(Tx11AdoDataSet& rows, const QString& field, const QString& name)
{
    if (rows.fieldIndex(field) < 0)
        return false;
    for (rows.first(); !rows.eof(); rows.next())
        if (rows.value(field).toString() == name)
            return true;
    return false;
}

} // namespace

rpc::StreamPtr TMethodAdmin::handOut(const QString& path, qint32 autoNo, qint32& FIndex)
{
    auto file = std::make_shared<QFile>(path);
    if (!file->open(QIODevice::ReadOnly))
        throw rpc::RpcError(file->errorString());
    FIndex = fileList_.Append(autoNo, ActingUserId(), file);
    return file;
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
    const QString name = NewStoredName();
    if (!CopyStreamToFile(*data, folder + name, callback.get(), &error))
        return {};
    return name;
}

QString TMethodAdmin::DocCheckIn(qint32 PAutoNo, qint32 pUser_ID, const QString& pTableName, const QString& pFieldName,
                                 const rpc::StreamPtr& pFileData, const rpc::CallbackPtr& pCallBack,
                                 const QString& ProvName)
{
    EnsureConnected();
    CheckedUserId(pUser_ID);
    try {
        QString error;
        const QString name = StoreUpload(StorageFolder(DM().Conn, true), pFileData, pCallBack, error);
        if (name.isEmpty()) {
            fail(QStringLiteral("DocCheckIn"), error);
            return {};
        }
        provs_.RequeryProvider(ProvName);
        return name;
    } catch (const std::exception& e) {
        fail(QStringLiteral("DocCheckIn"), ExceptionText(e));
        return {};
    }
}

QString TMethodAdmin::DocCheckIn_2(qint32 pUser_ID, const QString& pTableName, const rpc::StreamPtr& pFileData,
                                   const rpc::CallbackPtr& pCallBack)
{
    CheckedUserId(pUser_ID);
    const QString key = DM().Settings.uploadKey;
    if (key.isEmpty() || DecodeLetterPairs(pTableName) != key) {
        errorText_ = QStringLiteral("Incorrect Login");
        return {};
    }
    try {
        EnsureDefaultStorageFolder();
        QString error;
        const QString name = StoreUpload(StorageFolder(DM().Conn, true), pFileData, pCallBack, error);
        if (name.isEmpty())
            fail(QStringLiteral("DocCheckIn"), error);
        return name;
    } catch (const std::exception& e) {
        fail(QStringLiteral("DocCheckIn"), ExceptionText(e));
        return {};
    }
}

QString TMethodAdmin::DocCheckIn_1(qint32 pUser_ID, const QString& pTableName, const QString& pFieldName,
                                   const QString& FCRI, const rpc::StreamPtr& pFileData,
                                   const rpc::CallbackPtr& pCallBack, const QString& ProvName)
{
    CheckedUserId(pUser_ID);
    if (pTableName.isEmpty()) {
        errorText_ = QStringLiteral("Incorrect Table Name");
        return {};
    }
    QString stored;
    try {
        const QString table = QuotedName(DM().Conn, pTableName);
        const QString field = QuotedName(DM().Conn, pFieldName);
        EnsureDefaultStorageFolder();
        const QString folder = StorageFolder(DM().Conn, true);
        QString error;
        const QString name = StoreUpload(folder, pFileData, pCallBack, error);
        if (name.isEmpty()) {
            fail(QStringLiteral("DocCheckIn"), error);
            return {};
        }
        stored = folder + name;
        // The file is in place before any record names it; a record that
        // cannot be updated leaves no file behind.
        DM().Conn.ExecuteSQL(QStringLiteral(" Update  ") + table + QStringLiteral(" set  ") + field + QStringLiteral("='")
                             + name + QStringLiteral("' where ") + FCRI);
        provs_.RequeryProvider(ProvName);
        return name;
    } catch (const std::exception& e) {
        if (!stored.isEmpty())
            QFile::remove(stored);
        fail(QStringLiteral("DocCheckIn"), ExceptionText(e));
        return {};
    }
}

rpc::StreamPtr TMethodAdmin::DocCopyOutForPreview(qint32 PAutoNo, qint32 pUser_ID, const QString& pTableName,
                                                  const QString& pFieldName, const QString& CheckPath, qint32& FIndex)
{
    EnsureConnected();
    CheckedUserId(pUser_ID);
    FIndex = -1;
    if (CheckPath.isEmpty())
        return nullptr;
    try {
        const auto rows = DM().Conn.OpenDataSet(QStringLiteral("Select * From ") + QuotedName(DM().Conn, pTableName)
                                                    + QStringLiteral("  where AutoNo = ") + QString::number(PAutoNo),
                                                true);
        if (!rows || rows->isEmpty()) {
            errorText_ = NotFoundText(QString::number(PAutoNo));
            return nullptr;
        }
        const QString path = StoredFilePath(StorageFolder(DM().Conn, false), CheckPath);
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

rpc::StreamPtr TMethodAdmin::DocCopyOutForPreview_1(qint32 pUser_ID, const QString& pTableName,
                                                    const QString& pFieldName, const QString& FCRI,
                                                    const QString& CheckPath, qint32& FIndex)
{
    CheckedUserId(pUser_ID);
    FIndex = -1;
    if (CheckPath.isEmpty())
        return nullptr;
    try {
        const QString table = DecodeWireText(pTableName);
        const QString field = DecodeWireText(pFieldName);
        const QString criteria = DecodeWireText(FCRI);
        const auto rows = DM().Conn.OpenDataSet(
            QStringLiteral("Select * From ") + QuotedName(DM().Conn, table) + QStringLiteral("  where ") + criteria, true);
        if (!rows || rows->isEmpty()) {
            errorText_ = NotFoundText(criteria);
            return nullptr;
        }
        const QString path = StoredFilePath(StorageFolder(DM().Conn, false), CheckPath);
        if (path.isEmpty() || !RecordHoldsName(*rows, field, CheckPath)) {
            WriteLogLine(QStringLiteral("DocCopyOutForPreview:File not found ") + CheckPath);
            return nullptr;
        }
        return handOut(path, 0, FIndex);
    } catch (const std::exception& e) {
        fail(QStringLiteral("DocCopyOutForPreview"), ExceptionText(e));
        return nullptr;
    }
}

rpc::StreamPtr TMethodAdmin::DocCopyOutForPreview_2(qint32 pUser_ID, const QString& CheckPath, qint32& FIndex)
{
    CheckedUserId(pUser_ID);
    FIndex = -1;
    if (CheckPath.isEmpty())
        return nullptr;
    try {
        const QString path = StoredFilePath(StorageFolder(DM().Conn, false), CheckPath);
        if (path.isEmpty()) {
            WriteLogLine(QStringLiteral("DocCopyOutForPreview:File not found ") + CheckPath);
            return nullptr;
        }
        return handOut(path, 0, FIndex);
    } catch (const std::exception& e) {
        fail(QStringLiteral("DocCopyOutForPreview"), ExceptionText(e));
        return nullptr;
    }
}

bool TMethodAdmin::DocDelete(qint32 PAutoNo, qint32 pUser_ID, const QString& pTableName, const QString& pFieldName,
                             const rpc::StreamPtr& pFileData, const rpc::CallbackPtr& pCallBack,
                             const QString& ProvName)
{
    EnsureConnected();
    CheckedUserId(pUser_ID);
    RequireRight(session_, &TzSecUserInfo::Delete_Data, QStringLiteral("delete records"));
    try {
        const QString table = QuotedName(DM().Conn, pTableName);
        const QString where = QStringLiteral(" where (AutoNo=") + QString::number(PAutoNo) + u')';
        const auto rows = DM().Conn.OpenDataSet(QStringLiteral(" Select * from ") + table + where, true);
        if (!rows) {
            errorText_ = DM().Conn.LastError();
            return false;
        }
        QStringList names;
        for (rows->first(); !rows->eof(); rows->next())
            for (int i = 0; i < rows->fieldCount(); ++i)
                if (const QString v = rows->value(i).toString(); IsStoredName(v))
                    names << v;
        // The record goes first: when it cannot be deleted, its files stay.
        const bool ok = DM().Conn.ExecuteScript(QStringLiteral("Delete from ") + table + where);
        if (ok) {
            const QString folder = StorageFolder(DM().Conn, false);
            for (const QString& n : names)
                QFile::remove(folder + n);
        } else {
            errorText_ = DM().Conn.LastError();
        }
        provs_.RequeryProvider(ProvName);
        return ok;
    } catch (const std::exception& e) {
        fail(QStringLiteral("DocDelete"), ExceptionText(e));
        return false;
    }
}

} // namespace prismara
