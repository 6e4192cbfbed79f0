#include "platform/sql/SqliteDialect.h"
#include "platform/sql/CatalogueQuery.h"
#include "platform/sql/TypeText.h"

namespace prismara::sql {

QString SqliteDialect::mapTypeName(const QString& typeName, const QStringList& args) const
{
    const QString t = typeName.toLower();
    const bool isMax = args.value(0).compare(u"max", Qt::CaseInsensitive) == 0;
    // SQLite keeps any declared type; only texts it cannot parse, or whose
    // meaning would be lost, are rewritten.
    if (t == u"varbinary" || t == u"binary" || t == u"image" || t == u"oleobject" || t == u"longvarbinary")
        return QStringLiteral("blob");
    if ((t == u"varchar" || t == u"nvarchar") && isMax)
        return QStringLiteral("text");
    if (t == u"nvarchar" || t == u"varwchar")
        return args.isEmpty() ? QStringLiteral("varchar") : QStringLiteral("varchar(%1)").arg(args[0]);
    if (t == u"ntext" || t == u"memo" || t == u"longvarchar" || t == u"longvarwchar")
        return QStringLiteral("text");
    if (t == u"boolean")
        return QStringLiteral("bit");
    if (t == u"autoinc" || t == u"counter")
        return QStringLiteral("integer");
    if (t == u"single")
        return QStringLiteral("real");
    if (t == u"currency")
        return QStringLiteral("money");
    if (t == u"guid")
        return QStringLiteral("uniqueidentifier");
    return {};
}

QString SqliteDialect::currentDateTimeSql() const
{
    return QStringLiteral("strftime('%Y-%m-%dT%H:%M:%f', 'now', 'localtime')");
}

QString SqliteDialect::alterColumnTypeSql(const QString& quotedTable, const QString& quotedColumn,
                                          const QString& type) const
{
    // SQLite cannot change a column's declared type, and does not need to:
    // any column holds any value and lengths are not enforced. The statement
    // still fails, as the change would, when the table or column is missing.
    Q_UNUSED(type);
    return QStringLiteral("SELECT %1 FROM %2 LIMIT 0").arg(quotedColumn, quotedTable);
}

QStringList SqliteDialect::tableNames(QSqlDatabase& db, bool includeSystem) const
{
    QSqlQuery q = RunCatalogueQuery(
        db, includeSystem ? QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")
                          : QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                           "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name"));
    QStringList names;
    while (q.next())
        names.append(q.value(0).toString());
    return names;
}

namespace {

// Columns of a table (all, or the one named, ignoring case); the pragma
// finds the table ignoring case too.
QList<ColumnInfo> QueryColumns(QSqlDatabase& db, const QString& table, const QString* column)
{
    QSqlQuery q = RunCatalogueQuery(
        db,
        QStringLiteral("SELECT name, type, \"notnull\", pk FROM pragma_table_info(?) ")
            + (column ? QStringLiteral("WHERE name = ? COLLATE NOCASE ") : QString())
            + QStringLiteral("ORDER BY cid"),
        column ? QVariantList{table, *column} : QVariantList{table});
    QList<ColumnInfo> out;
    while (q.next()) {
        ColumnInfo c;
        c.name = q.value(0).toString();
        c.ordinal = static_cast<int>(out.size()) + 1;
        c.declaredType = q.value(1).toString();
        DescribeType(ParseTypeText(c.declaredType), c);
        c.nullable = q.value(2).toInt() == 0;
        out.append(c);
    }
    return out;
}

} // namespace

QString SqliteDialect::equalsParameterSql(const QString& quotedColumn, const QVariant& value) const
{
    // A stored "2024-01-31 08:15:00" and a bound "2024-01-31T08:15:00.000"
    // are the same moment; as texts they differ.
    switch (value.typeId()) {
    case QMetaType::QDate:
    case QMetaType::QDateTime: return QStringLiteral("julianday(%1) = julianday(?)").arg(quotedColumn);
    case QMetaType::QTime: return QStringLiteral("time(%1) = time(?)").arg(quotedColumn);
    default: return SqlDialect::equalsParameterSql(quotedColumn, value);
    }
}

QList<ColumnInfo> SqliteDialect::columns(QSqlDatabase& db, const QString& table) const
{
    return QueryColumns(db, table, nullptr);
}

QList<ColumnInfo> SqliteDialect::columnsNamed(QSqlDatabase& db, const QString& table, const QString& name) const
{
    return QueryColumns(db, table, &name);
}

QList<IndexInfo> SqliteDialect::indexes(QSqlDatabase& db, const QString& table) const
{
    QList<IndexInfo> out;
    QSqlQuery list = RunCatalogueQuery(
        db, QStringLiteral("SELECT name, \"unique\", origin FROM pragma_index_list(?) ORDER BY seq"), {table});
    while (list.next()) {
        IndexInfo index;
        index.name = list.value(0).toString();
        index.unique = list.value(1).toInt() != 0;
        index.primary = list.value(2).toString() == u"pk";
        QSqlQuery cols = RunCatalogueQuery(
            db, QStringLiteral("SELECT name FROM pragma_index_info(?) ORDER BY seqno"), {index.name});
        while (cols.next())
            index.columns.append(cols.value(0).toString());
        out.append(index);
    }
    // An INTEGER PRIMARY KEY is the row id and has no index of its own.
    bool hasPrimary = false;
    for (const IndexInfo& i : out)
        hasPrimary = hasPrimary || i.primary;
    if (!hasPrimary) {
        QSqlQuery pk = RunCatalogueQuery(
            db, QStringLiteral("SELECT name FROM pragma_table_info(?) WHERE pk > 0 ORDER BY pk"), {table});
        IndexInfo index;
        while (pk.next())
            index.columns.append(pk.value(0).toString());
        if (!index.columns.isEmpty()) {
            index.name = QStringLiteral("PRIMARY");
            index.primary = index.unique = true;
            out.prepend(index);
        }
    }
    return out;
}

} // namespace prismara::sql
