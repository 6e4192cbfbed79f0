// Deleting program code list items and value lists: each check and its delete
// run in one transaction, so no employee can take an item up between them and
// a list never loses only some of its rows.
#include "server/methods/MethodAdmin.h"
#include "server/core/ClientSql.h"
#include "server/core/DataModule.h"
#include "server/core/Rights.h"
#include "server/core/SessionUser.h"
#include "server/methods/ExceptionText.h"
#include "platform/sql/SqlError.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace prismara {

namespace {

// The Employees column that holds the codes of each list; lists not named
// here have no users.
QString EmployeeColumnOfList(qint32 listId)
{
    switch (listId) {
    case 2: return QStringLiteral("Religion");
    case 3: return QStringLiteral("National_id");
    case 4: return QStringLiteral("Id_type");
    case 5: return QStringLiteral("Job_id");
    case 6: return QStringLiteral("Firm_id");
    case 7: return QStringLiteral("Contract_type");
    case 8: return QStringLiteral("Card_type");
    default: return QString();
    }
}

bool TableHasColumn(QSqlDatabase db, const QString& table, const QString& column)
{
    // The name is tried as written and in lower case, since PostgreSQL folds unquoted names.
    // QSqlDatabase::record gives an empty record for an unknown table, so a missing table ends in
    // false rather than an error.
    for (const QString& name : {table, table.toLower()}) {
        const QSqlRecord record = db.record(name);
        for (int i = 0; i < record.count(); ++i)
            if (record.fieldName(i).compare(column, Qt::CaseInsensitive) == 0)
                return true;
    }
    return false;
}

int CountInTransaction(Tx11AdoConnection& conn, const QString& sql, const QVariantList& values)
{
    QSqlQuery q(conn.database());
    q.prepare(conn.AdaptSQL(sql));
    for (const QVariant& v : values)
        q.addBindValue(v);
    // A Count(*) yields exactly one row, so getting none is treated like a failed statement.
    if (!q.exec() || !q.next())
        throw sql::SqlError(q.lastError().text(), sql);
    return q.value(0).toInt();
}

// Does not look at the number of rows affected, so deleting something that is already gone counts
// as success.
void ExecBound(Tx11AdoConnection& conn, const QString& sql, const QVariantList& values)
{
    QSqlQuery q(conn.database());
    q.prepare(conn.AdaptSQL(sql));
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec())
        throw sql::SqlError(q.lastError().text(), sql);
}

} // namespace

bool TMethodAdmin::DeleteListItem(qint32 pList_Id, qint32 pItem_Id)
{
    EnsureConnected();
    // Stands outside the try, so what it throws reaches the caller instead of turning into a false
    // result.
    const TzSecUserInfo user = RequireRight(session_, &TzSecUserInfo::Delete_Data, QStringLiteral("delete records"));
    // Reset before the checks, so false with code 0 means the call failed, while 1 or 2 means it
    // was refused.
    errorCode_ = 0;
    if (pList_Id == 1) {
        errorCode_ = kListItemProtected;
        errorText_ = QStringLiteral("You do not have permission to do this task");
        return false;
    }
    try {
        const QString column = EmployeeColumnOfList(pList_Id);
        // Employees may lack the column, and counting by it would then fail and block the delete.
        // List 5 maps to Job_id and is counted if that column exists; list 9 maps to nothing and
        // goes straight to the delete.
        const bool hasUsers = !column.isEmpty()
                              && TableHasColumn(DM().Conn.database(), QStringLiteral("Employees"), column);
        bool used = false;
        bool deleted = false;
        RunClientWrite(DM().Conn, user, [&] {
            if (hasUsers) {
                // A column name cannot be bound as a parameter, so it is joined into the text; it
                // comes only from the switch above. The item id is bound.
                used = CountInTransaction(DM().Conn,
                                          QStringLiteral("Select Count(*) From [Employees] Where [") + column
                                              + QStringLiteral("] = ?"),
                                          {pItem_Id})
                       > 0;
                // The return leaves only the lambda. The flag carries the answer out, and the
                // refusal is reported once RunClientWrite has returned.
                if (used)
                    return;
            }
            ExecBound(DM().Conn, QStringLiteral("Delete From [Lists] Where [List_Id] = ? And [Item_Id] = ?"),
                      {pList_Id, pItem_Id});
            deleted = true;
        });
        if (used) {
            errorCode_ = kListItemInUse;
            errorText_ = QStringLiteral("you can not delete this record beacause it has been used by another data.");
            return false;
        }
        return deleted;
    } catch (const std::exception& e) {
        fail(QStringLiteral("DeleteListItem"), ExceptionText(e));
        return false;
    }
}

bool TMethodAdmin::DeleteVlaueLists(qint32 pList_id, qint32 pUser_ID, const QString& ProvName)
{
    EnsureConnected();
    CheckedUserId(pUser_ID);
    const TzSecUserInfo user = RequireRight(session_, &TzSecUserInfo::Delete_Data, QStringLiteral("delete records"));
    bool ok = true;
    try {
        RunClientWrite(DM().Conn, user, [&] {
            // The rows go before the list that owns them, so no row is left pointing at a deleted
            // list.
            ExecBound(DM().Conn, QStringLiteral("Delete From [ValueListsD] Where [List_id] = ?"), {pList_id});
            ExecBound(DM().Conn, QStringLiteral("Delete From [ValueLists] Where [List_id] = ?"), {pList_id});
        });
    } catch (const std::exception& e) {
        fail(QStringLiteral("DeleteVlaueLists"), ExceptionText(e));
        ok = false;
    }
    // Runs after a failure too. RefreshProvider does not write errorText_ itself, so the message
    // kept by fail survives, and ok speaks for the delete alone.
    RefreshProvider(ProvName);
    return ok;
}

} // namespace prismara
