// The extended-protocol driver against Qt's own PostgreSQL driver as the
// oracle: the same rows read through both give the same values, types and
// field descriptions; and a text holding more than one statement runs not at
// all, whatever its spelling.
#include "platform/sql/PgExtendedDriver.h"
#include "tests/support/pg/PgTestServer.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

namespace prismara::testing {
namespace {

// Holds two connections to the same temporary database, one through Qt's driver and one through
// the driver under test. Tables made through either are visible to the other once committed, which
// lets a test write on one side and check on the other.
class PgExtendedDriverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        database_ = std::make_unique<TestDatabase>(TestEngine::Postgres);
        qt_ = database_->open(QStringLiteral("qt_oracle"));
        // The driver has to be registered before addDatabase asks for it by name, otherwise Qt has
        // no such driver and the connection is invalid.
        sql::RegisterPgExtendedDriver();
        ours_ = QSqlDatabase::addDatabase(sql::PgExtendedDriverName(), QStringLiteral("extended"));
        ours_.setDatabaseName(database_->databaseName());
        ours_.setHostName(database_->host());
        ours_.setPort(database_->port());
        ours_.setUserName(database_->userName());
        // A fatal failure here makes googletest skip the test body, so no test runs on a closed
        // connection.
        ASSERT_TRUE(ours_.open()) << ours_.lastError().text().toStdString();
    }
    void TearDown() override
    {
        for (QSqlDatabase* db : {&qt_, &ours_}) {
            // The name is taken first because the handle loses it when it is replaced below. Qt
            // also wants no live handle left when removeDatabase runs, so the member is cleared
            // before that call.
            const QString name = db->connectionName();
            db->close();
            *db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
        }
        // The database goes last, after both connections to it are closed.
        database_.reset();
    }
    // The fatal check returns from this helper only; the calling test carries on after a failed
    // statement.
    void exec(QSqlDatabase& db, const QString& text)
    {
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(text)) << q.lastError().text().toStdString();
    }
    // Counts through Qt's driver, so the result does not depend on the driver under test. The
    // table name is pasted into the text as it is.
    int count(const QString& table)
    {
        QSqlQuery q(qt_);
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT count(*) FROM %1").arg(table)) && q.next());
        return q.value(0).toInt();
    }

    std::unique_ptr<TestDatabase> database_;
    QSqlDatabase qt_;
    QSqlDatabase ours_;
};

TEST_F(PgExtendedDriverTest, ReadsEveryTypeAsQtsDriverDoes)
{
    exec(qt_, QStringLiteral(
                  "CREATE TABLE every (b boolean, i2 smallint, i4 integer, i8 bigint, neg bigint, f4 real, "
                  "f8 double precision, n numeric(19,4), d date, t time, ts timestamp(3), tz timestamptz, "
                  "by bytea, v varchar(50), c char(4), tx text, u uuid, nothing integer, nodate date)"));
    // The values sit at the edges of their types: 9007199254740993 is 2^53 + 1, which a double
    // would turn into 9007199254740992; 'ab' is padded to four characters by char(4); the
    // timestamptz with +03 is 02:06:07 in UTC; the last two columns are NULL but still have a type
    // to report.
    exec(qt_, QStringLiteral(
                  "INSERT INTO every VALUES (true, -7, 123456, 9007199254740993, -42, 1.5, 0.1, 12345.6789, "
                  "'2026-12-18', '13:45:10.250', '2026-12-18 05:06:07.891', '2026-12-18 05:06:07+03', "
                  "'\\x00ff10'::bytea, 'نص عربي', 'ab', 'long text', "
                  "'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11', NULL, NULL)"));
    // Whole results, and rows one at a time (forward only) as a reader streams
    // them; unbounded, and bounded (a whole result then read a row at a time).
    for (const bool forward : {false, true})
    for (const qint64 bound : {qint64(0), qint64(1024 * 1024)}) {
    SCOPED_TRACE(forward ? "forward only" : "whole result");
    SCOPED_TRACE(bound ? "bounded" : "unbounded");
    // The limit belongs to the connection, so every pass sets it anew, and 0 lifts it. The single
    // row is far below 1 MiB, so a limit must change nothing in what is read.
    sql::SetResultLimit(ours_, bound);
    QSqlQuery a(qt_);
    QSqlQuery b(ours_);
    a.setForwardOnly(forward);
    b.setForwardOnly(forward);
    const QString select = QStringLiteral("SELECT * FROM every");
    ASSERT_TRUE(a.exec(select) && a.next());
    ASSERT_TRUE(b.exec(select) && b.next()) << b.lastError().text().toStdString();
    const QSqlRecord ra = a.record();
    const QSqlRecord rb = b.record();
    // Fatal, because the loop below uses the same index on both records.
    ASSERT_EQ(ra.count(), rb.count());
    for (int i = 0; i < ra.count(); ++i) {
        SCOPED_TRACE(ra.fieldName(i).toStdString());
        EXPECT_EQ(ra.fieldName(i), rb.fieldName(i));
        EXPECT_EQ(ra.field(i).metaType(), rb.field(i).metaType());
        EXPECT_EQ(ra.field(i).length(), rb.field(i).length());
        EXPECT_EQ(ra.field(i).precision(), rb.field(i).precision());
        EXPECT_EQ(ra.field(i).tableName(), rb.field(i).tableName());
        EXPECT_EQ(a.value(i).metaType(), b.value(i).metaType());
        EXPECT_EQ(a.value(i).isNull(), b.value(i).isNull());
        EXPECT_EQ(a.value(i), b.value(i));
    }
    // Compared with the other driver instead of with 1, since a forward-only result need not know
    // its row count. The next() after it must agree that the single row was the last.
    EXPECT_EQ(a.size(), b.size());
    EXPECT_EQ(a.next(), b.next());
    }
}

