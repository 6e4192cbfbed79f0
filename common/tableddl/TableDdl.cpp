/*
 * Turns designed columns into SQL text and runs it. The Build functions only return statement
 * lists: some read the catalogue, but nothing changes until a list goes to RunDdlStatements or
 * ExecDdlStatements. A schema row passes from ReadSchemaColumns through CreateType or AlterType,
 * which choose a general type, to EngineType, which asks the dialect for its spelling. Alterations
 * are worked out against the catalogue as it is at that moment, so a list fits only the table
 * state it was built from.
 */
#include "common/tableddl/TableDdl.h"
#include "common/tableop/TableOperation.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/sql/SqlDialect.h"
#include "platform/sql/SqlError.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSet>
#include <algorithm>

namespace prismara {

namespace {

// A column type before the dialect has spelled it: numeric with the arguments "18" and "0", for
// example. EngineType makes the final text.
struct TypeSpec {
    QString name;
    QStringList args;
};

// Takes "[Name]" and "Name" alike: one outer pair of brackets is removed first, because the
// dialect is to judge and quote the bare name.
QString Checked(const sql::SqlDialect& dialect, QString name)
{
    name = name.trimmed();
    if (name.startsWith(u'[') && name.endsWith(u']'))
        name = name.mid(1, name.size() - 2);
    return dialect.checkedIdentifier(name);
}

// The dialect's own mapping wins. An empty answer means it has none, and the type is then written
// as given: numeric with 18 and 0 becomes "numeric(18,0)".
QString EngineType(const sql::SqlDialect& dialect, const TypeSpec& type)
{
    const QString mapped = dialect.mapTypeName(type.name, type.args);
    if (!mapped.isEmpty())
        return mapped;
    return type.args.isEmpty() ? type.name : type.name + u'(' + type.args.join(u',') + u')';
}

// The type arrives as a number in text form. Empty or non-numeric text fails the conversion and
// throws just like an unknown number, so no column definition is built without a type.
QString AdoName(const SchemaColumn& column)
{
    bool ok = false;
    const int number = column.dataType.trimmed().toInt(&ok);
    const QString name = ok ? TTable_Operation::AdoTypeName(number) : QString();
    if (!ok || name == u"<Unknown>" || name == u"Empty")
        throw sql::SqlError(QStringLiteral("The field %1 has no data type this system knows (%2).")
                                .arg(column.name, column.dataType));
    return name;
}

// A precision of zero or less counts as not given and becomes 18.
QString Precision(const SchemaColumn& c)
{
    return QString::number(c.precision > 0 ? c.precision : 18);
}

// Creation passes a case-insensitive comparison, alteration a case-sensitive one.
bool IsTextName(const QString& name, Qt::CaseSensitivity cs)
{
    for (const char* t : {"WChar", "Char", "VarChar", "LongVarChar", "VarWChar"})
        if (name.compare(QLatin1String(t), cs) == 0)
            return true;
    return false;
}

// A length of 50 gives varchar(50); zero or less leaves the length out altogether.
TypeSpec VarChar(int length)
{
    return length > 0 ? TypeSpec{QStringLiteral("varchar"), {QString::number(length)}} : TypeSpec{QStringLiteral("varchar"), {}};
}

// The type for a new table. The special cases come first because the last line passes any
// precision on as a type argument, which would be wrong for them.
TypeSpec CreateType(const SchemaColumn& c)
{
    const QString name = AdoName(c);
    if (IsTextName(name, Qt::CaseInsensitive))
        return VarChar(c.length);
    if (TTable_Operation::SameName(name, QStringLiteral("Boolean")))
        return {QStringLiteral("bit"), {}};
    if (TTable_Operation::SameName(name, QStringLiteral("numeric")))
        return {QStringLiteral("numeric"), {Precision(c), QStringLiteral("0")}};
    // The name is split so that the dialect sees "max" as an argument, in the same form as any
    // other length.
    if (name == u"varbinary(max)")
        return {QStringLiteral("varbinary"), {QStringLiteral("max")}};
    if (TTable_Operation::SameName(name, QStringLiteral("Date")) || TTable_Operation::SameName(name, QStringLiteral("Time")))
        return {QStringLiteral("DateTime"), {}};
    // These types take no argument, so a precision in the schema row is dropped here.
    if (name.toUpper() == u"INTEGER" || name.toUpper() == u"MONEY" || name == u"SmallInt")
        return {name, {}};
    return {name, c.precision > 0 ? QStringList{QString::number(c.precision)} : QStringList()};
}

// A column named here is passed over entirely by the alteration: it is not added when absent, and
// its unique mark is not looked at.
bool IsSkippedOnAlter(const QString& name)
{
    for (const char* s : {"AutoNo", "Print_Card_Before_Expire", "Print_count", "User_Id"})
        if (name.compare(QLatin1String(s), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The type for an existing table. The two card dates are settled by name before AdoName runs, so
// they need no valid type number. Other Date and Time columns keep their own type name here,
// whereas CreateType turns them into DateTime.
TypeSpec AlterType(const SchemaColumn& c)
{
    if (c.name.compare(u"Card_Date", Qt::CaseInsensitive) == 0 || c.name.compare(u"Exp_date", Qt::CaseInsensitive) == 0)
        return {QStringLiteral("Date"), {}};
    const QString name = AdoName(c);
    if (IsTextName(name, Qt::CaseSensitive))
        return VarChar(c.length);
    if (name.compare(u"Boolean", Qt::CaseInsensitive) == 0)
        return {QStringLiteral("bit"), {}};
    if (name.compare(u"numeric", Qt::CaseInsensitive) == 0)
        return {QStringLiteral("numeric"), {Precision(c), QStringLiteral("0")}};
    if (name == u"varbinary(max)")
        return {QStringLiteral("varbinary"), {QStringLiteral("max")}};
    const QString upper = name.toUpper();
    if (upper == u"INTEGER" || upper == u"MONEY" || upper == u"SMALLINT")
        return {name, {}};
    return {name, c.precision > 0 ? QStringList{QString::number(c.precision)} : QStringList()};
}

// Table Cards and column Code give the index name Cards_Code_Ko. Names are only quoted here, so
// callers put the same names through Checked beforehand.
QString UniqueIndexSql(const sql::SqlDialect& dialect, const QString& table, const QString& column)
{
    return QStringLiteral("CREATE UNIQUE INDEX %1 ON %2 (%3)")
        .arg(dialect.quoteIdentifier(table + u'_' + column + QStringLiteral("_Ko")), dialect.quoteIdentifier(table),
             dialect.quoteIdentifier(column));
}

// The catalogue's spelling of the table; throws when it does not exist.
QString ExistingTable(QSqlDatabase& db, const sql::SqlDialect& dialect, const QString& table)
{
    const auto found = dialect.findTable(db, table);
    if (!found)
        throw sql::SqlError(QStringLiteral("The table %1 does not exist.").arg(table));
    return *found;
}

// The column of exactly that name (PostgreSQL stores every name folded).
const sql::ColumnInfo* ColumnNamed(const QList<sql::ColumnInfo>& columns, const sql::SqlDialect& dialect,
                                   const QString& name)
{
    // The result points into the given list, which must stay alive and unchanged while the pointer
    // is used.
    const QString wanted = dialect.foldIdentifier(name);
    for (const sql::ColumnInfo& c : columns)
        if (c.name == wanted)
            return &c;
    return nullptr;
}

// An index over several columns does not count, since it makes only their combination unique. A
// primary key on the single column does count.
bool HasUniqueIndexOn(const QList<sql::IndexInfo>& indexes, const QString& column, Qt::CaseSensitivity cs)
{
    for (const sql::IndexInfo& i : indexes)
        if ((i.unique || i.primary) && i.columns.size() == 1 && i.columns.first().compare(column, cs) == 0)
            return true;
    return false;
}

// Makes spellings comparable: "NUMERIC(18, 0)" and "numeric(18,0)" become equal.
QString NormalType(QString type)
{
    return type.remove(u' ').toLower();
}

// A type holding a day, with or without its time.
bool IsDayType(const QString& type)
{
    // The prefix test also takes in longer forms such as "timestamp without time zone", whatever
    // their spacing. A plain "time" is not a day type.
    const QString t = NormalType(type);
    return t == u"date" || t == u"datetime" || t.startsWith(u"timestamp");
}

} // namespace

// Does not rewind the dataset, and leaves it at its end; a caller wanting all rows must go to the
// first one beforehand.
QList<SchemaColumn> ReadSchemaColumns(dataset::ClientDataSet& schemaSet)
{
    QList<SchemaColumn> out;
    while (!schemaSet.eof()) {
        SchemaColumn c;
        c.name = schemaSet.value(QStringLiteral("COLUMN_NAME")).toString();
        c.dataType = schemaSet.value(QStringLiteral("DATA_TYPE")).toString();
        c.length = schemaSet.value(QStringLiteral("CHARACTER_MAXIMUM_LENGTH")).toInt();
        c.precision = schemaSet.value(QStringLiteral("NUMERIC_PRECISION")).toInt();
        c.unique = schemaSet.value(QStringLiteral("ISUnique")).toBool();
        out.append(c);
        schemaSet.next();
    }
    return out;
}

QString CreateColumnType(const sql::SqlDialect& dialect, const SchemaColumn& column)
{
    return EngineType(dialect, CreateType(column));
}

QStringList BuildCreateTableSQL(const sql::SqlDialect& dialect, const QString& table, const QList<SchemaColumn>& columns)
{
    const QString quotedTable = Checked(dialect, table);
    // Gathered apart in one pass, because an index can only be created once its table exists.
    QStringList definitions, indexes;
    for (const SchemaColumn& c : columns) {
        definitions << Checked(dialect, c.name) + u' ' + CreateColumnType(dialect, c);
        if (c.unique)
            indexes << UniqueIndexSql(dialect, table.trimmed(), c.name.trimmed());
    }
    QStringList statements;
    if (!definitions.isEmpty())
        statements << QStringLiteral("CREATE TABLE %1 (\r\n%2)").arg(quotedTable, definitions.join(QStringLiteral(",\r\n")));
    return statements + indexes;
}

namespace {

// A loaded field list holds its rows last first; tables get them in design order.
QList<SchemaColumn> DesignOrder(TTable_Operation& operation)
{
    // Without this rewind the rows before the current one would be missing from the table.
    operation.SchemaSet->first();
    QList<SchemaColumn> columns = ReadSchemaColumns(*operation.SchemaSet);
    std::reverse(columns.begin(), columns.end());
    return columns;
}

} // namespace

QStringList BuildCreateTableSQL(const sql::SqlDialect& dialect, TTable_Operation& operation, const QString& table)
{
    return BuildCreateTableSQL(dialect, table, DesignOrder(operation));
}

// Drops come before renames, so a rename may take over the name of a column dropped in the same
// call. Deleting "Phone" and renaming "Mobile.Phone" gives the DROP COLUMN first, then the RENAME
// COLUMN.
QStringList BuildDropRenameSQL(QSqlDatabase& db, const sql::SqlDialect& dialect, const QString& table,
                               const QString& deletedFields, const QString& fieldRenames)
{
    const QString quotedTable = Checked(dialect, table);
    // Both lists are checked before anything is built, so one protected name refuses the whole
    // change.
    if (const QString refusal = SystemColumnChangeRefusal(deletedFields, fieldRenames); !refusal.isEmpty())
        throw sql::SqlError(refusal);
    QStringList statements;
    const QStringList deleted = deletedFields.split(u'|', Qt::SkipEmptyParts);
    const QStringList renames = fieldRenames.split(u'|', Qt::SkipEmptyParts);
    if (deleted.isEmpty() && renames.isEmpty())
        return statements;
    const QString actual = ExistingTable(db, dialect, table);
    const QList<sql::ColumnInfo> columns = dialect.columns(db, actual);
    const QList<sql::IndexInfo> indexes = dialect.indexes(db, actual);
    // An index over two deleted columns is met twice in the loop but must be dropped once; a
    // second DROP INDEX would fail and stop the run.
    QSet<QString> droppedIndexes;
    for (const QString& entry : deleted) {
        const QString name = entry.trimmed();
        if (name.isEmpty())
            continue;
        const QString quoted = Checked(dialect, name);
        const sql::ColumnInfo* column = ColumnNamed(columns, dialect, name);
        if (!column)
            continue;
        // SQLite refuses to drop an indexed column; its indexes go first.
        if (dialect.engine() == sql::Engine::Sqlite) {
            // Primary key indexes are left out because DROP INDEX cannot remove them.
            for (const sql::IndexInfo& i : indexes)
                if (!i.primary && i.columns.contains(column->name) && !droppedIndexes.contains(i.name)) {
                    droppedIndexes.insert(i.name);
                    statements << QStringLiteral("DROP INDEX %1").arg(dialect.quoteIdentifier(i.name));
                }
        }
        statements << QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(quotedTable, quoted);
    }
    for (const QString& entry : renames) {
        // Split at the last dot: "Old.New" has it at 3, giving "Old" and "New". No dot gives -1
        // and an empty old name gives 0, so both are refused.
        const qsizetype dot = entry.lastIndexOf(u'.');
        if (dot <= 0)
            throw sql::SqlError(QStringLiteral("The field name change \"%1\" is not of the form old.new.").arg(entry));
        statements << QStringLiteral("ALTER TABLE %1 RENAME COLUMN %2 TO %3")
                          .arg(quotedTable, Checked(dialect, entry.left(dot)), Checked(dialect, entry.mid(dot + 1)));
    }
    return statements;
}

// Compares each designed column with the catalogue and changes, adds or leaves it. Table columns
// that the design does not mention stay as they are.
QStringList BuildAlterColumnsSQL(QSqlDatabase& db, const sql::SqlDialect& dialect, const QString& table,
                                 const QList<SchemaColumn>& columns)
{
    const QString quotedTable = Checked(dialect, table);
    const QString actual = ExistingTable(db, dialect, table);
    const QList<sql::ColumnInfo> current = dialect.columns(db, actual);
    const QList<sql::IndexInfo> indexes = dialect.indexes(db, actual);
    const bool sqlite = dialect.engine() == sql::Engine::Sqlite;

    // Kept apart so that they can be joined in a working order: a unique index may be on a column
    // that is only just being added.
    QStringList changes, additions, uniqueIndexes;
    QHash<QString, QString> newTypes;  // catalogue name -> type (SQLite rebuild)
    QStringList addedDefinitions;
    for (const SchemaColumn& c : columns) {
        if (IsSkippedOnAlter(c.name))
            continue;
        const QString quoted = Checked(dialect, c.name);
        const QString type = EngineType(dialect, AlterType(c));
        if (const sql::ColumnInfo* existing = ColumnNamed(current, dialect, c.name)) {
            // A day column is not moved between date and date-time: the
            // times it holds would be lost, and an unchanged design must
            // leave the table as it is.
            const bool keepsItsType = IsDayType(existing->declaredType) && IsDayType(type);
            if (keepsItsType) {
                // nothing to change
            } else if (sqlite) {
                // Only a real difference is recorded, since a single entry here makes the whole
                // table be rebuilt.
                if (NormalType(existing->declaredType) != NormalType(type))
                    newTypes.insert(existing->name, type);
            } else {
                // USING casts the stored values to the new type; a value that cannot be cast makes
                // the statement fail. No comparison with the present type is made here.
                changes << QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 TYPE %3 USING %2::%3").arg(quotedTable, quoted, type);
            }
        } else {
            // The new column is noted in two forms: as a statement for a table that stays, and as
            // a definition for one that is rebuilt.
            additions << QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(quotedTable, quoted, type);
            addedDefinitions << quoted + u' ' + type;
        }
        // A suitable index already there is not made twice. Clearing the unique mark in a design
        // does not drop an existing index.
        if (c.unique && !HasUniqueIndexOn(indexes, dialect.foldIdentifier(c.name.trimmed()), Qt::CaseSensitive))
            uniqueIndexes << UniqueIndexSql(dialect, table.trimmed(), c.name.trimmed());
    }

    if (sqlite && !newTypes.isEmpty()) {
        // SQLite keeps a column's declared type for ever: the table is made
        // again with the new types, its rows copied, its indexes restored.
        const QString rebuilt = dialect.quoteIdentifier(actual + QStringLiteral("__rebuild"));
        QStringList definitions, names;
        // Walking the catalogue's columns rather than the design's carries over those the design
        // leaves out. A column without an entry in newTypes keeps its declared type.
        for (const sql::ColumnInfo& c : current) {
            const QString name = dialect.quoteIdentifier(c.name);
            names << name;
            definitions << name + u' ' + newTypes.value(c.name, c.declaredType);
        }
        QStringList indexSql;
        QSqlQuery q(db);
        // The index texts must be read now, because dropping the table removes its indexes too.
        // SQLite stores no text for the indexes it makes by itself, hence the test for null.
        q.prepare(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index' AND tbl_name = ? AND sql IS NOT NULL"));
        q.addBindValue(actual);
        if (!q.exec())
            throw sql::SqlError(q.lastError().text());
        while (q.next())
            indexSql << q.value(0).toString();
        // The order matters: rows are copied before the old table goes, and the name is free only
        // after the drop. The same column list serves the INSERT and the SELECT, so values stay
        // with their columns; newly added columns are not in it and start as null.
        changes << QStringLiteral("CREATE TABLE %1 (%2)").arg(rebuilt, (definitions + addedDefinitions).join(QStringLiteral(", ")))
                << QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3").arg(rebuilt, names.join(QStringLiteral(", ")), quotedTable)
                << QStringLiteral("DROP TABLE %1").arg(quotedTable)
                << QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(rebuilt, quotedTable);
        // Replayed after the rename, since the saved texts refer to the table by its old name.
        changes += indexSql;
        // The rebuilt table already contains the new columns, so adding them again would fail.
        additions.clear();
    }
    return changes + additions + uniqueIndexes;
}

QStringList BuildAlterColumnsSQL(QSqlDatabase& db, const sql::SqlDialect& dialect, TTable_Operation& operation,
                                 const QString& table)
{
    return BuildAlterColumnsSQL(db, dialect, table, DesignOrder(operation));
}

// Statements before the failing one have already run, and undoing them is the caller's task. On
// success *error is not touched; a null pointer is accepted.
bool ExecDdlStatements(QSqlDatabase& db, const QStringList& statements, QString* error)
{
    for (const QString& statement : statements) {
        QSqlQuery q(db);
        if (!q.exec(statement)) {
            if (error)
                *error = q.lastError().text();
            return false;
        }
    }
    return true;
}

bool RunDdlStatements(QSqlDatabase& db, const QStringList& statements, QString* error)
{
    if (statements.isEmpty())
        return true;
    // Remembered so that commit and rollback are called only for a transaction begun here.
    const bool inTransaction = db.transaction();
    if (!ExecDdlStatements(db, statements, error)) {
        // The message was stored by ExecDdlStatements before this point, so the rollback cannot
        // replace it.
        if (inTransaction)
            db.rollback();
        return false;
    }
    if (inTransaction && !db.commit()) {
        if (error)
            *error = db.lastError().text();
        return false;
    }
    return true;
}

// Built on the first call and shared from then on, so the reference stays valid.
const QStringList& CardHolderSystemColumns()
{
    static const QStringList names{QStringLiteral("AutoNo"),     QStringLiteral("User_ID"),
                                   QStringLiteral("Card_Date"),  QStringLiteral("Print_Card_Before_Expire"),
                                   QStringLiteral("Exp_date"),   QStringLiteral("Print_count"),
                                   QStringLiteral("PImage"),     QStringLiteral("PImage2")};
    return names;
}

bool IsSystemColumn(const QString& name)
{
    return CardHolderSystemColumns().contains(name.trimmed(), Qt::CaseInsensitive);
}

// The prefix test can only meet PImage and PImage2, because the name must be a system column
// first. These two may be dropped, yet SystemColumnChangeRefusal still forbids renaming them.
bool IsUndroppableColumn(const QString& name)
{
    return IsSystemColumn(name) && !name.trimmed().startsWith(u"PImage", Qt::CaseInsensitive);
}

namespace {

// Trimmed again inside the brackets, so that "[ AutoNo ]" is still recognised as AutoNo.
QString Unbracketed(QString name)
{
    name = name.trimmed();
    if (name.startsWith(u'[') && name.endsWith(u']'))
        name = name.mid(1, name.size() - 2);
    return name.trimmed();
}

} // namespace

// Works on the text alone and needs no database. Deletions are looked at before renames, and the
// first protected name found is the one reported.
QString SystemColumnChangeRefusal(const QString& deletedFields, const QString& fieldRenames)
{
    for (const QString& entry : deletedFields.split(u'|', Qt::SkipEmptyParts))
        if (IsUndroppableColumn(Unbracketed(entry)))
            return QStringLiteral("The system field %1 cannot be deleted.").arg(Unbracketed(entry));
    for (const QString& entry : fieldRenames.split(u'|', Qt::SkipEmptyParts)) {
        const qsizetype dot = entry.lastIndexOf(u'.');
        // "AutoNo.Number" yields AutoNo and is refused. An entry without a dot is taken whole as
        // the old name; if it is no system column it passes here, and BuildDropRenameSQL rejects
        // its form.
        const QString old = Unbracketed(dot < 0 ? entry : entry.left(dot));
        if (IsSystemColumn(old))
            return QStringLiteral("The system field %1 cannot be renamed.").arg(old);
    }
    return {};
}

// PostgreSQL gives a row a new ctid when it is updated, so the value is only good within one
// statement, as in the numbering below.
QString RowIdentityColumn(const sql::SqlDialect& dialect)
{
    return dialect.engine() == sql::Engine::Postgres ? QStringLiteral("ctid") : QStringLiteral("rowid");
}

// Rows are matched by identity to a numbered list of those without a number; rows that have one
// keep it. The caller must choose a base above the numbers in use if they are to stay distinct.
QString NumberRowsWithoutAutoNoSQL(const sql::SqlDialect& dialect, const QString& table, qint64 base)
{
    const QString t = Checked(dialect, table);
    const QString autoNo = dialect.quoteIdentifier(QStringLiteral("AutoNo"));
    const QString id = RowIdentityColumn(dialect);
    return QStringLiteral("UPDATE %1 SET %2 = %3 + numbered.rn FROM (SELECT %4 AS rid, row_number() OVER (ORDER BY %4) AS rn "
                          "FROM %1 WHERE %2 IS NULL) AS numbered WHERE %1.%4 = numbered.rid")
        .arg(t, autoNo, QString::number(base - 1), id);
}

} // namespace prismara
