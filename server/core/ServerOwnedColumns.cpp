/*
 * Enforces the rules for server-owned columns when a client's dataset delta is applied to a record
 * table. ServerOwnedColumnsOfApply works in two steps: before notes the highest AutoNo, and
 * settle, once the changes are in the table, refuses edits of owned columns, checks new record
 * numbers against that reading and overwrites owned values in the new rows. The free functions say
 * which columns are owned for each table kind and word the refusal. Real column names are looked
 * up in the catalogue before they go into a statement.
 */
#include "server/core/ServerOwnedColumns.h"

#include "framework/data/Tx11AdoConnection.h"
#include "platform/dataset/provider/TableCatalogue.h"
#include "platform/rpc/RpcError.h"
#include "platform/sql/SqlDialect.h"
#include "server/security/BoundSql.h"

#include <cmath>

namespace prismara {

namespace {

const QString kPrintCount = QStringLiteral("Print_count");
const QString kAutoNo = QStringLiteral("AutoNo");
const QString kUserId = QStringLiteral("User_ID");
constexpr double kAutoNoSlack = 1000;

// Trimmed and compared without case, so " autono" from a client still counts as AutoNo.
bool Is(const QString& column, const QString& name)
{
    return column.trimmed().compare(name, Qt::CaseInsensitive) == 0;
}

std::optional<dataset::TableInfo> InfoOf(Tx11AdoConnection& conn, const QString& table)
{
    return dataset::catalogueTableInfo(conn.database(), table);
}

int FieldOf(const dataset::Delta& delta, const QString& name)
{
    for (int i = 0; i < delta.fields.size(); ++i)
        if (Is(delta.fields[i].name, name))
            return i;
    return -1;
}

} // namespace

QString RecordKeyColumn(TableKind kind)
{
    return kind == TableKind::Employees ? QStringLiteral("Emp_id") : kAutoNo;
}

QString KeptByServerRefusal(const QString& column)
{
    return QStringLiteral("Access denied: %1 is kept by the server").arg(column);
}

bool IsServerOwnedColumn(TableKind kind, const QString& column)
{
    if (kind == TableKind::CardHolder)
        return Is(column, kPrintCount) || Is(column, kAutoNo) || Is(column, kUserId);
    // The employee register leaves User_ID to its own form.
    if (kind == TableKind::Employees)
        return Is(column, kPrintCount);
    return false;
}

// Only an update is refused by name: an insert that lists an owned column gets the empty string
// here.
QString ServerOwnedColumnRefusal(TableKind kind, sql::WriteAction action, const QString& column)
{
    if (action == sql::WriteAction::Update && IsServerOwnedColumn(kind, column))
        return KeptByServerRefusal(column.trimmed());
    return {};
}

void ServerOwnedColumnsOfApply::before(Tx11AdoConnection& conn, TableKind kind, const QString& table)
{
    table_ = table;
    read_ = true;
    highestAutoNo_ = 0;
    if (kind != TableKind::CardHolder)
        return;
    const auto info = InfoOf(conn, table);
    if (!info || dataset::realColumnName(*info, kAutoNo).isEmpty())
        return;
    const sql::SqlDialect& dialect = conn.dialect();
    highestAutoNo_ = BoundValue(conn, QStringLiteral("SELECT MAX(%1) FROM %2")
                                          .arg(dialect.quoteIdentifier(dataset::realColumnName(*info, kAutoNo)),
                                               dialect.quoteIdentifier(info->name)))
                         .toDouble();
}

// Has to run after the client's rows are written and in the same transaction: the closing UPDATE
// finds the new rows by key, and a throw must undo them along with the edits.
void ServerOwnedColumnsOfApply::settle(Tx11AdoConnection& conn, TableKind kind, const QString& table,
                                       const dataset::Delta& delta, int actingUserId)
{
    if (kind != TableKind::CardHolder && kind != TableKind::Employees)
        return;
    // Edits: a changed server-owned column refuses the whole apply.
    for (const dataset::DeltaRow& row : delta.rows)
        for (int i = 0; i < delta.fields.size(); ++i)
            if (row.changed(i) && IsServerOwnedColumn(kind, delta.fields[i].name))
                throw rpc::RpcError(KeptByServerRefusal(delta.fields[i].name));

    QList<const dataset::DeltaRow*> inserted;
    for (const dataset::DeltaRow& row : delta.rows)
        if (row.kind == dataset::ChangeKind::Inserted)
            inserted << &row;
    if (inserted.isEmpty())
        return;
    const auto info = InfoOf(conn, table);
    if (!info)
        return;
    const sql::SqlDialect& dialect = conn.dialect();
    const QString keyName =
        dataset::realColumnName(*info, RecordKeyColumn(kind));
    const int keyField = FieldOf(delta, keyName);
    if (keyName.isEmpty() || keyField < 0)
        return;

    // A new record number is one Get_Next_ID could have given: a whole
    // number above 0, not far past the highest before the apply (the slack
    // covers records deleted meanwhile). A far larger one would soon leave
    // Get_Next_ID nothing to give.
    if (kind == TableKind::CardHolder) {
        if (!read_ || table_.compare(table, Qt::CaseInsensitive) != 0)
            before(conn, kind, table);
        // With 500 as the highest and 3 new rows the ceiling is 1503: 1503 passes, while 1504, 0
        // and 12.5 are refused.
        const double ceiling = highestAutoNo_ + inserted.size() + kAutoNoSlack;
        for (const dataset::DeltaRow* row : inserted) {
            const QVariant value = row->current.value(keyField);
            if (value.isNull())
                continue;
            bool ok = false;
            const double number = value.toDouble(&ok);
            if (!ok || number < 1 || number > ceiling || std::floor(number) != number)
                throw rpc::RpcError(
                    QStringLiteral("The record number %1 was not given by the server.").arg(value.toString().left(40)));
        }
    }
    // The reading serves one settle; a later apply must call before again, as the highest number
    // may have moved.
    read_ = false;

    // The new rows get the server's values, whatever the client sent.
    QStringList sets;
    QVariantList values;
    const QString printCount = dataset::realColumnName(*info, kPrintCount);
    if (!printCount.isEmpty()) {
        sets << dialect.quoteIdentifier(printCount) + QStringLiteral(" = ?");
        values << 0;
    }
    const QString userId = dataset::realColumnName(*info, kUserId);
    // An Employees row keeps the User_ID it came with; only its print count is reset.
    if (kind == TableKind::CardHolder && !userId.isEmpty()) {
        sets << dialect.quoteIdentifier(userId) + QStringLiteral(" = ?");
        values << actingUserId;
    }
    if (sets.isEmpty())
        return;
    // The key's placeholder comes last, so the key is appended after the values that belong to
    // sets. For user 7 and a new card-holder record 501, with both columns present, the bound
    // values are 0, 7 and 501.
    const QString update = QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                               .arg(dialect.quoteIdentifier(info->name), sets.join(QStringLiteral(", ")),
                                    dialect.quoteIdentifier(keyName));
    for (const dataset::DeltaRow* row : inserted) {
        const QVariant key = row->current.value(keyField);
        if (!key.isNull())
            RunBound(conn, update, values + QVariantList{key});
    }
}

} // namespace prismara
