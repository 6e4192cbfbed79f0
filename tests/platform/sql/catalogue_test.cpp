/*
 * Runs SqlDialect against real SQLite and PostgreSQL databases, both for what it reads from the
 * catalogue and for the SQL Server statements it rewrites. The fixture opens a database, picks the
 * dialect by the connection's driver name and prepares the database before a test touches it.
 * Tests build their tables through run(), which adapts each statement and executes it, then ask
 * the dialect about the result on the same connection. The last test runs on PostgreSQL only and
 * takes the standard information_schema views as its measure.
 */
#include "platform/sql/AdoTypes.h"
#include "platform/sql/SqlDialect.h"
#include "platform/sql/SqlError.h"
#include "tests/support/pg/PgTestServer.h"

#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace prismara::sql;
using prismara::testing::TestDatabase;
using prismara::testing::TestEngine;

namespace {

class CatalogueTest : public ::testing::TestWithParam<TestEngine> {
protected:
    void SetUp() override
    {
        database_ = std::make_unique<TestDatabase>(GetParam());
        db_ = database_->open(QStringLiteral("catalogue"));
        dialect_ = &DialectForDriver(db_.driverName());
        dialect_->prepareDatabase(db_);
    }
    void TearDown() override
    {
        db_.close();
        // Qt expects no QSqlDatabase copy to be left when a connection is removed, so the member
        // is emptied first. The name removed must be the one given to open().
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("catalogue"));
    }
    void run(const QString& tsql)
    {
        QSqlQuery q(db_);
        // A failed assertion only leaves run(), not the test that called it, so later checks may
        // fail as a consequence. The adapted text is printed because that is what the engine saw.
        ASSERT_TRUE(q.exec(dialect_->adaptSql(tsql))) << q.lastError().text().toStdString() << "\n"
                                                     << dialect_->adaptSql(tsql).toStdString();
    }

    std::unique_ptr<TestDatabase> database_;
    QSqlDatabase db_;
    const SqlDialect* dialect_ = nullptr;
};

TEST_P(CatalogueTest, ReportsColumnsInTypeSchemaTerms)
{
    run(QStringLiteral("Create table  [Staff](\r\n[Age] Integer \r\n,[Name] varchar  (50)\r\n,[Photo] varbinary(max) "
                       ",[Ok] Bit ,[Pay] MONEY ,[Big] numeric (15,0) ,[Born] DateTime ,[Small] Smallint ,[Note] Text "
                       ",[Rate] float ,[Tiny] Tinyint)"));
    const QList<ColumnInfo> cols = dialect_->columns(db_, QStringLiteral("STAFF"));
    ASSERT_EQ(cols.size(), 11);
    struct Expect {
        int ado, length, precision, scale;
    };
    // One row for each column, in the order they were created. -1 means that the property does not
    // apply, while a length of 0 stands for one without a limit: varchar(50) gives 50,
    // varbinary(max) gives 0. Numeric (15,0) has precision 15 and a real scale of 0, but MONEY has
    // precision 19 and no scale.
    const Expect expected[] = {
        {AdoType::Integer, -1, 10, -1},    {AdoType::VarChar, 50, -1, -1},   {AdoType::Binary, 0, -1, -1},
        {AdoType::Boolean, -1, -1, -1},    {AdoType::Currency, -1, 19, -1},  {AdoType::Numeric, -1, 15, 0},
        {AdoType::DBTimeStamp, -1, -1, -1}, {AdoType::SmallInt, -1, 5, -1},  {AdoType::LongVarChar, 2147483647, -1, -1},
        {AdoType::Double, -1, 15, -1},     {AdoType::UnsignedTinyInt, -1, 3, -1},
    };
    for (int i = 0; i < 11; ++i) {
        SCOPED_TRACE(cols[i].name.toStdString());
        EXPECT_EQ(cols[i].ordinal, i + 1);
        EXPECT_EQ(cols[i].adoType, expected[i].ado);
        EXPECT_EQ(cols[i].maxLength, expected[i].length);
        EXPECT_EQ(cols[i].precision, expected[i].precision);
        EXPECT_EQ(cols[i].scale, expected[i].scale);
    }
}

