#pragma once
// TMethodAdmin: the remote methods every client session gets its own
// instance of ("TMethodAdmin.<name>", parameters by position). A method that
// fails keeps its message for ErrorMessage and answers its failure value;
// rights and the login are checked here, against the session's user.
#include "framework/data/Tx11ProviderList.h"
#include "server/methods/FileList.h"
#include "platform/rpc/Value.h"
#include "server/core/ClientSql.h"
#include "server/core/ServerOwnedColumns.h"
#include "server/documents/PendingUploads.h"

#include <QSet>
#include <QString>
#include <memory>
#include <optional>

namespace prismara {

namespace rpc {
class ServerRegistry;
class Session;
} // namespace rpc
namespace dataset {
class ProviderSession;
struct Delta;
} // namespace dataset
class TTable_Operation;

// The schema version clients require.
inline constexpr char MethodAdminVersion[] = "1.0.63";

// ErrorMessageCode of a refused DeleteListItem.
inline constexpr qint32 kListItemProtected = 1;
inline constexpr qint32 kListItemInUse = 2;

class TMethodAdmin {
public:
    explicit TMethodAdmin(rpc::Session& session);
    ~TMethodAdmin();
    TMethodAdmin(const TMethodAdmin&) = delete;
    TMethodAdmin& operator=(const TMethodAdmin&) = delete;

    // ---- Data access
    qint32 Get_Next_ID(const QString& TableName, const QString& FieldName, const QString& Criteria);
    QString ErrorMessage() const { return errorText_; }
    qint32 ErrorMessageCode() const { return errorCode_; }
    bool FreeFileList(qint32 Index);
    QString GetVersion() const { return QString::fromLatin1(MethodAdminVersion); }
    bool SetProviderParams(const QString& pProviderName, const QString& pParams);
    bool SetProviderSQL(const QString& pProviderName, const QString& pSQL, const QString& pParams);
    bool RefreshProvider(const QString& pProviderName);
    bool SetProviderSQLEncr(const QString& pProviderName, const QString& pSQL, const QString& CRI);
    bool CloseProvider(const QString& pProviderName);
    void UpdateLogUser(qint32 pUser_ID, qint32 op_Security, qint32 op_Table, const QString& pRemarks,
                       qint16 PTable_ID, double PAutoNo);
    QString DLookup(const QString& TableName, const QString& FieldName, const QString& Criteria);
    qint32 DCount(const QString& TableName, const QString& Criteria);
    bool DeleteRecord(const QString& TableName, const QString& Criteria);
    // Deletes a list and its rows in one transaction (ListItemDelete.cpp).
    bool DeleteVlaueLists(qint32 pList_id, qint32 pUser_ID, const QString& ProvName);
    // Deletes one item of a program code list unless an employee uses it,
    // the count and the delete in one transaction; false with ErrorMessageCode
    // kListItemProtected (list 1) or kListItemInUse when refused.
    bool DeleteListItem(qint32 pList_Id, qint32 pItem_Id);
    bool GetList(qint32 pList_id, QString& List);
    bool Exec(const QString& Ps);
    bool CheckIfTableExist(const QString& TableName);
    // The Table_Name of every Table_List row whose table exists, one per
    // line, so a picker hides dropped tables with one call.
    QString ListExistingTables();
    bool GetConnectionType(bool& ISAccess);
    // Makes Rep_ID the one default card design of the table (DefaultDesign.cpp).
    bool SetDefaultDesign(qint32 Table_id, qint32 Rep_ID);

    // ---- Stored documents and pictures (server/documents)
    QString DocCheckIn(qint32 PAutoNo, qint32 pUser_ID, const QString& pTableName, const QString& pFieldName,
                       const rpc::StreamPtr& pFileData, const rpc::CallbackPtr& pCallBack, const QString& ProvName);
    QString DocCheckIn_1(qint32 pUser_ID, const QString& pTableName, const QString& pFieldName, const QString& FCRI,
                         const rpc::StreamPtr& pFileData, const rpc::CallbackPtr& pCallBack, const QString& ProvName);
    QString DocCheckIn_2(qint32 pUser_ID, const QString& pTableName, const rpc::StreamPtr& pFileData,
                         const rpc::CallbackPtr& pCallBack);
    rpc::StreamPtr DocCopyOutForPreview(qint32 PAutoNo, qint32 pUser_ID, const QString& pTableName,
                                        const QString& pFieldName, const QString& CheckPath, qint32& FIndex);
    rpc::StreamPtr DocCopyOutForPreview_1(qint32 pUser_ID, const QString& pTableName, const QString& pFieldName,
                                          const QString& FCRI, const QString& CheckPath, qint32& FIndex);
    rpc::StreamPtr DocCopyOutForPreview_2(qint32 pUser_ID, const QString& CheckPath, qint32& FIndex);
    bool DocDelete(qint32 PAutoNo, qint32 pUser_ID, const QString& pTableName, const QString& pFieldName,
                   const rpc::StreamPtr& pFileData, const rpc::CallbackPtr& pCallBack, const QString& ProvName);
    // Removes a file this session uploaded with DocCheckIn while no record
    // names it (a save that failed or was cancelled); true when removed.
    // Files of other sessions and files some record names stay.
    bool DocDiscard(const QString& pFileName);

