/*
 * Reads a user's permission masks and copies rights between users on the caller's connection,
 * turning SQL errors into ErrorText.
 */
#include "server/security/OperationSecurity.h"

#include "server/security/BoundSql.h"
#include "server/security/UserAccounts.h"

namespace prismara {

void TOperationSecurity::GetUserMainPerm(int pUser_Id, int& pFeatures, int& pOp_Table)
{
    // Cleared before the lookup, so an SQL error also leaves 0 here.
    pFeatures = 0;
    try {
        if (const auto row = FindAccountById(conn_, pUser_Id)) {
            pFeatures = row->features;
            pOp_Table = row->opTable;
        }
    } catch (const sql::SqlError& e) {
        ErrorText = e.message();
    }
}

bool TOperationSecurity::CopyUserPermitions(int pSourceUser_ID, int pDestUser_ID)
{
    // Written without the T-SQL "UPDATE alias ... FROM" form so that every
    // engine runs it.
    const QString source = QStringLiteral("FROM SecFolderDoc B WHERE B.Folder_Id = SecFolderDoc.Folder_Id "
                                          "AND B.Doc_Id = SecFolderDoc.Doc_Id AND B.User_Id = ?");
    // EXISTS keeps rows the source has no match for; without it their subselects would set NULL.
    // No rows are added.
    const QString sql = QStringLiteral("UPDATE SecFolderDoc SET Folder_perm = (SELECT B.Folder_perm %1), "
                                       "Doc_Perm = (SELECT B.Doc_Perm %1) "
                                       "WHERE User_Id = ? AND EXISTS (SELECT 1 %1)")
                            .arg(source);
    try {
        // Values follow the question marks, with %1 expanded three times: source 3 and destination
        // 7 bind 3, 3, 7, 3.
        RunBound(conn_, sql, {pSourceUser_ID, pSourceUser_ID, pDestUser_ID, pSourceUser_ID});
        return true;
    } catch (const sql::SqlError& e) {
        ErrorText = e.message();
        return false;
    }
}

} // namespace prismara
