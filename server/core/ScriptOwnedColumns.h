#pragma once
// The server-owned columns of a record table (ServerOwnedColumns.h) under a
// client's script statement: the values before and after the statement, read
// by the server, must show no owned value set or changed. A new record has a
// print count of 0 (or none) and no adding user but the acting one; a
// record's number never changes. Checked after the statement and before the
// commit, whatever the statement's spelling, on both engines.
#include "platform/sql/ClientSqlScope.h"
#include "server/core/TableRights.h"

#include <QHash>
#include <QStringList>
#include <QVariantList>

namespace prismara {

class Tx11AdoConnection;

class ScriptOwnedColumns {
public:
    // The owned values of every record of the table; empty when the table
    // has no owned column besides its key, or no key.
    static ScriptOwnedColumns Read(Tx11AdoConnection& conn, TableKind kind, const QString& table);

    // Throws sql::SqlError with the refusal when `after` shows an owned value
    // set or changed by the statement.
    void requireKept(const ScriptOwnedColumns& after, sql::WriteAction action, int actingUserId) const;

    bool empty() const { return columns_.size() < 2; }

private:
    QStringList columns_;                // the key first, then the owned columns present
    QHash<QString, QVariantList> rows_;  // by the key's value as text
};

} // namespace prismara
