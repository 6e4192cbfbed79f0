/*
 * Declares the typed face of the server's TMethodAdmin for client code. Callers see ordinary C++
 * signatures, while the protected run and In of the base class do the packing and sending. The
 * class adds no data of its own: the connection and the prepared commands live in the base, so
 * calls on one proxy share them. Results come back as return values, with further answers written
 * through non-const reference parameters.
 */
#pragma once
// Typed proxy of the server's TMethodAdmin: one method per server method,
// parameters by position as the server declares them. Failures of the
// transport or of the server method raise rpc::RpcError; methods that report
// failure through their result keep the text for ErrorMessage().
#include "client/session/proxies/ProxyBase.h"

namespace prismara {

// Cannot be copied, because the base deletes its copy operations; share a proxy by pointer or
// reference.
class TMethodAdminClient : public TDSAdminClient {
public:
    // The pointer is kept, not owned, and the prepared commands are built on the same connection,
    // so the connection must stay alive as long as the proxy is used. Null raises rpc::RpcError.
    explicit TMethodAdminClient(rpc::Connection* connection);

    qint32 Get_Next_ID(const QString& TableName, const QString& FieldName, const QString& Criteria);
    QString ErrorMessage();
    bool SetDefaultDesign(qint32 Table_id, qint32 Rep_ID);
    // The numeric partner of ErrorMessage, for callers that choose their reaction by code, as with
    // the codes listed at DeleteListItem.
    qint32 ErrorMessageCode();
    bool FreeFileList(qint32 Index);
    QString GetVersion();
    bool SetProviderParams(const QString& pProviderName, const QString& pParams);
    // Sets SQL and parameters in one call, while SetProviderParams sends parameters alone.
    bool SetProviderSQL(const QString& pProviderName, const QString& pSQL, const QString& pParams);
    bool RefreshProvider(const QString& pProviderName);
    bool SetProviderSQLEncr(const QString& pProviderName, const QString& pSQL, const QString& CRI);
    bool CloseProvider(const QString& pProviderName);
    bool CreateTableSchema(const QString& TableName, const rpc::StreamPtr& XMLStream, const rpc::CallbackPtr& pCallBack,
                           qint32 UserID);
    // FIndex is output only and is assigned after the call succeeds; if the call throws, it keeps
    // its old value.
    rpc::StreamPtr GetTableSchema(const QString& TableName, const rpc::CallbackPtr& pCallBack, qint32 UserID,
                                  qint32& FIndex);
    bool MigrateTableData(const QString& TableName, const QString& TableStruct, const rpc::StreamPtr& pFileData,
                          const rpc::CallbackPtr& pCallBack, qint32 UserID);
    bool UpdateTableSchema(const QString& TableName, const rpc::StreamPtr& XMLStream, const QString& DeletedField,
                           const QString& FieldNameChange, const rpc::CallbackPtr& pCallBack, qint32 UserID);
    // PTable_ID is only 16 bits wide although table ids elsewhere in this class are qint32, so a
    // larger id is narrowed at the call: 70000 would arrive as 4464.
    void UpdateLogUser(qint32 pUser_ID, qint32 op_Security, qint32 op_Table, const QString& pRemarks, qint16 PTable_ID,
                       double PAutoNo);
    QString DLookup(const QString& TableName, const QString& FieldName, const QString& Criteria);
    qint32 DCount(const QString& TableName, const QString& Criteria);
    bool DeleteRecord(const QString& TableName, const QString& Criteria);
    // Both the returned stream and FIndex are answers of the same call; FIndex is assigned before
    // the stream is handed back.
    rpc::StreamPtr DocCopyOutForPreview(qint32 PAutoNo, qint32 pUser_ID, const QString& pTableName,
                                        const QString& pFieldName, const QString& CheckPath, qint32& FIndex);
    QString DocCheckIn(qint32 PAutoNo, qint32 pUser_ID, const QString& pTableName, const QString& pFieldName,
                       const rpc::StreamPtr& pFileData, const rpc::CallbackPtr& pCallBack, const QString& ProvName);
    // Removes a file this session uploaded that no record names.
    bool DocDiscard(const QString& pFileName);
    bool DocDelete(qint32 PAutoNo, qint32 pUser_ID, const QString& pTableName, const QString& pFieldName,
                   const rpc::StreamPtr& pFileData, const rpc::CallbackPtr& pCallBack, const QString& ProvName);
    bool UpgradeImageToArchive(const QString& pTableName, const rpc::CallbackPtr& pCallBack);
    void Update_TableList_Schema(const QString& TableName, const QString& SchemaFileName, const QString& ListFields,
                                 const QString& ParentField);
    bool DeleteVlaueLists(qint32 pList_id, qint32 pUser_ID, const QString& ProvName);
    // False when refused: ErrorMessageCode 1 for list 1, 2 for an item in use.
    bool DeleteListItem(qint32 pList_Id, qint32 pItem_Id);
    // The return value is the success flag; the list itself arrives in List.
    bool GetList(qint32 pList_id, QString& List);
    bool Exec(const QString& Ps);
    void RepairDB(qint32 pUser_ID, const rpc::CallbackPtr& pCallBack, bool DropPosted);
    bool CheckIfTableExist(const QString& TableName);
    // Names of the listed card-holder tables that exist, one per line.
    QString ListExistingTables();
    // The return value and ISAccess are two separate answers, so do not take the returned flag for
    // the connection type.
    bool GetConnectionType(bool& ISAccess);
    bool FixAutoEmpty(const QString& TableName, const rpc::CallbackPtr& pCallBack, qint32 UserID);
    QString DocCheckIn_2(qint32 pUser_ID, const QString& pTableName, const rpc::StreamPtr& pFileData,
                         const rpc::CallbackPtr& pCallBack);
    // The shortest of the three preview calls: it names no table, field or record, only the user
    // and CheckPath.
    rpc::StreamPtr DocCopyOutForPreview_2(qint32 pUser_ID, const QString& CheckPath, qint32& FIndex);
    QString DocCheckIn_1(qint32 pUser_ID, const QString& pTableName, const QString& pFieldName, const QString& FCRI,
                         const rpc::StreamPtr& pFileData, const rpc::CallbackPtr& pCallBack, const QString& ProvName);
    rpc::StreamPtr DocCopyOutForPreview_1(qint32 pUser_ID, const QString& pTableName, const QString& pFieldName,
                                          const QString& FCRI, const QString& CheckPath, qint32& FIndex);
    // Card printing: the server's print rules (passwords in wire text).
    QString CheckCardPrint(const QString& pTableName, const QString& pKeys, const QString& pAdminPassword);
    // pKey is a double, which holds whole numbers exactly up to 2 to the power of 53.
    bool RecordCardPrint(const QString& pTableName, double pKey, const QString& pAdminPassword);
    bool SetPrintPassword(const QString& pPassword);
};

} // namespace prismara