TEST_F(PgExtendedDriverTest, StreamedRowsEndAtAFailurePartWay)
{
    QSqlQuery q(ours_);
    q.setForwardOnly(true);
    // For g from 1 to 4 the divisor is 4, 3, 2, 1 and a row comes back; at g = 5 it is 0 and the
    // server fails. exec still succeeds, because in forward-only mode the error arrives only while
    // rows are read.
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT 10 / (5 - g) FROM generate_series(1, 10) g")))
        << q.lastError().text().toStdString();
    int rows = 0;
    while (q.next())
        ++rows;
    EXPECT_EQ(rows, 4);
    // next() returns false both at the end and at a failure, so only lastError tells a caller that
    // the rows are incomplete.
    EXPECT_TRUE(q.lastError().isValid());
    // The connection is free for the next command.
    QSqlQuery after(ours_);
    EXPECT_TRUE(after.exec(QStringLiteral("SELECT 1")) && after.next());
    // A streamed result left part way is finished before the next command.
    QSqlQuery left(ours_);
    left.setForwardOnly(true);
    ASSERT_TRUE(left.exec(QStringLiteral("SELECT g FROM generate_series(1, 100000) g")) && left.next());
    QSqlQuery next(ours_);
    left.finish();
    EXPECT_TRUE(next.exec(QStringLiteral("SELECT 2")) && next.next()) << next.lastError().text().toStdString();
}

TEST_F(PgExtendedDriverTest, BindsValuesByPosition)
{
    exec(qt_, QStringLiteral("CREATE TABLE kept (id integer, name text, day date, raw bytea, flag boolean, "
                             "amount numeric(19,4))"));
    QSqlQuery q(ours_);
    ASSERT_TRUE(q.prepare(QStringLiteral("INSERT INTO kept VALUES (?, ?, ?, ?, ?, ?)")));
    // The values would break if they were pasted into the text: one has a quote and a question
    // mark, another a zero byte. The byte array needs its length of 3, as a plain C string would
    // stop at the leading zero. 12.25 is exact in binary and fits numeric(19,4), so it comes back
    // unchanged.
    for (const QVariant& v : {QVariant(7), QVariant(QStringLiteral("it's ? here")), QVariant(QDate(2026, 1, 31)),
                              QVariant(QByteArray("\0\1?", 3)), QVariant(true), QVariant(12.25)})
        q.addBindValue(v);
    ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    EXPECT_EQ(q.numRowsAffected(), 1);
    QSqlQuery r(ours_);
    // Uses a named placeholder beside a quoted question mark. The quoted one must stay a literal,
    // or the statement would expect a second value that is never bound.
    ASSERT_TRUE(r.prepare(QStringLiteral("SELECT name, day, raw, flag, amount FROM kept WHERE id = :id AND name <> '?'")));
    r.bindValue(QStringLiteral(":id"), 7);
    ASSERT_TRUE(r.exec() && r.next()) << r.lastError().text().toStdString();
    EXPECT_EQ(r.value(0).toString(), QStringLiteral("it's ? here"));
    EXPECT_EQ(r.value(1).toDate(), QDate(2026, 1, 31));
    EXPECT_EQ(r.value(2).toByteArray(), QByteArray("\0\1?", 3));
    EXPECT_TRUE(r.value(3).toBool());
    EXPECT_DOUBLE_EQ(r.value(4).toDouble(), 12.25);
}

