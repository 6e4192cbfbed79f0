#pragma once
// Which records a stored file belongs to. Files are kept only for records of
// card-holder tables and Employees: an upload is written into a picture
// column of such a record, and a download is served only when such a record
// names the file, so a file name alone opens nothing.
#include "framework/core/UserInfo.h"
#include "platform/sql/AdoTypes.h"
#include "platform/sql/ClientSqlScope.h"

#include <QString>

namespace prismara {

class Tx11AdoConnection;

// The table's picture columns hold a stored picture's file name: character
// columns of 2048 or 254 characters, as the table designer makes them.
bool IsPictureColumn(const sql::ColumnInfo& column);

// Throws rpc::RpcError unless table is a card-holder table or Employees.
void RequireRecordTable(Tx11AdoConnection& conn, const QString& table);
// RequireRecordTable, and the user's table rule must allow action on it.
void RequireRecordTableRight(Tx11AdoConnection& conn, const TzSecUserInfo& user, const QString& table,
                             sql::WriteAction action);

// Throws rpc::RpcError unless field is a picture column of table (a
// card-holder table or Employees, checked before).
void RequirePictureColumn(Tx11AdoConnection& conn, const QString& table, const QString& field);

// True when the table has a row whose key (AutoNo; Emp_id for Employees)
// is autoNo.
bool RecordExists(Tx11AdoConnection& conn, const QString& table, qint64 autoNo);

// True when some record of a card-holder table or Employees holds name in
// one of its text columns. Every logged-in user may read those tables.
bool SomeRecordNamesFile(Tx11AdoConnection& conn, const QString& name);

} // namespace prismara
