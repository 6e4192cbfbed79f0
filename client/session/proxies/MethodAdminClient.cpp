/*
 * Turns typed C++ calls into calls on the server's TMethodAdmin object. Each method wraps its
 * arguments with In, in the order the server declares them, and hands them to the base class's run
 * with the server method's name; run executes the prepared command and answers the values that
 * came back. Those values hold the out parameters first and the function result last, so a method
 * without out parameters reads its result at index 0. Nothing is checked or retried here, and an
 * exception from run passes straight to the caller.
 */
#include "client/session/proxies/MethodAdminClient.h"

namespace prismara {

using rpc::Values;

// The class name becomes the prefix of each remote name, as in "TMethodAdmin.DCount". The base
// constructor throws on a null connection, so a constructed proxy has had one from the start.
TMethodAdminClient::TMethodAdminClient(rpc::Connection* connection)
    : TDSAdminClient(connection, QStringLiteral("TMethodAdmin"))
{
}

qint32 TMethodAdminClient::Get_Next_ID(const QString& TableName, const QString& FieldName, const QString& Criteria)
{
    // The string is both the remote method name and the key of the cached command. A misspelling
    // still compiles and shows up only when the call is made.
    return run("Get_Next_ID", {In(TableName), In(FieldName), In(Criteria)}).value(0).toInt32();
}

bool TMethodAdminClient::SetDefaultDesign(qint32 Table_id, qint32 Rep_ID)
{
    return run("SetDefaultDesign", {In(Table_id), In(Rep_ID)}).value(0).toBoolean();
}

QString TMethodAdminClient::ErrorMessage()
{
    // The text is fetched by a call of its own, so ask for it on the same proxy straight after the
    // method that answered false.
    return run("ErrorMessage", {}).value(0).toText();
}

qint32 TMethodAdminClient::ErrorMessageCode()
{
    return run("ErrorMessageCode", {}).value(0).toInt32();
}

bool TMethodAdminClient::FreeFileList(qint32 Index)
{
    return run("FreeFileList", {In(Index)}).value(0).toBoolean();
}

QString TMethodAdminClient::GetVersion()
{
    return run("GetVersion", {}).value(0).toText();
}

bool TMethodAdminClient::SetProviderParams(const QString& pProviderName, const QString& pParams)
{
    // The parameters travel as one text, which is passed on without being parsed here.
    return run("SetProviderParams", {In(pProviderName), In(pParams)}).value(0).toBoolean();
}

bool TMethodAdminClient::SetProviderSQL(const QString& pProviderName, const QString& pSQL, const QString& pParams)
{
    return run("SetProviderSQL", {In(pProviderName), In(pSQL), In(pParams)}).value(0).toBoolean();
}

bool TMethodAdminClient::RefreshProvider(const QString& pProviderName)
{
    return run("RefreshProvider", {In(pProviderName)}).value(0).toBoolean();
}

// Sends pSQL exactly as given, as SetProviderSQL does; no encoding takes place on this side, so
// the caller supplies the text in the form the server method takes.
bool TMethodAdminClient::SetProviderSQLEncr(const QString& pProviderName, const QString& pSQL, const QString& CRI)
{
    return run("SetProviderSQLEncr", {In(pProviderName), In(pSQL), In(CRI)}).value(0).toBoolean();
}

// Can throw like any other remote call. LoadTableChoice calls it from a destructor and therefore
// catches everything around it.
bool TMethodAdminClient::CloseProvider(const QString& pProviderName)
{
    return run("CloseProvider", {In(pProviderName)}).value(0).toBoolean();
}

bool TMethodAdminClient::CreateTableSchema(const QString& TableName, const rpc::StreamPtr& XMLStream,
                                           const rpc::CallbackPtr& pCallBack, qint32 UserID)
{
    // A null stream or callback is sent as an empty value and still takes its place, so UserID
    // stays the fourth input. After the call, run clears the stream and callback parameters, so
    // the cached command does not hold on to them.
    return run("CreateTableSchema", {In(TableName), In(XMLStream), In(pCallBack), In(UserID)}).value(0).toBoolean();
}

rpc::StreamPtr TMethodAdminClient::GetTableSchema(const QString& TableName, const rpc::CallbackPtr& pCallBack,
                                                  qint32 UserID, qint32& FIndex)
{
    // FIndex is the out parameter and comes back at index 0, which moves the stream to index 1.
    // FIndex is not among the inputs, so the value it had before the call is never sent.
    const Values& r = run("GetTableSchema", {In(TableName), In(pCallBack), In(UserID)});
    FIndex = r.value(0).toInt32();
    return r.value(1).toStream();
}

bool TMethodAdminClient::MigrateTableData(const QString& TableName, const QString& TableStruct,
                                          const rpc::StreamPtr& pFileData, const rpc::CallbackPtr& pCallBack,
                                          qint32 UserID)
{
    // Inputs are matched by position alone. TableName and TableStruct are both texts, so swapping
    // them would compile and reach the server in the wrong places.
    return run("MigrateTableData", {In(TableName), In(TableStruct), In(pFileData), In(pCallBack), In(UserID)})
        .value(0)
        .toBoolean();
}

bool TMethodAdminClient::UpdateTableSchema(const QString& TableName, const rpc::StreamPtr& XMLStream,
                                           const QString& DeletedField, const QString& FieldNameChange,
                                           const rpc::CallbackPtr& pCallBack, qint32 UserID)
{
    // DeletedField and FieldNameChange are neighbouring texts that the compiler cannot tell apart;
    // keep them in the order of the signature.
    return run("UpdateTableSchema",
               {In(TableName), In(XMLStream), In(DeletedField), In(FieldNameChange), In(pCallBack), In(UserID)})
        .value(0)
        .toBoolean();
}

void TMethodAdminClient::UpdateLogUser(qint32 pUser_ID, qint32 op_Security, qint32 op_Table, const QString& pRemarks,
                                       qint16 PTable_ID, double PAutoNo)
{
    // The parameter types choose the In overload: PTable_ID goes as a 16-bit integer and PAutoNo
    // as a real. There is no result to read, so a failure is seen only as an exception.
    run("UpdateLogUser", {In(pUser_ID), In(op_Security), In(op_Table), In(pRemarks), In(PTable_ID), In(PAutoNo)});
}

QString TMethodAdminClient::DLookup(const QString& TableName, const QString& FieldName, const QString& Criteria)
{
    return run("DLookup", {In(TableName), In(FieldName), In(Criteria)}).value(0).toText();
}

qint32 TMethodAdminClient::DCount(const QString& TableName, const QString& Criteria)
{
    return run("DCount", {In(TableName), In(Criteria)}).value(0).toInt32();
}

bool TMethodAdminClient::DeleteRecord(const QString& TableName, const QString& Criteria)
{
    return run("DeleteRecord", {In(TableName), In(Criteria)}).value(0).toBoolean();
}

rpc::StreamPtr TMethodAdminClient::DocCopyOutForPreview(qint32 PAutoNo, qint32 pUser_ID, const QString& pTableName,
                                                        const QString& pFieldName, const QString& CheckPath,
                                                        qint32& FIndex)
{
    // The reference points at values owned by the cached command, so both are taken out before
    // this method can run again. With the index first and the stream second, the reads follow the
    // server's order and not that of the C++ signature.
    const Values& r =
        run("DocCopyOutForPreview", {In(PAutoNo), In(pUser_ID), In(pTableName), In(pFieldName), In(CheckPath)});
    FIndex = r.value(0).toInt32();
    return r.value(1).toStream();
}

QString TMethodAdminClient::DocCheckIn(qint32 PAutoNo, qint32 pUser_ID, const QString& pTableName,
                                       const QString& pFieldName, const rpc::StreamPtr& pFileData,
                                       const rpc::CallbackPtr& pCallBack, const QString& ProvName)
{
    // Answers the server's text, not a flag. pFileData and pCallBack belong to this one call and
    // are released from the command afterwards, even when it throws.
    return run("DocCheckIn", {In(PAutoNo), In(pUser_ID), In(pTableName), In(pFieldName), In(pFileData), In(pCallBack),
                              In(ProvName)})
        .value(0)
        .toText();
}

bool TMethodAdminClient::DocDiscard(const QString& pFileName)
{
    return run("DocDiscard", {In(pFileName)}).value(0).toBoolean();
}

bool TMethodAdminClient::DocDelete(qint32 PAutoNo, qint32 pUser_ID, const QString& pTableName,
                                   const QString& pFieldName, const rpc::StreamPtr& pFileData,
                                   const rpc::CallbackPtr& pCallBack, const QString& ProvName)
{
    // Takes the same seven inputs in the same order as DocCheckIn, but its result is read as a
    // boolean.
    return run("DocDelete", {In(PAutoNo), In(pUser_ID), In(pTableName), In(pFieldName), In(pFileData), In(pCallBack),
                             In(ProvName)})
        .value(0)
        .toBoolean();
}

bool TMethodAdminClient::UpgradeImageToArchive(const QString& pTableName, const rpc::CallbackPtr& pCallBack)
{
    return run("UpgradeImageToArchive", {In(pTableName), In(pCallBack)}).value(0).toBoolean();
}

void TMethodAdminClient::Update_TableList_Schema(const QString& TableName, const QString& SchemaFileName,
                                                 const QString& ListFields, const QString& ParentField)
{
    // No result is read, so a normal return says only that the call went through without an
    // exception.
    run("Update_TableList_Schema", {In(TableName), In(SchemaFileName), In(ListFields), In(ParentField)});
}

bool TMethodAdminClient::DeleteVlaueLists(qint32 pList_id, qint32 pUser_ID, const QString& ProvName)
{
    return run("DeleteVlaueLists", {In(pList_id), In(pUser_ID), In(ProvName)}).value(0).toBoolean();
}

bool TMethodAdminClient::DeleteListItem(qint32 pList_Id, qint32 pItem_Id)
{
    return run("DeleteListItem", {In(pList_Id), In(pItem_Id)}).value(0).toBoolean();
}

bool TMethodAdminClient::GetList(qint32 pList_id, QString& List)
{
    // List is the out value at index 0 and the success flag follows at index 1. List is
    // overwritten even when the flag is false, so test the flag before using the text.
    const Values& r = run("GetList", {In(pList_id)});
    List = r.value(0).toText();
    return r.value(1).toBoolean();
}

bool TMethodAdminClient::Exec(const QString& Ps)
{
    return run("Exec", {In(Ps)}).value(0).toBoolean();
}

void TMethodAdminClient::RepairDB(qint32 pUser_ID, const rpc::CallbackPtr& pCallBack, bool DropPosted)
{
    // Returns nothing; progress arrives through pCallBack while the call is running, and failure
    // arrives as an exception.
    run("RepairDB", {In(pUser_ID), In(pCallBack), In(DropPosted)});
}

bool TMethodAdminClient::CheckIfTableExist(const QString& TableName)
{
    return run("CheckIfTableExist", {In(TableName)}).value(0).toBoolean();
}

QString TMethodAdminClient::ListExistingTables()
{
    // The whole list is one text with a name per line; ParseExistingTables turns such a text into
    // a set for lookups.
    return run("ListExistingTables", {}).value(0).toText();
}

bool TMethodAdminClient::GetConnectionType(bool& ISAccess)
{
    // Both values are booleans, so reading them in the wrong order would go unnoticed: index 0 is
    // ISAccess, index 1 is the method's own result.
    const Values& r = run("GetConnectionType", {});
    ISAccess = r.value(0).toBoolean();
    return r.value(1).toBoolean();
}

bool TMethodAdminClient::FixAutoEmpty(const QString& TableName, const rpc::CallbackPtr& pCallBack, qint32 UserID)
{
    return run("FixAutoEmpty", {In(TableName), In(pCallBack), In(UserID)}).value(0).toBoolean();
}

QString TMethodAdminClient::DocCheckIn_2(qint32 pUser_ID, const QString& pTableName, const rpc::StreamPtr& pFileData,
                                         const rpc::CallbackPtr& pCallBack)
{
    // The suffix is part of the remote name, so the DocCheckIn variants are separate server
    // methods with separate cached commands and different input lists.
    return run("DocCheckIn_2", {In(pUser_ID), In(pTableName), In(pFileData), In(pCallBack)}).value(0).toText();
}

rpc::StreamPtr TMethodAdminClient::DocCopyOutForPreview_2(qint32 pUser_ID, const QString& CheckPath, qint32& FIndex)
{
    const Values& r = run("DocCopyOutForPreview_2", {In(pUser_ID), In(CheckPath)});
    FIndex = r.value(0).toInt32();
    return r.value(1).toStream();
}

QString TMethodAdminClient::DocCheckIn_1(qint32 pUser_ID, const QString& pTableName, const QString& pFieldName,
                                         const QString& FCRI, const rpc::StreamPtr& pFileData,
                                         const rpc::CallbackPtr& pCallBack, const QString& ProvName)
{
    return run("DocCheckIn_1", {In(pUser_ID), In(pTableName), In(pFieldName), In(FCRI), In(pFileData), In(pCallBack),
                                In(ProvName)})
        .value(0)
        .toText();
}

rpc::StreamPtr TMethodAdminClient::DocCopyOutForPreview_1(qint32 pUser_ID, const QString& pTableName,
                                                          const QString& pFieldName, const QString& FCRI,
                                                          const QString& CheckPath, qint32& FIndex)
{
    // FCRI takes the place that the record number has in DocCopyOutForPreview, but it comes after
    // the field name and not first.
    const Values& r =
        run("DocCopyOutForPreview_1", {In(pUser_ID), In(pTableName), In(pFieldName), In(FCRI), In(CheckPath)});
    FIndex = r.value(0).toInt32();
    return r.value(1).toStream();
}

QString TMethodAdminClient::CheckCardPrint(const QString& pTableName, const QString& pKeys,
                                           const QString& pAdminPassword)
{
    // pAdminPassword is passed through unchanged, so it must already be in wire text when it gets
    // here.
    return run("CheckCardPrint", {In(pTableName), In(pKeys), In(pAdminPassword)}).value(0).toText();
}

bool TMethodAdminClient::RecordCardPrint(const QString& pTableName, double pKey, const QString& pAdminPassword)
{
    // Takes a single numeric key, sent as a real, whereas CheckCardPrint takes its keys together
    // as one text.
    return run("RecordCardPrint", {In(pTableName), In(pKey), In(pAdminPassword)}).value(0).toBoolean();
}

bool TMethodAdminClient::SetPrintPassword(const QString& pPassword)
{
    return run("SetPrintPassword", {In(pPassword)}).value(0).toBoolean();
}

} // namespace prismara
