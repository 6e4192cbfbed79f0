// An SQLite source's rows read through the engine itself must give the very
// packet the general path (Qt's driver, a variant per value) gives: the
// server reads both alike, so any byte that differs would be a changed value.
#include "client/records/migration/DataMigration.h"
#include "client/records/tabledesign/FieldList.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/WirePacket.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace prismara::testing {
namespace {

// The same source with its file hidden: rows come through Qt's driver.
class ThroughQt : public MigrationSource {
public:
    explicit ThroughQt(MigrationSource& inner) : inner_(inner) {}
    QStringList tables() override { return inner_.tables(); }
    QList<SourceColumn> columns(const QString& table) override { return inner_.columns(table); }
    void readRows(const QString& table, const QStringList& names,
                  const std::function<bool(const QVariantList&)>& row) override
    {
        inner_.readRows(table, names, row);
    }
    qint64 rowCount(const QString& table) override { return inner_.rowCount(table); }

private:
    MigrationSource& inner_;
};

class SqliteRowsPacket : public ::testing::Test {
protected:
    QString makeFile(const QStringList& statements)
    {
        const QString file = dir_.filePath(QStringLiteral("source%1.sqlite").arg(++files_));
        const QString name = QStringLiteral("packet-source-%1").arg(files_);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(file);
            EXPECT_TRUE(db.open());
            QSqlQuery q(db);
            for (const QString& s : statements)
                EXPECT_TRUE(q.exec(s)) << q.lastError().text().toStdString() << " in " << s.toStdString();
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        return file;
    }

    // Both packets of the table with the columns' types as given (-1: as
    // the source describes the column).
    void expectSamePacket(const QString& file, const QString& table, const QList<int>& types, int rows, int blanks)
    {
        auto source = OpenDatabaseSource({DatabaseSourceParams::SqliteFile, file});
        ASSERT_FALSE(source->sqliteFile().isEmpty());
        MigrationPlan plan;
        plan.tableName = QStringLiteral("Target");
        plan.sourceTable = table;
        plan.columns = source->columns(table);
        ConformColumnNames(plan.columns);
        ASSERT_EQ(plan.columns.size(), types.size());
        for (int i = 0; i < types.size(); ++i)
            if (types.at(i) >= 0)
                plan.columns[i].typeCode = types.at(i);
        ThroughQt general(*source);
        qint64 lastRead = 0;
        const RowsPacket direct = BuildRowsPacket(*source, plan, [&](qint64 read, qint64) { lastRead = read; });
        const RowsPacket expected = BuildRowsPacket(general, plan);
        EXPECT_EQ(direct.rows, rows);
        EXPECT_EQ(direct.blankRowsSkipped, blanks);
        EXPECT_EQ(lastRead, rows + blanks);
        EXPECT_EQ(direct.rows, expected.rows);
        EXPECT_EQ(direct.blankRowsSkipped, expected.blankRowsSkipped);
        EXPECT_EQ(direct.data.toHex().toStdString(), expected.data.toHex().toStdString());
        dataset::ClientDataSet decoded;
        dataset::decodeDataSet(decoded, direct.data);
        EXPECT_EQ(decoded.recordCount(), rows);
    }

    QTemporaryDir dir_;
    int files_ = 0;
};

TEST_F(SqliteRowsPacket, EveryColumnKindGivesTheGeneralPathsBytes)
{
    const QString file = makeFile({
        QStringLiteral("CREATE TABLE T (Name TEXT, Age INTEGER, Score REAL, Photo BLOB, Active BOOLEAN, "
                       "Born DATE, Note VARCHAR(300), \"Odd\"\"Name\" TEXT)"),
        // Arabic text, a fraction, a whole REAL, a picture, a truth value.
        QStringLiteral("INSERT INTO T VALUES ('سارة أحمد', 34, 2.5, X'89504E470D0A', 1, '2019-03-01', 'a \"quoted\" note', 'x')"),
        // Nulls everywhere but one column; an empty blob; white space only.
        QStringLiteral("INSERT INTO T VALUES (NULL, NULL, 3.0, X'', NULL, NULL, '   ', NULL)"),
        // A blank row: nulls, white space, an Arabic no-break space, an empty blob.
        QStringLiteral("INSERT INTO T VALUES ('  ', NULL, NULL, X'', NULL, ' ', char(160, 32), '')"),
        // Values stored against the column's kind: text in INTEGER, a number in TEXT, text in a BLOB.
        QStringLiteral("INSERT INTO T VALUES (12, 'twelve', 1e300, 'pic', 0, 20190301, 9007199254740993, -5)"),
        // Text that is not well-formed UTF-8, and a long Arabic text.
        QStringLiteral("INSERT INTO T VALUES (CAST(X'C328' AS TEXT), -9223372036854775808, -0.1, NULL, 1, "
                       "'2020-02-29 10:11:12', '%1', NULL)")
            .arg(QString(QStringLiteral("نص عربي طويل ")).repeated(40)),
    });
    expectSamePacket(file, QStringLiteral("T"), {-1, -1, -1, -1, -1, -1, -1, -1}, 4, 1);
}

TEST_F(SqliteRowsPacket, ChosenKindsConvertAsTheGeneralPathConverts)
{
    // Columns given the date, time, truth-value and picture kinds.
    const QString file = makeFile({
        QStringLiteral("CREATE TABLE T (D TEXT, Tm TEXT, B INTEGER, P TEXT, N TEXT)"),
        QStringLiteral("INSERT INTO T VALUES ('2019-03-01', '10:11:12', 1, 'صورة', 'x')"),
        QStringLiteral("INSERT INTO T VALUES ('2020-02-29T23:59:58.123', '23:59:59.500', 0, 'abc', NULL)"),
        QStringLiteral("INSERT INTO T VALUES (NULL, NULL, NULL, '  ', ' ')"),
    });
    expectSamePacket(file, QStringLiteral("T"), {kDate, kTime, kLogical, kImage, kText}, 2, 1);
}

TEST_F(SqliteRowsPacket, LargeTablesAndRefusals)
{
    QStringList statements{QStringLiteral("CREATE TABLE Big (Name TEXT, Code INTEGER)")};
    statements << QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                                 "INSERT INTO Big SELECT 'Person ' || i, i * 7 FROM n");
    const QString file = makeFile(statements);
    expectSamePacket(file, QStringLiteral("Big"), {-1, -1}, 3000, 0);

    // A column or table that is not in the source is refused, never read
    // as something else.
    auto source = OpenDatabaseSource({DatabaseSourceParams::SqliteFile, file});
    MigrationPlan plan;
    plan.sourceTable = QStringLiteral("Big");
    plan.columns = {{QStringLiteral("Missing"), QStringLiteral("Missing"), kText, 40}};
    EXPECT_THROW(BuildRowsPacket(*source, plan), std::runtime_error);
    plan.sourceTable = QStringLiteral("Nowhere");
    plan.columns = {{QStringLiteral("Name"), QStringLiteral("Name"), kText, 40}};
    EXPECT_THROW(BuildRowsPacket(*source, plan), std::runtime_error);
}

} // namespace
} // namespace prismara::testing
