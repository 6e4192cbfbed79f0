#pragma once
// Who may change which table, and how: the one table of rules that every path
// writing for a client reads (dataset applies by base table, scripts
// statement by statement, DeleteRecord, the stored-file methods).
//
//   table                               insert          update          delete
//   card-holder tables, Employees,      TAdd_Data       Edit_Data       Delete_Data
//   ValueLists(D), List_Names, Lists
//   secUsers                            (GGAdd or GAddUser) and GEditPerm
//                                                       GEditPerm       GDeleteUser
//   secLog                              server only     never           CLearUserLog only
//   Settings, Clocks, Clock_Config      GEditPerm       GEditPerm       GEditPerm
//   Table_Reports                       Create_Edit_Report (all three)
//   Table_List                          TCreateEditTable TCreateEditTable DeleteTable
//   Server_Secrets                      never (not read either; never altered or dropped)
//   any other table                     refused
//   CREATE / ALTER TABLE need TCreateEditTable, DROP TABLE needs DeleteTable;
//   only card-holder tables may be altered or dropped.
// System tables are known by name before Table_List is asked, and no
// Table_List row may name one (or a view). secUsers.User_pass is written only
// by the server's security code.
#include "framework/core/UserInfo.h"
#include "platform/sql/ClientSqlScope.h"

#include <QSet>
#include <QSqlDatabase>
#include <QString>

namespace prismara {

class Tx11AdoConnection;

enum class TableKind {
    CardHolder, Employees, Lists, SecUsers, SecLog, Settings, TableReports, TableList, Clocks, ServerOnly, Other
};

// The kinds of the tables the rules name, with the card-holder tables read
// from Table_List. Names compare without regard to letter case.
class TableKinds {
public:
    static TableKinds Read(Tx11AdoConnection& conn);  // throws sql::SqlError
    TableKind kindOf(const QString& table) const;
    QSet<QString> cardHolderTables;  // lower case
};

// A table the creation script or the engine makes: never a card-holder table.
bool IsSystemTableName(const QString& table);

// Empty when no Table_List row names a system table or a view, else the
// refusal. Run before a commit that may have written Table_List.
QString TableListRefusal(QSqlDatabase& db);

// Empty when the user may do it, else the refusal for the client.
QString WriteRefusal(const TzSecUserInfo& user, TableKind kind, sql::WriteAction action, const QString& column = {});

// The rule the client-SQL scope calls for every write it sees.
sql::WriteRule WriteRuleFor(const TzSecUserInfo& user, const TableKinds& kinds);

// Columns no client text reads: secUsers.User_pass and Server_Secrets always, Clocks.Settings
// (terminal passwords) without GEditPerm, and secLog without GViewUserLog.
sql::ReadRule ReadRuleFor(const TzSecUserInfo& user);

} // namespace prismara