TEST_P(CatalogueTest, FindsTablesColumnsAndIndexesIgnoringCase)
{
    run(QStringLiteral("Create table [User_Table] ([User_ID] Integer not null, [Code] varchar(10), "
                       "[Other] integer, Primary Key ([User_ID]))"));
    run(QStringLiteral("Create Unique Index User_Table_Code_Ko\tOn User_Table(Code)"));
    run(QStringLiteral("Create Index User_Table_Other On User_Table(Other)"));

    const auto table = dialect_->findTable(db_, QStringLiteral("user_TABLE"));
    ASSERT_TRUE(table.has_value());
    // This comparison is exact, so findTable() has to return the name as the catalogue spells it,
    // not as the caller did.
    EXPECT_TRUE(dialect_->tableNames(db_).contains(*table));
    EXPECT_FALSE(dialect_->findTable(db_, QStringLiteral("Missing")).has_value());
    for (const char* spelling : {"User_id", "User_ID", "user_Id"}) {
        const auto col = dialect_->findColumn(db_, *table, QString::fromLatin1(spelling));
        ASSERT_TRUE(col.has_value()) << spelling;
        // Case is ignored because the engines may store it differently: PostgreSQL folds unquoted
        // names to lower case.
        EXPECT_EQ(col->compare(QStringLiteral("user_id"), Qt::CaseInsensitive), 0);
    }
    const auto code = dialect_->column(db_, QStringLiteral("USER_table"), QStringLiteral("cODE"));
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(code->adoType, AdoType::VarChar);
    EXPECT_EQ(code->maxLength, 10);
    // A missing column and a missing table both give an empty result, not an error.
    EXPECT_FALSE(dialect_->column(db_, QStringLiteral("User_Table"), QStringLiteral("Missing")).has_value());
    EXPECT_FALSE(dialect_->column(db_, QStringLiteral("Missing"), QStringLiteral("Code")).has_value());
    const QStringList pk = dialect_->primaryKey(db_, QStringLiteral("User_Table"));
    ASSERT_EQ(pk.size(), 1);
    EXPECT_EQ(pk[0].compare(QStringLiteral("User_ID"), Qt::CaseInsensitive), 0);

    const QList<IndexInfo> unique = dialect_->uniqueIndexes(db_, QStringLiteral("User_Table"));
    ASSERT_EQ(unique.size(), 2);  // the key and Code's index, not Other's
    bool sawCode = false;
    for (const IndexInfo& i : unique)
        sawCode = sawCode || (!i.primary && i.columns.size() == 1
                              && i.columns[0].compare(QStringLiteral("Code"), Qt::CaseInsensitive) == 0);
    EXPECT_TRUE(sawCode);
}

TEST_P(CatalogueTest, AdaptedStatementsRunOnTheEngine)
{
    run(QStringLiteral("Create table [T] ([Id] Integer, [Name] varchar(20), [Flag] Bit default 0)"));
    run(QStringLiteral("Insert Into [dbo].[T] ([Id], [Name]) Values (1, N'Ali')"));
    run(QStringLiteral("Insert Into T (ID, NAME, flag) Values (2, 'sam', 1)"));
    // The + must join strings on both engines: 'x' + 'Ali' gives 'xAli', which is read back below.
    run(QStringLiteral("Update [T] Set [T].[Name] = 'x' + [T].[Name] where [Id] = 1"));
    run(QStringLiteral("sp_RENAME 'T.Name' ,'Title','COLUMN'"));
    run(QStringLiteral("Alter Table [T] alter COLUMN [Title] varchar (40)"));
    QSqlQuery q(db_);
    // LIKE has to ignore case as well, since 'X%' must find 'xAli'. The other row, 'sam', does not
    // match.
    ASSERT_TRUE(q.exec(dialect_->adaptSql(
        QStringLiteral("select top 1 [Title], IsNull([Flag], 5), getdate() from T where Title like 'X%' order by Id"))))
        << q.lastError().text().toStdString();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("xAli"));
    // The first insert left Flag out, so its default of 0 was stored. Had it been null, IsNull
    // would have given 5.
    EXPECT_EQ(q.value(1).toInt(), 0);
    EXPECT_TRUE(q.value(2).toDateTime().isValid());
    EXPECT_FALSE(q.next());
}

