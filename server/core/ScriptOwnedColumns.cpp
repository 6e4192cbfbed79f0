/*
 * Compares a record table's server-owned values around a client's script statement. Read takes a
 * snapshot of the key and owned columns, and requireKept, called on the earlier snapshot with the
 * later one, matches rows by key and throws at the first value that is not allowed. Both snapshots
 * must come from the same table, as the columns of the earlier one label the values of both.
 */
#include "server/core/ScriptOwnedColumns.h"

#include "framework/data/Tx11AdoConnection.h"
#include "server/core/ServerOwnedColumns.h"
#include "server/security/BoundSql.h"

#include <QSqlRecord>

namespace prismara {

namespace {

bool Same(const QString& a, const char* b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

} // namespace

ScriptOwnedColumns ScriptOwnedColumns::Read(Tx11AdoConnection& conn, TableKind kind, const QString& table)
{
    ScriptOwnedColumns out;
    const QString key = RecordKeyColumn(kind);
    QString keyColumn;
    QStringList owned;
    for (const QString& field : conn.GetFieldNames(table)) {
        if (field.compare(key, Qt::CaseInsensitive) == 0)
            keyColumn = field;
        else if (IsServerOwnedColumn(kind, field))
            owned << field;
    }
    // Without columns the snapshot is empty() and requireKept passes at once; a table that merely
    // has no rows keeps its columns and is still checked.
    if (keyColumn.isEmpty() || owned.isEmpty())
        return out;
    out.columns_ = QStringList{keyColumn} + owned;
    // Names from the catalogue, checked and quoted again all the same.
    const sql::SqlDialect& dialect = conn.dialect();
    QStringList quoted;
    for (const QString& c : std::as_const(out.columns_))
        quoted << dialect.checkedIdentifier(c);
    QSqlQuery q = RunBound(conn, QStringLiteral("SELECT %1 FROM %2").arg(quoted.join(u", "), dialect.checkedIdentifier(table)));
    while (q.next()) {
        QVariantList values;
        // Column 0 is the key, so the value of columns_[i] sits at index i - 1.
        for (int i = 1; i < out.columns_.size(); ++i)
            values << q.value(i);
        out.rows_.insert(q.value(0).toString(), values);
    }
    return out;
}

void ScriptOwnedColumns::requireKept(const ScriptOwnedColumns& after, sql::WriteAction action, int actingUserId) const
{
    if (empty())
        return;
    const auto sameValue = [](const QVariant& a, const QVariant& b) {
        return (a.isNull() && b.isNull()) || (!a.isNull() && !b.isNull() && a.toString() == b.toString());
    };
    // Only rows present afterwards are visited, so deleted records pass. A changed key looks like
    // a new record, which an update may not make.
    for (auto it = after.rows_.constBegin(); it != after.rows_.constEnd(); ++it) {
        const auto old = rows_.constFind(it.key());
        if (old == rows_.constEnd()) {
            // A record that was not there: only an insert makes one, and
            // its owned values are the server's.
            if (action != sql::WriteAction::Insert)
                throw sql::SqlError(KeptByServerRefusal(columns_.first()));
            // On a card-holder table and for user 5, a new row with Print_count 0 and User_ID 5
            // passes, and so do nulls; Print_count 1 or User_ID 6 is refused.
            for (int i = 1; i < columns_.size(); ++i) {
                const QVariant& v = it.value().value(i - 1);
                const bool fine = v.isNull()
                    || (Same(columns_[i], "Print_count") && v.toDouble() == 0)
                    || (Same(columns_[i], "User_ID") && v.toInt() == actingUserId);
                if (!fine)
                    throw sql::SqlError(KeptByServerRefusal(columns_[i]));
            }
            continue;
        }
        for (int i = 1; i < columns_.size(); ++i)
            if (!sameValue(old.value().value(i - 1), it.value().value(i - 1)))
                throw sql::SqlError(KeptByServerRefusal(columns_[i]));
    }
}

} // namespace prismara
