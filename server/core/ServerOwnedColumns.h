#pragma once
// Columns of the record tables that only the server writes: the print count
// (the print rules read it), the record number AutoNo (the record's key,
// which audit rows and stored files name) and User_ID (who added the
// record, which the card list confines by). A client's changes may not set
// them: a new record's print count is 0 and its User_ID the acting user
// whatever the client sent, and an edit that changes one is refused.
#include "platform/dataset/Delta.h"
#include "platform/sql/ClientSqlScope.h"
#include "server/core/TableRights.h"

#include <QString>

namespace prismara {

class Tx11AdoConnection;

// Whether the column of a table of that kind is the server's.
bool IsServerOwnedColumn(TableKind kind, const QString& column);

// The record's key column in a table of that kind: Emp_id in Employees,
// AutoNo elsewhere.
QString RecordKeyColumn(TableKind kind);

// The refusal of a client's change to an owned column.
QString KeptByServerRefusal(const QString& column);

// For the per-statement rules of client texts: the refusal of an update
// that names a server-owned column; empty otherwise.
QString ServerOwnedColumnRefusal(TableKind kind, sql::WriteAction action, const QString& column);

// A dataset apply to one table, around its changes: `before` runs ahead of
// them (it reads the highest record number), `settle` inside the apply's
// transaction after them and before the commit. settle throws
// rpc::RpcError, and so rolls the apply back, when a changed row sets a
// server-owned column or a new record number is not one Get_Next_ID could
// have given (below 1, not whole, or more than 1000 past the highest);
// otherwise it writes the server's values into the new rows.
class ServerOwnedColumnsOfApply {
public:
    void before(Tx11AdoConnection& conn, TableKind kind, const QString& table);
    void settle(Tx11AdoConnection& conn, TableKind kind, const QString& table, const dataset::Delta& delta,
                int actingUserId);

private:
    QString table_;
    double highestAutoNo_ = 0;
    bool read_ = false;
};

} // namespace prismara