TEST_P(CatalogueTest, CatalogueOfMissingTableIsEmpty)
{
    EXPECT_TRUE(dialect_->columns(db_, QStringLiteral("Nothing")).isEmpty());
}

TEST_P(CatalogueTest, PostgresColumnsAgreeWithTheStandardCatalogueViews)
{
    if (GetParam() != TestEngine::Postgres)
        GTEST_SKIP() << "PostgreSQL's own catalogue";
    run(QStringLiteral("Create table [Wide] ([Id] integer generated by default as identity, [Serial] serial, [Code] varchar(12) not null, "
                       "[Free] varchar, [Fixed] char(3), [Big] numeric(15,2), [Any] numeric, [Ok] Bit, [Pay] MONEY, "
                       "[Tiny] Tinyint, [Born] DateTime, [At] time, [Note] Text, [Photo] varbinary(max), "
                       "[Rate] float default 1.5, [Dropped] integer)"));
    // PostgreSQL keeps a dropped column's entry in pg_attribute, marked as dropped, and the
    // dialect must not report it.
    run(QStringLiteral("Alter Table [Wide] Drop Column [Dropped]"));
    const QList<ColumnInfo> cols = dialect_->columns(db_, QStringLiteral("wide"));

    QSqlQuery q(db_);
    // This goes to the engine without adaptSql(), so the table name is in lower case. A column
    // counts as identity if it is declared so, like Id, or if its default draws on a sequence,
    // like Serial.
    ASSERT_TRUE(q.exec(QStringLiteral(
        "SELECT column_name, COALESCE(domain_name, data_type), character_maximum_length, numeric_precision, "
        "numeric_scale, is_nullable = 'YES', is_identity = 'YES' OR COALESCE(column_default, '') LIKE 'nextval(%' "
        "FROM information_schema.columns WHERE table_schema = current_schema() AND table_name = 'wide' "
        "ORDER BY ordinal_position")))
        << q.lastError().text().toStdString();
    int i = 0;
    while (q.next()) {
        ASSERT_LT(i, cols.size());
        const ColumnInfo& c = cols[i++];
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(c.name, q.value(0).toString());
        EXPECT_EQ(c.declaredType, q.value(1).toString());
        // The view has null for a varchar without a length, which the dialect reports as 0: Code
        // gives 12, Free gives 0. Long text is left out because its length is reported as
        // 2147483647.
        if (IsTextAdoType(c.adoType) && c.adoType != AdoType::LongVarChar)
            EXPECT_EQ(c.maxLength, q.value(2).isNull() ? 0 : q.value(2).toInt());
        if (c.adoType == AdoType::Numeric) {
            // A numeric declared without precision, like Any, is reported as 18 with scale 0,
            // where the view has nulls. Big keeps its 15 and 2.
            EXPECT_EQ(c.precision, q.value(3).isNull() ? 18 : q.value(3).toInt());
            EXPECT_EQ(c.scale, q.value(4).isNull() ? 0 : q.value(4).toInt());
        }
        EXPECT_EQ(c.nullable, q.value(5).toBool());
        EXPECT_EQ(c.identity, q.value(6).toBool());
    }
    EXPECT_EQ(i, cols.size());
    // Sixteen columns were created and one dropped. The fixed number also catches the case where
    // both lists come back empty and so agree.
    EXPECT_EQ(i, 15);
}

INSTANTIATE_TEST_SUITE_P(Engines, CatalogueTest, ::testing::Values(TestEngine::Sqlite, TestEngine::Postgres),
                         [](const auto& info) { return prismara::testing::TestEngineName(info.param).toStdString(); });

} // namespace