TEST_F(PgExtendedDriverTest, RunsOneStatementOrNothing)
{
    // Two statements in one text work here because Qt's driver sends them by the simple protocol.
    exec(qt_, QStringLiteral("CREATE TABLE victim (x integer); INSERT INTO victim VALUES (1)"));
    // Each text holds a second statement however a reader splits it.
    const QStringList texts = {
        QStringLiteral("SELECT 1; DELETE FROM victim"),
        QStringLiteral("SELECT 1 AS x\u20ac$a$; DELETE FROM victim; SELECT 2 AS y\u20ac$a$"),
        QStringLiteral("SELECT $a$ /* $a$; DELETE FROM victim; -- */ $a$"),
        QStringLiteral("SELECT E'\\''; DELETE FROM victim; --'"),
        QStringLiteral("SELECT 1 /* /* */ */ ; DELETE FROM victim"),
        QStringLiteral("SELECT U&\"\\0061\"; DELETE FROM victim"),
    };
    // In the third text the dollar quote closes at the second $a$, so the comment opener is only
    // literal text and the DELETE stands free. A reader that knew comments but not dollar quotes
    // would miss it.
    for (const QString& text : texts) {
        QSqlQuery q(ours_);
        EXPECT_FALSE(q.exec(text)) << text.toStdString();
        QSqlQuery p(ours_);
        // The refusal may come from prepare or from exec; exec is tried only when prepare let the
        // text through.
        EXPECT_TRUE(!p.prepare(text) || !p.exec()) << text.toStdString();
    }
    // The one row still being there shows that none of the DELETEs ran, not merely that an error
    // was reported.
    EXPECT_EQ(count(QStringLiteral("victim")), 1);
    // A transaction the driver began ends with the driver, not with a text.
    ASSERT_TRUE(ours_.transaction());
    QSqlQuery q(ours_);
    // Had the COMMIT run by itself, the transaction would be over before the rollback below.
    EXPECT_FALSE(q.exec(QStringLiteral("COMMIT; DELETE FROM victim")));
    ASSERT_TRUE(ours_.rollback());
    EXPECT_EQ(count(QStringLiteral("victim")), 1);
}

// The bound on a result's bytes, counted as the rows arrive in both modes:
// below it the rows read as QPSQL reads them; past it an endless result is
// cancelled (no row stays in memory) and fails with the bound's text, and
// the connection serves the next statement.
TEST_F(PgExtendedDriverTest, ResultsPastTheBoundAreCancelled)
{
    constexpr qint64 kBound = 1024 * 1024;
    // SetResultLimit returns the limit it replaces, which is 0 on a fresh connection.
    EXPECT_EQ(sql::SetResultLimit(ours_, kBound), 0);
    const QString endless = QStringLiteral(
        "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT x, repeat('y', 1000) FROM c");
    for (const bool forward : {false, true}) {
        SCOPED_TRACE(forward ? "forward only" : "whole result");
        QSqlQuery a(qt_);
        QSqlQuery b(ours_);
        a.setForwardOnly(forward);
        b.setForwardOnly(forward);
        // About 0.5 MB: under the bound.
        const QString below = QStringLiteral("SELECT g, repeat(chr(1575 + g % 30), 500) FROM generate_series(1, 500) g");
        // 500 rows of 500 characters, each two bytes in UTF-8 (code points 1575 to 1604), make
        // 500,000 bytes against a limit of 1,048,576.
        ASSERT_TRUE(a.exec(below));
        ASSERT_TRUE(b.exec(below)) << b.lastError().text().toStdString();
        int rows = 0;
        while (a.next()) {
            ASSERT_TRUE(b.next());
            EXPECT_EQ(a.value(0), b.value(0));
            EXPECT_EQ(a.value(1), b.value(1));
            ++rows;
        }
        EXPECT_FALSE(b.next());
        EXPECT_EQ(rows, 500);
        // Shows that the rows ended by themselves and were not cut off by the limit.
        EXPECT_FALSE(b.lastError().isValid());

        QElapsedTimer clock;
        clock.start();
        QSqlQuery past(ours_);
        past.setForwardOnly(forward);
        if (forward) {
            // A forward-only exec returns before the rows are read, so the limit is met later, in
            // next(). A whole result is read inside exec, which therefore fails itself.
            ASSERT_TRUE(past.exec(endless)) << past.lastError().text().toStdString();
            int streamed = 0;
            while (past.next())
                ++streamed;
            // Each row carries 1000 letters plus a number, so 1,048,576 bytes are used up after at
            // most about 1048 rows.
            EXPECT_LT(streamed, 1100);
        } else {
            EXPECT_FALSE(past.exec(endless));
        }
        EXPECT_EQ(past.lastError().text(), sql::ResultLimitText(kBound));
        EXPECT_LT(clock.elapsed(), 10000);
        QSqlQuery next(ours_);
        EXPECT_TRUE(next.exec(QStringLiteral("SELECT 2")) && next.next()) << next.lastError().text().toStdString();
        EXPECT_EQ(next.value(0).toInt(), 2);
    }
    // One value past the bound arrives whole, then is refused.
    QSqlQuery one(ours_);
    EXPECT_FALSE(one.exec(QStringLiteral("SELECT repeat('z', 2 * 1024 * 1024)")));
    EXPECT_EQ(one.lastError().text(), sql::ResultLimitText(kBound));
    // The bound is the connection's until it is lifted.
    EXPECT_EQ(sql::SetResultLimit(ours_, 0), kBound);
    // The text refused above now succeeds on the same connection, so the refusal came from the
    // limit alone.
    EXPECT_TRUE(one.exec(QStringLiteral("SELECT repeat('z', 2 * 1024 * 1024)")) && one.next());
    EXPECT_EQ(one.value(0).toString().size(), 2 * 1024 * 1024);
}