    // ---- Card printing (server/printing)
    // pKeys: the records' keys (AutoNo; Emp_id for Employees), comma
    // separated. One letter per record: '1' may be printed, 'P' needs the
    // admin print password (pAdminPassword, wire text; empty when not typed),
    // '0' refused (ErrorMessage says why).
    QString CheckCardPrint(const QString& pTableName, const QString& pKeys, const QString& pAdminPassword);
    // A print that reached the printer: the rules again, then Print_count
    // raised and the audit row written in one transaction; false and nothing
    // written on refusal.
    bool RecordCardPrint(const QString& pTableName, double pKey, const QString& pAdminPassword);
    // The admin print password (wire text); needs GEditPerm, stores only its
    // hash; an empty text keeps the one set (server/methods/PrintPassword.cpp).
    bool SetPrintPassword(const QString& pPassword);

    // ---- Card-holder tables and maintenance (server/tableschema)
    bool CreateTableSchema(const QString& TableName, const rpc::StreamPtr& XMLStream, const rpc::CallbackPtr& pCallBack,
                           qint32 UserID);
    rpc::StreamPtr GetTableSchema(const QString& TableName, const rpc::CallbackPtr& pCallBack, qint32 UserID,
                                  qint32& FIndex);
    bool MigrateTableData(const QString& TableName, const QString& TableStruct, const rpc::StreamPtr& pFileData,
                          const rpc::CallbackPtr& pCallBack, qint32 UserID);
    bool UpdateTableSchema(const QString& TableName, const rpc::StreamPtr& XMLStream, const QString& DeletedField,
                           const QString& FieldNameChange, const rpc::CallbackPtr& pCallBack, qint32 UserID);
    // SchemaFileName from a client must name a file of the Temp folder.
    void Update_TableList_Schema(const QString& TableName, const QString& SchemaFileName, const QString& ListFields,
                                 const QString& ParentField);
    bool UpgradeImageToArchive(const QString& pTableName, const rpc::CallbackPtr& pCallBack);
    bool FixAutoEmpty(const QString& TableName, const rpc::CallbackPtr& pCallBack, qint32 UserID);
    void RepairDB(qint32 pUser_ID, const rpc::CallbackPtr& pCallBack, bool DropPosted);

    // ---- Module internals used by the provider calls and the other parts
    // Opens DM().Conn on the current data source when it is closed.
    static void EnsureConnected();
    // A provider of this session failed to apply one record of a delta.
    void ProvsUpdateError(qint32 errorCode, const QString& message);
    Tx11ProviderList& Provs() { return provs_; }
    // Serves this session's providers to client datasets (open, apply,
    // refresh, close by name).
    dataset::ProviderSession& ProviderData() { return *providerData_; }
    TFileListRecords& FileList() { return fileList_; }
    rpc::Session& session() const { return session_; }

    // The logged-in user's id; every audit row and file record uses it.
    qint32 ActingUserId() const;
    // A user id the client passed must be the logged-in user's; the id, or
    // an RpcError for the client.
    qint32 CheckedUserId(qint32 passed) const;

private:
    void addDesignedProviders();
    // Keeps the message as the error text and writes "label:message" to the log.
    void fail(const QString& label, const QString& message);
    void setError(const QString& message) { errorText_ = message; }
    // Opens a stored file for the client and records it in the file list.
    rpc::StreamPtr handOut(const QString& path, qint32 autoNo, qint32& FIndex);
    // Table_List rows: a new one for a created table (its id, 0 on failure).
    int AddNewTable(const QString& TableName, const QString& SchemaFileName, const QString& ListFields,
                    const QString& ParentField);
    void updateTableList(const QString& TableName, const QString& SchemaFileName, const QString& ListFields,
                         const QString& ParentField);
    // The uploaded field list: saved to a new Temp file (its name is returned;
    // empty when it did not arrive) and loaded into op.
    QString receiveFieldList(const rpc::StreamPtr& stream, const rpc::CallbackPtr& callback, TTable_Operation& op);
    void audit(const QString& remark, const QString& tableName);
    // A provider of this session by name; a missing one is logged.
    Tx11ProviderItem* findProviderOrLog(const QString& name);
    // New secUsers rows of an apply: a group needs GGAdd, a user GAddUser.
    static void RequireGroupOrUserRight(const TzSecUserInfo& user, const dataset::Delta& delta);
    // The audit rows of an apply's record changes, in its transaction.
    void AuditRecordChanges(const QString& table, const dataset::Delta& delta);
    // Fills the provider's template and opens it as a client read.
    bool openProviderAsClient(Tx11ProviderItem& item, const QString& params);

    rpc::Session& session_;
    Tx11ProviderList provs_;
    std::unique_ptr<dataset::ProviderSession> providerData_;
    TFileListRecords fileList_;
    // Files this session uploaded that no record names yet: only these may
    // be discarded, and those still untaken go when the session ends.
    PendingUploads uploads_;
    // Stores an upload as pending; the error text when the quota refuses it
    // (the file is removed then).
    QString keepPendingUpload(const TzSecUserInfo& user, const QString& folder, const QString& name);
    QString errorText_;
    qint32 errorCode_ = 0;
    // The account rules' state before an apply that changes secUsers.
    std::optional<AccountInvariants> accountsBefore_;
    ServerOwnedColumnsOfApply ownedColumns_;
};

// Registers "TMethodAdmin" with every method clients call, with the kinds of
// their parameters, and the provider calls that open, apply, refresh and
// close a session's providers by name.
void RegisterMethodAdmin(rpc::ServerRegistry& registry);

} // namespace prismara
