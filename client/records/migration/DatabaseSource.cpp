// Database sources through Qt's SQL drivers: SQLite files, PostgreSQL, and
// ODBC data sources through unixODBC.
#include "client/records/migration/MigrationSource.h"
#include "client/records/tabledesign/FieldList.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>
#include <stdexcept>

namespace prismara {

namespace {

// The text is stored as UTF-8, which the callers turn back with fromUtf8, so Arabic names survive
// the exception.
std::runtime_error Failure(const QString& text)
{
    return std::runtime_error(text.toStdString());
}

// Holds its connection by a unique name instead of a handle, so several sources can be open at
// once and Qt can drop the connection cleanly at the end.
class DatabaseSource : public MigrationSource {
public:
    explicit DatabaseSource(const DatabaseSourceParams& p)
        : name_(QStringLiteral("migration-source-") + QUuid::createUuid().toString(QUuid::WithoutBraces)),
          sqliteFile_(p.kind == DatabaseSourceParams::SqliteFile ? p.fileOrDatabase : QString())
    {
        const char* driver = p.kind == DatabaseSourceParams::Postgres ? "QPSQL"
                           : p.kind == DatabaseSourceParams::Odbc     ? "QODBC"
                                                                      : "QSQLITE";
        QSqlDatabase db = QSqlDatabase::addDatabase(QString::fromLatin1(driver), name_);
        db.setDatabaseName(p.fileOrDatabase);
        // Must be set before open() to take effect. In this mode SQLite does not create a missing
        // file, so a mistyped path fails here instead of giving an empty database.
        if (p.kind == DatabaseSourceParams::SqliteFile)
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (p.kind == DatabaseSourceParams::Postgres) {
            db.setHostName(p.host);
            db.setPort(p.port);
        }
        if (!p.user.isEmpty())
            db.setUserName(p.user);
        if (!p.password.isEmpty())
            db.setPassword(p.password);
        if (!db.open()) {
            const QString text = db.lastError().text();
            // The destructor does not run when the constructor throws, so the connection is
            // removed here. The error text is copied first, and the handle is let go because Qt
            // wants none left at removeDatabase.
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name_);
            throw Failure(text);
        }
    }
    ~DatabaseSource() override
    {
        {
            // The inner block ends the handle's life before removeDatabase; false keeps the lookup
            // from opening the connection again.
            QSqlDatabase db = QSqlDatabase::database(name_, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(name_);
    }

    QStringList tables() override
    {
        QStringList names = database().tables(QSql::Tables);
        names.sort(Qt::CaseInsensitive);
        return names;
    }

    QList<SourceColumn> columns(const QString& table) override
    {
        const QSqlRecord record = database().record(catalogueName(table));
        QList<SourceColumn> out;
        for (int i = 0; i < record.count(); ++i) {
            const QSqlField field = record.field(i);
            SourceColumn c;
            c.name = c.convertedName = field.name();
            c.typeCode = DesignTypeOfMetaType(field.metaType().id());
            // The test order matters: holdsOnlyDays reads the whole table, so it runs only for
            // text columns of an SQLite file.
            if (c.typeCode == kText && !sqliteFile_.isEmpty() && holdsOnlyDays(table, c.name))
                c.typeCode = kDate;
            // A driver that reports no length gives 250; a reported 10000 is cut to 4000.
            c.size = c.typeCode == kText ? SafeTextSize(field.length() > 0 ? field.length() : 250) : 0;
            out.append(c);
        }
        return out;
    }

    // A failed count answers -1, which the progress code takes as an unknown total, but a table
    // not in the catalogue throws.
    qint64 rowCount(const QString& table) override
    {
        QSqlQuery q(database());
        if (q.exec(QStringLiteral("SELECT COUNT(*) FROM ") + quoted(catalogueName(table), QSqlDriver::TableName)) && q.next())
            return q.value(0).toLongLong();
        return -1;
    }

    QString sqliteFile() const override { return sqliteFile_; }

    // Values reach the callback in the order of columnNames, and the callback ends the reading by
    // answering false. All columns are checked before the query runs, so an unknown one throws
    // before any row is delivered.
    void readRows(const QString& table, const QStringList& columnNames,
                  const std::function<bool(const QVariantList&)>& row) override
    {
        const QString actual = catalogueName(table);
        const QSqlRecord record = database().record(actual);
        QStringList selected;
        for (const QString& c : columnNames) {
            if (record.indexOf(c) < 0)
                throw Failure(QStringLiteral("The column %1 is not in %2.").arg(c, table));
            selected << quoted(c, QSqlDriver::FieldName);
        }
        QSqlQuery q(database());
        // Set before exec, so the driver need not keep rows already passed, which matters for
        // large tables.
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT %1 FROM %2").arg(selected.join(QStringLiteral(", ")), quoted(actual, QSqlDriver::TableName))))
            throw Failure(q.lastError().text());
        QVariantList values;
        while (q.next()) {
            values.clear();
            for (int i = 0; i < columnNames.size(); ++i)
                values << q.value(i);
            if (!row(values))
                break;
        }
    }

private:
    QSqlDatabase database() const { return QSqlDatabase::database(name_, false); }

    // SQLite keeps a DATE column as text, which Qt reports as text: such a
    // column arrives as a date (stored as every other migrated date is) when
    // each of its values is a real day written yyyy-mm-dd.
    bool holdsOnlyDays(const QString& table, const QString& column)
    {
        QSqlQuery info(database());
        info.setForwardOnly(true);
        if (!info.prepare(QStringLiteral("SELECT type FROM pragma_table_info(?) WHERE name = ?")))
            return false;
        info.addBindValue(catalogueName(table));
        info.addBindValue(column);
        // A DATETIME column passes this test too, but values such as 2024-05-01 10:00:00 fail the
        // length check below and the column stays text.
        if (!info.exec() || !info.next() || !info.value(0).toString().contains(u"DATE", Qt::CaseInsensitive))
            return false;
        const QString name = quoted(column, QSqlDriver::FieldName);
        QSqlQuery other(database());
        other.setForwardOnly(true);
        // Counts the values that break the rule. SQLite's date() turns 2024-02-30 into 2024-03-01,
        // which differs, and gives null for 2024-13-01; IS makes that null a plain false, where =
        // would let the row escape the count. A column without values counts 0 and becomes a date.
        const QString sql = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 IS NOT NULL AND trim(%2) <> '' AND NOT "
                                           "(typeof(%2) = 'text' AND length(%2) = 10 AND date(%2) IS %2)")
                                .arg(quoted(catalogueName(table), QSqlDriver::TableName), name);
        return other.exec(sql) && other.next() && other.value(0).toLongLong() == 0;
    }

    // The table as the catalogue spells it; a name not there is refused.
    QString catalogueName(const QString& table)
    {
        const QStringList names = database().tables(QSql::Tables);
        for (const QString& t : names)
            if (t == table)
                return t;
        // PostgreSQL lists tables outside the search path with their schema.
        QStringList qualified;
        for (const QString& t : names)
            if (t.endsWith(u'.' + table))
                qualified << t;
        // For example, cards finds sales.cards when no other schema has a cards table; with two
        // candidates the name is refused, not guessed.
        if (qualified.size() == 1)
            return qualified.first();
        throw Failure(QStringLiteral("The table %1 is not in the source.").arg(table));
    }

    QString quoted(const QString& name, QSqlDriver::IdentifierType type) const
    {
        QSqlDriver* driver = database().driver();
        return driver->isIdentifierEscaped(name, type) ? name : driver->escapeIdentifier(name, type);
    }

    QString name_;
    // Empty for PostgreSQL and ODBC; a value here sends the migration down the SQLite reading
    // path.
    QString sqliteFile_;
};

} // namespace

int DesignTypeOfMetaType(int id)
{
    switch (id) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::Char: case QMetaType::SChar: case QMetaType::UChar:
        return kNumber;
    case QMetaType::LongLong: case QMetaType::ULongLong: case QMetaType::Long: case QMetaType::ULong:
        return kBigNumber;
    case QMetaType::Bool:
        return kLogical;
    // A date-time column becomes a date column in the design.
    case QMetaType::QDate: case QMetaType::QDateTime:
        return kDate;
    case QMetaType::QTime:
        return kTime;
    case QMetaType::QByteArray:
        return kImage;
    default:
        // Fractions and text arrive as text: the design has no decimal type.
        return kText;
    }
}

// Keeps a size within 1 to 4000 and steps over three values: 0 gives 1, 254 gives 255, 1024 gives
// 1025, 9000 gives 4000.
int SafeTextSize(int length)
{
    int size = std::clamp(length, 1, 4000);
    if (size == 254 || size == 1024 || size == 2048)
        ++size;
    return size;
}

std::unique_ptr<MigrationSource> OpenDatabaseSource(const DatabaseSourceParams& params)
{
    return std::make_unique<DatabaseSource>(params);
}

} // namespace prismara