// libpq keeps the buffer a very large row took for the connection's life:
// once that transaction ends the connection is made again, and it reads
// as before.
TEST_F(PgExtendedDriverTest, AVeryLargeRowIsNotHeldAfterItsTransaction)
{
    // The server process id stands for the connection: it stays the same while the connection
    // lives and differs once it is made again.
    const auto backend = [&] {
        QSqlQuery q(ours_);
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT pg_backend_pid()")) && q.next());
        return q.value(0).toInt();
    };
    const int first = backend();
    ASSERT_TRUE(ours_.transaction());
    {
        // The inner block destroys this query before the rollback, so no result is still open when
        // the connection is replaced.
        QSqlQuery big(ours_);
        ASSERT_TRUE(big.exec(QStringLiteral("SELECT repeat('z', 20 * 1024 * 1024)")) && big.next());
        EXPECT_EQ(big.value(0).toString().size(), 20 * 1024 * 1024);
        EXPECT_EQ(backend(), first);  // not inside the transaction
    }
    ASSERT_TRUE(ours_.rollback());
    EXPECT_NE(backend(), first);
    QSqlQuery q(ours_);
    // A new connection starts with fresh session settings, so the time zone is checked again: a
    // timestamp without a zone must still read as 05:06:07 UTC.
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT TIMESTAMP '2026-12-18 05:06:07', current_setting('TimeZone')")) && q.next());
    EXPECT_EQ(q.value(0).toDateTime().toUTC(), QDateTime(QDate(2026, 12, 18), QTime(5, 6, 7), Qt::UTC));
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("UTC"));
}

TEST(PgPlaceholders, NumberedOutsideLiteralsAndComments)
{
    // Only real placeholders take a number: in "SELECT ? -- ?\n, ?" the commented one is skipped
    // and the last becomes $2, not $3. The double colon of a cast must not be taken for a named
    // placeholder.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"SELECT ?", "SELECT $1"},
        {"INSERT INTO t VALUES (?, ?)", "INSERT INTO t VALUES ($1, $2)"},
        {"SELECT '?' , ?", "SELECT '?' , $1"},
        {"SELECT 'it''s ?', ?", "SELECT 'it''s ?', $1"},
        {"SELECT E'\\'?', ?", "SELECT E'\\'?', $1"},
        {"SELECT \"a?\" FROM t WHERE x = ?", "SELECT \"a?\" FROM t WHERE x = $1"},
        {"SELECT $q$ ? $q$, ?", "SELECT $q$ ? $q$, $1"},
        {"SELECT ? -- ?\n, ?", "SELECT $1 -- ?\n, $2"},
        {"SELECT /* ? /* ? */ ? */ ?", "SELECT /* ? /* ? */ ? */ $1"},
        {"SELECT x::text, ?", "SELECT x::text, $1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sql::NumberPlaceholders(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

} // namespace
} // namespace prismara::testing
