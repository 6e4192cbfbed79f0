/*
 * Gives the dialects their shared handling of names and a catalogue reader built on Qt's driver,
 * parts of which an engine's own dialect can override. The lookups by name or key hold no queries
 * of their own: they filter what the virtual tableNames, columns and indexes return, so an
 * override changes their answers too. Nothing is cached here, so each lookup asks the catalogue
 * again.
 */
#include "platform/sql/SqlDialect.h"
#include "platform/sql/SqlError.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlRecord>

namespace prismara::sql {

QString SqlDialect::quoteIdentifier(const QString& name) const
{
    // Folding comes first because PostgreSQL matches a quoted name by its exact case: its dialect
    // must turn User_Id into "user_id". Inner quotes are doubled so that a"b stays one name,
    // "a""b".
    QString folded = foldIdentifier(name);
    return u'"' + folded.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

bool SqlDialect::IsValidIdentifier(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^[\\p{L}_][\\p{L}\\p{N}_ ]*$"));
    // The size counts UTF-8 bytes, not characters: 32 two-byte letters make 64 bytes and are
    // refused. The pattern lets blanks through after the first character, so a trailing one needs
    // its own check.
    return !name.isEmpty() && !name.endsWith(u' ') && name.toUtf8().size() <= 63
        && pattern.match(name).hasMatch();
}

QString SqlDialect::checkedIdentifier(const QString& name) const
{
    if (!IsValidIdentifier(name))
        throw SqlError(QStringLiteral("Invalid name: \"%1\"").arg(name));
    return quoteIdentifier(name);
}

QVariant SqlDialect::toStorage(const QVariant& value) const
{
    // The variant's own type decides: the text "true" or the number 5 passes unchanged.
    if (value.typeId() == QMetaType::Bool)
        return QVariant(value.toBool() ? 1 : 0);
    return value;
}

QStringList SqlDialect::tableNames(QSqlDatabase& db, bool includeSystem) const
{
    QStringList names = db.tables(QSql::Tables);
    if (includeSystem)
        names += db.tables(QSql::SystemTables);
    return names;
}

QList<ColumnInfo> SqlDialect::columns(QSqlDatabase& db, const QString& table) const
{
    // Through Qt's driver: enough for a migration source of any kind.
    const QSqlRecord record = db.record(table);
    QList<ColumnInfo> out;
    for (int i = 0; i < record.count(); ++i) {
        const QSqlField f = record.field(i);
        ColumnInfo c;
        c.name = f.name();
        c.ordinal = i + 1;
        // A driver that cannot tell whether a value is required leaves the column nullable.
        c.nullable = f.requiredStatus() != QSqlField::Required;
        c.identity = f.isAutoValue();
        switch (f.metaType().id()) {
        case QMetaType::Bool: c.adoType = AdoType::Boolean; break;
        // Precision is a count of decimal digits: 32767 has 5, 2147483647 has 10. Unsigned types
        // share the signed type's entry.
        case QMetaType::Short: case QMetaType::UShort: c.adoType = AdoType::SmallInt; c.precision = 5; break;
        case QMetaType::Int: case QMetaType::UInt: c.adoType = AdoType::Integer; c.precision = 10; break;
        case QMetaType::LongLong: case QMetaType::ULongLong: c.adoType = AdoType::BigInt; c.precision = 19; break;
        case QMetaType::Float: c.adoType = AdoType::Single; c.precision = 7; break;
        case QMetaType::Double:
            // A double reported with decimals is described as an exact number: length 10 and
            // precision 2 give precision 10, scale 2. Without a length, a precision of 2 fills
            // both.
            if (f.precision() > 0) {
                c.adoType = AdoType::Numeric;
                c.precision = f.length() > 0 ? f.length() : f.precision();
                c.scale = f.precision();
            } else {
                c.adoType = AdoType::Double;
                c.precision = 15;
            }
            break;
        case QMetaType::QDate: c.adoType = AdoType::DBDate; break;
        case QMetaType::QTime: c.adoType = AdoType::DBTime; break;
        case QMetaType::QDateTime: c.adoType = AdoType::DBTimeStamp; break;
        case QMetaType::QByteArray: c.adoType = AdoType::Binary; c.maxLength = 0; break;
        case QMetaType::QUuid: c.adoType = AdoType::Guid; break;
        default:
            c.adoType = AdoType::VarWChar;
            c.maxLength = f.length() > 0 ? f.length() : 0;
            break;
        }
        out.append(c);
    }
    // An empty list alone is no failure; it throws only when the connection also holds an error.
    if (out.isEmpty() && db.lastError().isValid())
        throw SqlError(db.lastError().text());
    return out;
}

QList<IndexInfo> SqlDialect::indexes(QSqlDatabase& db, const QString& table) const
{
    QList<IndexInfo> out;
    // Qt's driver interface names just the primary key, so other unique indexes do not appear in
    // this version's answer.
    const QSqlIndex pk = db.primaryIndex(table);
    if (!pk.isEmpty()) {
        IndexInfo index;
        index.name = pk.name();
        index.primary = index.unique = true;
        for (int i = 0; i < pk.count(); ++i)
            index.columns.append(pk.fieldName(i));
        out.append(index);
    }
    return out;
}

QStringList SqlDialect::primaryKey(QSqlDatabase& db, const QString& table) const
{
    for (const IndexInfo& index : indexes(db, table))
        if (index.primary)
            return index.columns;
    return {};
}

QList<IndexInfo> SqlDialect::uniqueIndexes(QSqlDatabase& db, const QString& table) const
{
    QList<IndexInfo> out;
    for (const IndexInfo& index : indexes(db, table))
        if (index.unique)
            out.append(index);
    return out;
}

std::optional<QString> SqlDialect::findTable(QSqlDatabase& db, const QString& name) const
{
    // System tables are left out, so their names are not found; of names that differ only in case,
    // the first listed wins.
    for (const QString& t : tableNames(db, false))
        if (t.compare(name, Qt::CaseInsensitive) == 0)
            return t;
    return std::nullopt;
}

std::optional<QString> SqlDialect::findColumn(QSqlDatabase& db, const QString& table, const QString& name) const
{
    for (const ColumnInfo& c : columns(db, table))
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return c.name;
    return std::nullopt;
}

QList<ColumnInfo> SqlDialect::columnsNamed(QSqlDatabase& db, const QString& table, const QString& name) const
{
    QList<ColumnInfo> out;
    // The table's catalogue spelling is found first, because columns gets the name as it stands. A
    // missing table gives an empty list, which column turns into nothing.
    if (const auto actual = findTable(db, table))
        for (const ColumnInfo& c : columns(db, *actual))
            if (c.name.compare(name, Qt::CaseInsensitive) == 0)
                out.append(c);
    return out;
}

std::optional<ColumnInfo> SqlDialect::column(QSqlDatabase& db, const QString& table, const QString& name) const
{
    const QList<ColumnInfo> found = columnsNamed(db, table, name);
    if (found.isEmpty())
        return std::nullopt;
    return found.constFirst();
}

} // namespace prismara::sql
