/*
 * Applies a delta to the one table behind a select, as one SQL statement per changed row, all in a
 * single transaction. Everything that can be checked without writing comes first: the table, its
 * columns, the row lengths and the key. Then the statements are built in memory, and after that
 * the write lock is taken and they run. Updates and deletes find their row by its original values,
 * and a statement that does not hit exactly one row undoes the whole delta, so a row another user
 * has changed in the same columns is not overwritten.
 */
#include "platform/dataset/provider/DeltaResolver.h"
#include "platform/dataset/DataSetError.h"
#include "platform/dataset/provider/SelectAnalysis.h"
#include "platform/sql/SqlDialect.h"
#include "platform/sql/SqliteWriteTurn.h"

#include <QSqlError>
#include <QSqlQuery>

namespace prismara::dataset {

namespace {

// The values stand in the order of the placeholders in sql, since they are bound by position.
// Whoever extends sql must append its values in the same step.
struct Statement {
    ChangeKind kind = ChangeKind::Inserted;
    QString sql;
    QVariantList values;
};

const char* kindText(ChangeKind k)
{
    switch (k) {
    case ChangeKind::Inserted: return "insert";
    case ChangeKind::Modified: return "update";
    case ChangeKind::Deleted: return "delete";
    }
    return "";
}

// Builds "WHERE" conditions on the given columns' original values.
void addWhere(Statement& st, const QStringList& columns, const QList<int>& indexes, const DeltaRow& row,
              const sql::SqlDialect& dialect)
{
    // Both columns and row.original are indexed by the delta's field position, which is what
    // indexes holds. It is called after the SET part is complete, so its values follow the SET
    // values.
    QStringList parts;
    for (int k = 0; k < indexes.size(); ++k) {
        const QVariant& v = row.original.at(indexes[k]);
        // In SQL a comparison with NULL is never true, so a null original needs IS NULL. That
        // condition has no placeholder, and so no value is added for it.
        if (v.isNull()) {
            parts << dialect.quoteIdentifier(columns[indexes[k]]) + QStringLiteral(" IS NULL");
        } else {
            parts << dialect.equalsParameterSql(dialect.quoteIdentifier(columns[indexes[k]]), v);
            st.values << v;
        }
    }
    st.sql += QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
}

} // namespace

int applyDelta(QSqlDatabase& db, const QString& select, const Delta& delta, const TableInfoSource& catalogue,
               const ApplyHook& beforeCommit)
{
    if (delta.isEmpty())
        return 0;
    const auto base = updatableBaseTable(select);
    if (!base)
        throw DataSetError(QStringLiteral("The data comes from a query over several tables or from grouped rows; "
                                          "it is read-only and the changes were not applied"));
    const auto table = catalogue(db, *base);
    if (!table)
        throw DataSetError(QStringLiteral("Table '%1' does not exist; the changes were not applied").arg(*base));

    // Every column of the delta must be a real column of the table.
    QStringList columns;
    // Afterwards columns[i] is the table's own name for delta.fields[i], so one index serves
    // fields, columns and the values of each row.
    for (const FieldDef& f : delta.fields) {
        const QString real = realColumnName(*table, f.name);
        if (real.isEmpty())
            throw DataSetError(QStringLiteral("'%1' is not a column of table '%2'; the changes were not applied")
                                   .arg(f.name, table->name));
        // Two fields that lead to the same column would name it twice in one INSERT or SET list,
        // with no way to tell which value counts.
        if (columns.contains(real, Qt::CaseInsensitive))
            throw DataSetError(QStringLiteral("Column '%1' appears twice in the changes; they were not applied").arg(real));
        columns << real;
    }
    // The loops below index original and current by column without further checks, so the lengths
    // are settled here. An insert needs no original values and a delete no current ones.
    for (const DeltaRow& row : delta.rows) {
        const bool ok = (row.kind == ChangeKind::Inserted || row.original.size() == columns.size()) &&
                        (row.kind == ChangeKind::Deleted || row.current.size() == columns.size());
        if (!ok)
            throw DataSetError(QStringLiteral("The changes are malformed; they were not applied"));
    }

    // Key columns as indexes into the delta; without a key, every comparable column.
    QList<int> key;
    for (const QString& k : table->keyColumns) {
        const int i = int(columns.indexOf(k));
        // Without the full key a row to change or delete cannot be singled out. Inserts do not use
        // the key, so a delta of nothing but inserts goes on.
        if (i < 0) {
            for (const DeltaRow& row : delta.rows)
                if (row.kind != ChangeKind::Inserted)
                    throw DataSetError(QStringLiteral("The query must include the key column '%1' of table '%2' "
                                                      "to change or delete rows; the changes were not applied")
                                           .arg(k, table->name));
            continue;
        }
        key << i;
    }
    // Blobs are left out of the comparison, so a blob changed by someone else in the meantime goes
    // unnoticed.
    QList<int> comparable;
    for (int i = 0; i < columns.size(); ++i)
        if (!delta.fields[i].isBlobLike())
            comparable << i;

    const sql::SqlDialect& dialect = sql::DialectForDriver(db.driverName());
    const QString tableSql = dialect.quoteIdentifier(table->name);
    QList<Statement> statements;
    for (const DeltaRow& row : delta.rows) {
        Statement st;
        st.kind = row.kind;
        switch (row.kind) {
        case ChangeKind::Inserted: {
            QStringList cols, marks;
            // Null columns are left out, so the database can fill in its default or a generated
            // key. For columns id and name with the values null and "Ann", only name is listed,
            // with one placeholder; if all are null, the DEFAULT VALUES form is used.
            for (int i = 0; i < columns.size(); ++i)
                if (!row.current[i].isNull()) {
                    cols << dialect.quoteIdentifier(columns[i]);
                    marks << QStringLiteral("?");
                    st.values << row.current[i];
                }
            st.sql = cols.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(tableSql)
                                    : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                          .arg(tableSql, cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
            break;
        }
        case ChangeKind::Modified: {
            QStringList sets;
            // A copy, because changed columns are added to it below and key must stay as it is for
            // the next row.
            QList<int> where = key.isEmpty() ? comparable : key;
            for (int i = 0; i < columns.size(); ++i)
                if (row.changed(i)) {
                    sets << dialect.quoteIdentifier(columns[i]) + QStringLiteral(" = ?");
                    st.values << row.current[i];
                    // Besides the key, each changed column must still hold its original value.
                    // With key id = 7 and a price going from 10 to 12, the values are 12 for SET,
                    // then 7 and 10 for WHERE. If another user has set the price to 11, no row
                    // matches; a change to some other column does not get in the way.
                    if (!key.isEmpty() && !where.contains(i) && !delta.fields[i].isBlobLike())
                        where << i;
                }
            // Nothing changed, so the row gets no statement and is not counted in the result.
            if (sets.isEmpty())
                continue;
            st.sql = QStringLiteral("UPDATE %1 SET %2").arg(tableSql, sets.join(QStringLiteral(", ")));
            addWhere(st, columns, where, row, dialect);
            break;
        }
        case ChangeKind::Deleted:
            st.sql = QStringLiteral("DELETE FROM %1").arg(tableSql);
            // With a key, only the key is compared, so edits to other columns since the row was
            // read do not stop the delete.
            addWhere(st, columns, key.isEmpty() ? comparable : key, row, dialect);
            break;
        }
        statements << st;
    }
    if (statements.isEmpty())
        return 0;

    // The statements are ready: the write lock is held only while they run.
    const sql::SqliteWriteTurn turn(db);
    // The turn is declared before the transaction starts and is destroyed when the function is
    // left, which is after the commit or the rollback.
    if (!db.transaction())
        throw DataSetError(QStringLiteral("Could not start a transaction: %1").arg(db.lastError().text()));
    int n = 0;
    try {
        int rowNumber = 0;
        for (const Statement& st : statements) {
            // Counts statements, not delta rows: an update without changes was dropped earlier, so
            // the number in a message can be lower than the row's place in the delta.
            ++rowNumber;
            QSqlQuery q(db);
            if (!q.prepare(st.sql))
                throw DataSetError(QStringLiteral("Change %1 could not be prepared: %2").arg(rowNumber).arg(q.lastError().text()));
            for (int i = 0; i < st.values.size(); ++i)
                q.bindValue(i, dialect.toStorage(st.values[i]));
            if (!q.exec())
                throw DataSetError(QStringLiteral("Change %1 failed: %2; no change was applied")
                                       .arg(rowNumber).arg(q.lastError().text()));
            const int affected = q.numRowsAffected();
            // Zero means the row is gone or no longer has its original values. More than one can
            // happen in a table without a key that holds identical rows, and a driver that cannot
            // tell reports -1; these are refused as well.
            if (affected != 1)
                throw DataSetError(QStringLiteral("Change %1 (%2 in table '%3') affected %4 rows instead of one: the record "
                                                  "was changed or deleted by another user; no change was applied")
                                       .arg(rowNumber).arg(QLatin1String(kindText(st.kind)), table->name)
                                       .arg(affected));
            ++n;
        }
        // Runs while the transaction is still open, so what the hook writes through db is
        // committed together with the delta, and an exception from it undoes both.
        if (beforeCommit)
            beforeCommit(db, table->name, delta);
        if (!db.commit())
            throw DataSetError(QStringLiteral("The changes could not be committed: %1").arg(db.lastError().text()));
    } catch (...) {
        // Reached from a failed statement, the hook or a failed commit alike. The exception is
        // passed on unchanged after the rollback.
        db.rollback();
        throw;
    }
    return n;
}

} // namespace prismara::dataset
