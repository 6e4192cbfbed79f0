/*
 * Runs the provider side against real databases: a session turns a named query into a packet, a
 * ClientDataSet decodes and edits it, and the encoded delta goes back through apply as SQL
 * changes. A fixture gives each provider test a new database with sample tables, on SQLite and on
 * Postgres. The usual order is setProviderSql, open, edit, post and apply, with the stored rows
 * then read back by plain SQL. Separate tests cover finding the table a query can update and
 * parsing dates from text.
 */
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSetError.h"
#include "platform/dataset/WirePacket.h"
#include "platform/dataset/provider/DeltaResolver.h"
#include "platform/dataset/provider/ProviderQuery.h"
#include "platform/dataset/provider/ProviderSession.h"
#include "platform/dataset/provider/SelectAnalysis.h"

#include <QBuffer>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QUuid>
#include "tests/support/pg/PgTestServer.h"

#include <gtest/gtest.h>
#include <memory>

using namespace prismara::dataset;
using prismara::testing::TestDatabase;
using prismara::testing::TestEngine;
using prismara::testing::TestEngineName;

namespace {

// A keyed table Cards and an unkeyed table Notes on a fresh database of each engine.
class ProviderFixture : public ::testing::TestWithParam<TestEngine> {
protected:
    bool postgres() const { return GetParam() == TestEngine::Postgres; }
    void SetUp() override
    {
        // Qt keeps connections in one global list by name, so a random name keeps this test's
        // connection apart from others. TearDown needs the same name to remove it.
        name_ = QUuid::createUuid().toString(QUuid::Id128);
        database_ = std::make_unique<TestDatabase>(GetParam());
        db_ = database_->open(name_);
        // A fatal failure in SetUp skips the test body, though TearDown still runs.
        ASSERT_TRUE(db_.isOpen());
        const QString blob = postgres() ? QStringLiteral("BYTEA") : QStringLiteral("BLOB");
        // The binary type is the one part of this table that differs between the engines. Id is
        // the key that lets apply find a row; Notes below has none on purpose.
        exec(QStringLiteral("CREATE TABLE Cards (Id INTEGER PRIMARY KEY, Name VARCHAR(40) NOT NULL, Age INTEGER, "
                            "Note TEXT, Photo %1)").arg(blob));
        exec("INSERT INTO Cards (Id, Name, Age) VALUES (1, 'Sara', 30)");
        // Adam is the only one with a Note, so edits of the other two rows start from a NULL
        // original.
        exec("INSERT INTO Cards (Id, Name, Age, Note) VALUES (2, 'Adam', 25, 'n2')");
        exec("INSERT INTO Cards (Id, Name, Age) VALUES (3, 'Zaid', 41)");
        exec("CREATE TABLE Notes (Owner INTEGER, Body TEXT)");
        exec("INSERT INTO Notes VALUES (1, 'a'), (2, 'b')");
        // The session gets its connection through this callback, and it is the same one the tests
        // use for their own SQL. The callback holds this, so the session must not outlive the
        // fixture.
        session_ = std::make_unique<ProviderSession>([this] { return db_; });
    }
    void TearDown() override
    {
        // The order matters: Qt expects nothing to be using a connection when it is removed, so
        // the session and db_ let go of it first. The database itself goes last, after its
        // connection.
        session_.reset();
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(name_);
        database_.reset();
    }
    void exec(const char* sql) { exec(QString::fromUtf8(sql)); }
    // A failed statement returns from this helper only. In a test body the following lines still
    // run, so later failures may just be a result of the first.
    void exec(const QString& sql)
    {
        QSqlQuery q(db_);
        ASSERT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
    }
    // Flattens a result into one string for comparison: commas between columns, bars between rows,
    // and the word null for NULL. The rows (1, 'a') and (2, NULL) become "1,a|2,null". Values that
    // contain commas or bars would be ambiguous, and a failed query is reported and gives an empty
    // string.
    QString rows(const QString& sql)
    {
        QSqlQuery q(db_);
        EXPECT_TRUE(q.exec(sql));
        QStringList out;
        while (q.next()) {
            QStringList cols;
            for (int i = 0; i < q.record().count(); ++i)
                cols << (q.value(i).isNull() ? QStringLiteral("null") : q.value(i).toString());
            out << cols.join(QLatin1Char(','));
        }
        return out.join(QLatin1Char('|'));
    }
    // Takes the client's route: the session makes packet bytes and the dataset decodes them.
    void open(ClientDataSet& ds, const QString& provider)
    {
        decodeDataSet(ds, session_->open(provider));
    }

    std::unique_ptr<TestDatabase> database_;
    QString name_;
    QSqlDatabase db_;
    std::unique_ptr<ProviderSession> session_;
};

// Sorted by Id because the strings from rows() are compared as a whole, so a different row order
// would look like a change.
const QString kAllCards = QStringLiteral("SELECT Id, Name, Age, Note FROM Cards ORDER BY Id");

} // namespace

TEST(SelectAnalysis, FindsTheOneUpdatableTable)
{
    // A null table means that the query cannot be updated. The word FROM inside a quoted text or a
    // subquery, and a comma inside a comment, must not count as further tables. The dbo prefix is
    // dropped while public is kept, and a text whose quote never closes is refused.
    const struct { const char* sql; const char* table; } cases[] = {
        {"select * from Cards", "Cards"},
        {"SELECT a, b FROM [Table_List] WHERE x = 'FROM y, z' ORDER BY a;", "Table_List"},
        {"Select * From dbo.[secUsers] u where u.id in (select id from other)", "secUsers"},
        {"SELECT \"Id\" FROM \"My Table\" AS t", "My Table"},
        {"SELECT * FROM public.cards -- , other", "public.cards"},
        {"SELECT * FROM a JOIN b ON a.id = b.id", nullptr},
        {"SELECT * FROM a, b", nullptr},
        {"SELECT * FROM a UNION SELECT * FROM b", nullptr},
        {"SELECT count(*) FROM a GROUP BY x", nullptr},
        {"SELECT DISTINCT x FROM a", nullptr},
        {"SELECT * FROM (SELECT * FROM a) s", nullptr},
        {"DELETE FROM a", nullptr},
        {"SELECT 1", nullptr},
        {"SELECT * FROM a WHERE b = 'unclosed", nullptr},
    };
    for (const auto& c : cases) {
        const auto t = updatableBaseTable(QString::fromUtf8(c.sql));
        // value_or turns a missing table into a readable mismatch, where reading an empty optional
        // would be an error of its own.
        if (c.table)
            EXPECT_EQ(t.value_or(QStringLiteral("<none>")), QString::fromUtf8(c.table)) << c.sql;
        else
            EXPECT_FALSE(t.has_value()) << c.sql;
    }
}

TEST_P(ProviderFixture, OpenEditApplyAndReread)
{
    session_->setProviderSql(QStringLiteral("Cards_Prov"), kAllCards);
    ClientDataSet ds;
    // Registered as Cards_Prov, opened in capitals and applied in small letters below: provider
    // names ignore case.
    open(ds, QStringLiteral("CARDS_PROV"));
    ASSERT_EQ(ds.recordCount(), 3);
    EXPECT_EQ(ds.fieldDef(QStringLiteral("Id")).type, FieldType::Int32);
    EXPECT_EQ(ds.fieldDef(QStringLiteral("Name")).type, FieldType::WideString);

    ASSERT_TRUE(ds.locate(QStringLiteral("Id"), {1}));
    ds.edit();
    ds.setValue(QStringLiteral("Note"), QStringLiteral("was null"));   // original NULL: WHERE ... IS NULL
    ds.setValue(QStringLiteral("Age"), 31);
    ds.post();
    ASSERT_TRUE(ds.locate(QStringLiteral("Id"), {2}));
    ds.deleteRecord();
    ds.append();
    // The new record gets only Id and Name, so Age and Note are expected as null in the table.
    ds.setValue(QStringLiteral("Id"), 4);
    // Arabic text and single quotes have to arrive unchanged, which they would not if the value
    // were pasted into the SQL as it stands.
    ds.setValue(QStringLiteral("Name"), QStringLiteral("هدى 'q'"));
    ds.post();

    // One update, one delete and one insert make three changes. Two fields changed in row 1 still
    // count as one.
    EXPECT_EQ(session_->apply(QStringLiteral("cards_prov"), encodeDelta(ds.delta())), 3);
    EXPECT_EQ(rows(kAllCards), QStringLiteral("1,Sara,31,was null|3,Zaid,41,null|4,هدى 'q',null,null"));

    ClientDataSet again;
    decodeDataSet(again, session_->refresh(QStringLiteral("Cards_Prov")));
    EXPECT_EQ(again.recordCount(), 3);
    session_->close(QStringLiteral("Cards_Prov"));
    // Once closed, the name can no longer be opened.
    EXPECT_THROW(session_->open(QStringLiteral("Cards_Prov")), DataSetError);
}

TEST_P(ProviderFixture, ConflictingEditRollsEverythingBack)
{
    session_->setProviderSql(QStringLiteral("P"), kAllCards);
    ClientDataSet ds;
    open(ds, QStringLiteral("P"));
    // The dataset has read Age 25 by now, so the original value in its delta no longer matches the
    // 26 in the table.
    exec("UPDATE Cards SET Age = 26 WHERE Id = 2");   // another user, after the client read the rows

    // This insert is valid by itself and comes before the conflicting edit. It must be gone
    // afterwards too, which shows that a delta is applied completely or not at all.
    ds.append();
    ds.setValue(QStringLiteral("Id"), 9);
    ds.setValue(QStringLiteral("Name"), QStringLiteral("first change"));
    ds.post();
    ASSERT_TRUE(ds.locate(QStringLiteral("Id"), {2}));
    ds.edit();
    ds.setValue(QStringLiteral("Age"), 99);
    ds.post();
    // Taken after the other user's change, so it holds Age 26; the failed apply may add neither
    // row 9 nor Age 99.
    const QString before = rows(kAllCards);
    try {
        session_->apply(QStringLiteral("P"), encodeDelta(ds.delta()));
        FAIL() << "the apply succeeded";
    } catch (const DataSetError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("another user"))) << e.message().toStdString();
    }
    EXPECT_EQ(rows(kAllCards), before);

    // A row deleted underneath fails the same way.
    exec("DELETE FROM Cards WHERE Id = 3");
    // Drops the insert and the edit, so the next delta holds the deletion alone. The dataset still
    // has row 3, although the table has just lost it.
    ds.cancelUpdates();
    ASSERT_TRUE(ds.locate(QStringLiteral("Id"), {3}));
    ds.deleteRecord();
    EXPECT_THROW(session_->apply(QStringLiteral("P"), encodeDelta(ds.delta())), DataSetError);
}

TEST_P(ProviderFixture, HostileOrUnknownColumnsAreRefusedBeforeAnythingRuns)
{
    session_->setProviderSql(QStringLiteral("P"), kAllCards);
    const QString before = rows(kAllCards);
    // The first name would end a quoted identifier and start a statement of its own, the second
    // does not exist in the table, and the third is qualified with its table.
    const QStringList hostile = {
        QStringLiteral("Name\" = 'x'; DROP TABLE Cards; --"),
        QStringLiteral("Secret"),
        QStringLiteral("Cards.Name"),
    };
    for (const QString& column : hostile) {
        // Built by hand, so that its fields can name columns the provider never sent.
        Delta d;
        d.fields = {{QStringLiteral("Id"), FieldType::Int32}, {column, FieldType::WideString}};
        // A change holds its kind, the old values and the new values, both lists in the order of
        // d.fields. An insert has no old values and a delete has no new ones.
        d.rows.append({ChangeKind::Inserted, {}, {QVariant(7), QVariant(QStringLiteral("v"))}});
        d.rows.append({ChangeKind::Modified, {QVariant(1), QVariant(QStringLiteral("a"))},
                       {QVariant(1), QVariant(QStringLiteral("b"))}});
        EXPECT_THROW(session_->apply(QStringLiteral("P"), encodeDelta(d)), DataSetError) << column.toStdString();
        // Checked for each column: if the insert of row 7 had run before the refusal, it would
        // show up here.
        EXPECT_EQ(rows(kAllCards), before);
    }
    // Provider names are checked as well; this one has a space and a semicolon.
    EXPECT_THROW(session_->setProviderSql(QStringLiteral("bad name;"), kAllCards), DataSetError);

    // The guard refuses a kind of change before anything runs; it is told
    // the base table the changes go to.
    QString guardedTable;
    // The guard refuses by throwing and allows a change by returning. It refers to the local
    // guardedTable, so apply must not be called once this test body has ended.
    session_->setApplyGuard([&guardedTable](const QString&, const QString& table, ChangeKind kind) {
        guardedTable = table;
        if (kind == ChangeKind::Deleted)
            throw DataSetError(QStringLiteral("no right to delete"));
    });
    Delta d;
    d.fields = {{QStringLiteral("Id"), FieldType::Int32}, {QStringLiteral("Name"), FieldType::WideString}};
    // The permitted insert stands before the forbidden delete. Row 8 must not appear even so,
    // which means the guard has seen all the changes before the first one is written.
    d.rows.append({ChangeKind::Inserted, {}, {QVariant(8), QVariant(QStringLiteral("v"))}});
    d.rows.append({ChangeKind::Deleted, {QVariant(1), QVariant(QStringLiteral("Sara"))}, {}});
    EXPECT_THROW(session_->apply(QStringLiteral("P"), encodeDelta(d)), DataSetError);
    // Case is ignored because Postgres folds unquoted names to lower case.
    EXPECT_EQ(guardedTable.compare(QStringLiteral("Cards"), Qt::CaseInsensitive), 0);
    EXPECT_EQ(rows(kAllCards), before);
    // With the delete removed, the same insert passes the guard and is applied.
    d.rows.removeLast();
    EXPECT_EQ(session_->apply(QStringLiteral("P"), encodeDelta(d)), 1);
    EXPECT_THROW(session_->apply(QStringLiteral("P"), QByteArray("junk")), DataSetError);
}

TEST_P(ProviderFixture, ReadOnlyQueriesAndExpressionColumns)
{
    // Only cards 1 and 2 have notes, so the join gives two rows. It draws on two tables, so there
    // is no single one to write changes to.
    session_->setProviderSql(QStringLiteral("Joined"),
                             QStringLiteral("SELECT c.Id, c.Name, n.Body FROM Cards c JOIN Notes n ON n.Owner = c.Id"));
    ClientDataSet joined;
    open(joined, QStringLiteral("Joined"));
    EXPECT_EQ(joined.recordCount(), 2);
    EXPECT_FALSE(joined.fieldDef(QStringLiteral("Name")).updatable);
    // The client still allows the edit and the post; the change is only left out of the delta.
    joined.edit();
    joined.setValue(QStringLiteral("Name"), QStringLiteral("x"));
    joined.post();
    EXPECT_TRUE(joined.delta().isEmpty());   // nothing of a read-only query travels
    // A delta made by hand gets around the client's filter, so the session has to refuse it by
    // itself.
    Delta forced;
    forced.fields = {{QStringLiteral("Id"), FieldType::Int32}};
    forced.rows.append({ChangeKind::Deleted, {QVariant(1)}, {}});
    try {
        session_->apply(QStringLiteral("Joined"), encodeDelta(forced));
        FAIL() << "a join was applied";
    } catch (const DataSetError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("read-only")));
    }

    session_->setProviderSql(QStringLiteral("Calc"), QStringLiteral("SELECT Id, Name, Age * 2 AS Twice FROM Cards"));
    ClientDataSet calc;
    open(calc, QStringLiteral("Calc"));
    EXPECT_FALSE(calc.fieldDef(QStringLiteral("Twice")).updatable);
    EXPECT_TRUE(calc.fieldDef(QStringLiteral("Name")).updatable);
    // The edit lands on the record that is current after opening, and the check at the end expects
    // that to be card 1.
    calc.edit();
    calc.setValue(QStringLiteral("Name"), QStringLiteral("Sarah"));
    // Twice is computed from Age and has no column to write to. It must drop out of the update
    // without making it fail, so the row ends as Sarah with Age still 30.
    calc.setValue(QStringLiteral("Twice"), 1);
    calc.post();
    EXPECT_EQ(session_->apply(QStringLiteral("Calc"), encodeDelta(calc.delta())), 1);
    EXPECT_EQ(rows(QStringLiteral("SELECT Name, Age FROM Cards WHERE Id = 1")), QStringLiteral("Sarah,30"));
}

TEST_P(ProviderFixture, TableWithoutKeyUsesAllOriginalValues)
{
    session_->setProviderSql(QStringLiteral("N"), QStringLiteral("SELECT * FROM Notes"));
    ClientDataSet ds;
    open(ds, QStringLiteral("N"));
    ASSERT_TRUE(ds.locate(QStringLiteral("Body"), {QStringLiteral("b")}));
    ds.edit();
    ds.setValue(QStringLiteral("Body"), QStringLiteral("B"));
    ds.post();
    // Without a key, the row is found by all its original values, Owner 2 and Body b, which fit
    // exactly one row here.
    EXPECT_EQ(session_->apply(QStringLiteral("N"), encodeDelta(ds.delta())), 1);
    EXPECT_EQ(rows(QStringLiteral("SELECT Owner, Body FROM Notes ORDER BY Owner")), QStringLiteral("1,a|2,B"));

    exec("INSERT INTO Notes VALUES (2, 'B')");   // now two rows match the original values
    ClientDataSet twice;
    open(twice, QStringLiteral("N"));
    // Both rows holding 2 and B look the same to the WHERE, so it does not matter which of them is
    // current.
    twice.last();
    twice.deleteRecord();
    // The delete would hit two rows where one was meant. That counts as a conflict, and the count
    // of 3 below shows that neither was removed.
    EXPECT_THROW(session_->apply(QStringLiteral("N"), encodeDelta(twice.delta())), DataSetError);
    EXPECT_EQ(rows(QStringLiteral("SELECT count(*) FROM Notes")), QStringLiteral("3"));
}

// Date columns read as dates on both engines, whatever text SQLite holds,
// and an edit of one finds its row by the date it read.
TEST_P(ProviderFixture, DateColumnsReadAsDatesAndEditInPlace)
{
    // Postgres has no type called DateTime, so each engine gets the name it knows. SQLite keeps
    // the values as the text inserted, with a space in row 1 and with a T and milliseconds in row
    // 2, so both forms have to be read.
    const QString stamp = postgres() ? QStringLiteral("TIMESTAMP") : QStringLiteral("DateTime");
    exec(QStringLiteral("CREATE TABLE Visits (Id INTEGER PRIMARY KEY, Day DATE, Seen %1, Note VARCHAR(20))").arg(stamp));
    exec("INSERT INTO Visits VALUES (1, '2024-01-31', '2024-01-31 08:15:00', 'space')");
    exec("INSERT INTO Visits VALUES (2, '2024-02-01', '2024-02-01T09:30:00.000', 'iso')");
    exec("INSERT INTO Visits VALUES (3, NULL, NULL, 'none')");
    session_->setProviderSql(QStringLiteral("V"), QStringLiteral("SELECT * FROM Visits ORDER BY Id"));
    ClientDataSet ds;
    open(ds, QStringLiteral("V"));
    EXPECT_EQ(ds.fieldDef(QStringLiteral("Day")).type, FieldType::Date);
    EXPECT_EQ(ds.fieldDef(QStringLiteral("Seen")).type, FieldType::DateTime);
    EXPECT_EQ(ds.fieldDef(QStringLiteral("Note")).type, FieldType::WideString);
    // Row 3 expects invalid dates, which stand for NULL; the isNull check below derives its answer
    // from that.
    const struct Row {
        int id;
        QDate day;
        QDateTime seen;
    } expected[] = {{1, QDate(2024, 1, 31), QDateTime(QDate(2024, 1, 31), QTime(8, 15))},
                    {2, QDate(2024, 2, 1), QDateTime(QDate(2024, 2, 1), QTime(9, 30))},
                    {3, QDate(), QDateTime()}};
    for (const Row& r : expected) {
        ASSERT_TRUE(ds.locate(QStringLiteral("Id"), {r.id}));
        EXPECT_EQ(ds.value(QStringLiteral("Day")).toDate(), r.day) << r.id;
        EXPECT_EQ(ds.value(QStringLiteral("Seen")).toDateTime(), r.seen) << r.id;
        EXPECT_EQ(ds.isNull(QStringLiteral("Day")), !r.day.isValid()) << r.id;
    }

    // Each changed date is checked against its original in the WHERE.
    for (int id : {1, 2}) {
        ASSERT_TRUE(ds.locate(QStringLiteral("Id"), {id}));
        ds.edit();
        // Row 1 becomes 2025-05-01 and row 2 becomes 2025-05-02. Their stored texts differ in
        // form, so the search by original value has to work for both.
        ds.setValue(QStringLiteral("Day"), QDate(2025, 5, id));
        ds.setValue(QStringLiteral("Seen"), QDateTime(QDate(2025, 5, id), QTime(12, 0)));
        ds.post();
    }
    // The count of 2 shows that each original date matched its row; a miss would have been a
    // conflict and thrown.
    EXPECT_EQ(session_->apply(QStringLiteral("V"), encodeDelta(ds.delta())), 2);
    ClientDataSet again;
    decodeDataSet(again, session_->refresh(QStringLiteral("V")));
    ASSERT_TRUE(again.locate(QStringLiteral("Id"), {2}));
    EXPECT_EQ(again.value(QStringLiteral("Day")).toDate(), QDate(2025, 5, 2));
    EXPECT_EQ(again.value(QStringLiteral("Seen")).toDateTime(), QDateTime(QDate(2025, 5, 2), QTime(12, 0)));
}

// A device that takes a few bytes and then fails, like a client gone away.
class FailingDevice : public QIODevice {
public:
    // Opened at once, so a test can pass the device on without further steps.
    FailingDevice() { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }
    // Bytes accepted so far; zero means that no write has come yet.
    qint64 taken = 0;

protected:
    // QIODevice requires this method, though the device is only written to.
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64 size) override
    {
        // The first write is taken in full and later ones fail with -1, the error result of
        // QIODevice. The writer thus meets the failure in the middle of a packet, not at its
        // start.
        if (taken > 0)
            return -1;
        taken += size;
        return size;
    }
};

TEST_P(ProviderFixture, QueryPacketsAreWhatTheWriterMakesWithoutTheHiddenColumns)
{
    const QString blob = postgres() ? QStringLiteral("BYTEA") : QStringLiteral("BLOB");
    const QString real = postgres() ? QStringLiteral("DOUBLE PRECISION") : QStringLiteral("REAL");
    exec(QStringLiteral("CREATE TABLE Mixed (Id INTEGER PRIMARY KEY, Big BIGINT, Name VARCHAR(400), Amount %1, "
                        "Price NUMERIC(10,2), Day DATE, Flag BOOLEAN, Photo %2, Secret VARCHAR(20))")
             .arg(real, blob));
    // Enough rows that the packet goes out in several pieces.
    QSqlQuery insert(db_);
    ASSERT_TRUE(insert.prepare(QStringLiteral("INSERT INTO Mixed VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")));
    // A single transaction spares a commit for each of the 3000 rows.
    db_.transaction();
    for (int i = 1; i <= 3000; ++i) {
        // In one row out of seven, everything except Id and Secret is null.
        const bool blank = i % 7 == 0;
        insert.addBindValue(i);
        // Three thousand million is already too large for a signed 32-bit number, so this holds
        // from the first row on.
        insert.addBindValue(blank ? QVariant() : QVariant(qint64(i) * 3000000000LL));
        // Arabic, plain ASCII, empty and long texts take different paths to the wire.
        const QString name = i % 13 == 0 ? QString()
                             : i % 11 == 0 ? QString(300, QLatin1Char('a' + i % 26))
                             : i % 2 == 0  ? QStringLiteral("name %1").arg(i)
                                           : QStringLiteral("اسم %1 name").arg(i);
        insert.addBindValue(blank ? QVariant() : QVariant(name));
        // Eighths are exact in binary, so no rounding can make the two packets differ.
        insert.addBindValue(blank ? QVariant() : QVariant(i / 8.0));
        insert.addBindValue(blank ? QVariant() : QVariant(QStringLiteral("%1.25").arg(i)));
        // Years of one to four digits as well.
        const QDate day = i % 5 == 0 ? QDate(1 + i * 3, 3, 1) : QDate(2020, 1, 1).addDays(i);
        insert.addBindValue(blank ? QVariant() : QVariant(day));
        insert.addBindValue(blank ? QVariant() : QVariant(i % 2 == 0));
        // Lengths run from 0 to 49, so empty blobs are covered too.
        insert.addBindValue(blank ? QVariant() : QVariant(QByteArray(i % 50, char(i))));
        // Set in blank rows as well, with a fixed beginning that can be searched for in the packet
        // bytes.
        insert.addBindValue(QStringLiteral("pw-%1").arg(i));
        ASSERT_TRUE(insert.exec()) << insert.lastError().text().toStdString();
    }
    db_.commit();
    const QString select = QStringLiteral("SELECT * FROM Mixed ORDER BY Id");

    QByteArray packet;
    QBuffer out(&packet);
    out.open(QIODevice::WriteOnly);
    // The hidden column is given in capitals to show that its name is matched without regard to
    // case. The result is the number of rows written.
    EXPECT_EQ(writeQueryPacket(db_, select, &out, catalogueTableInfo, {}, {QStringLiteral("SECRET")}), 3000);
    EXPECT_FALSE(packet.contains("pw-"));

    // The same rows through the general writer, every value coerced.
    QList<FieldDef> fields;
    // The field definitions are taken from the packet itself, so the reference differs only if the
    // rows are written differently.
    readDataSetRows(packet, [&](const QList<FieldDef>& f) { fields = f; }, [](const QVector<QVariant>&) {});
    // Nine columns less the hidden one.
    ASSERT_EQ(fields.size(), 8);
    for (const FieldDef& f : fields)
        EXPECT_NE(f.name.compare(QStringLiteral("Secret"), Qt::CaseInsensitive), 0);
    QByteArray reference;
    QBuffer refOut(&reference);
    refOut.open(QIODevice::WriteOnly);
    {
        WirePacketWriter writer(&refOut, WirePacketWriter::Kind::DataSet, fields);
        QSqlQuery q(db_);
        ASSERT_TRUE(q.exec(select));
        // Secret is the last column of the table, so indexes 0 to 7 of the query line up with the
        // fields although it returns nine values. Hiding a column further forward would shift
        // them.
        QVector<QVariant> row(fields.size());
        while (q.next()) {
            for (int i = 0; i < fields.size(); ++i) {
                row[i] = q.value(i);
                // SQLite hands the day over as text, which is converted here; a value that is
                // already a date is left alone.
                if (fields[i].type == FieldType::Date && row[i].typeId() == QMetaType::QString)
                    row[i] = temporalFromText(row[i], FieldType::Date);
            }
            writer.writeRow(row);
        }
        writer.finish();
    }
    // Compares byte for byte, so nulls, number forms and lengths must be encoded alike, not merely
    // load as equal values.
    EXPECT_EQ(packet, reference);

    ClientDataSet ds;
    decodeDataSet(ds, packet);
    EXPECT_EQ(ds.recordCount(), 3000);
    ASSERT_TRUE(ds.locate(QStringLiteral("Id"), {12}));
    EXPECT_EQ(ds.value(QStringLiteral("Day")).toDate(), QDate(2020, 1, 13));
    EXPECT_EQ(ds.value(QStringLiteral("Name")).toString(), QStringLiteral("name 12"));
    // Row 15 checks a year of two digits, 1 + 45 = 46, together with the Arabic name.
    ASSERT_TRUE(ds.locate(QStringLiteral("Id"), {15}));
    EXPECT_EQ(ds.value(QStringLiteral("Day")).toDate(), QDate(46, 3, 1));
    EXPECT_EQ(ds.value(QStringLiteral("Name")).toString(), QStringLiteral("اسم 15 name"));

    // A device that stops taking bytes stops the query with an error.
    FailingDevice failing;
    EXPECT_THROW(writeQueryPacket(db_, select, &failing), DataSetError);
    // Shows that the error came after output had begun and not before the first write.
    EXPECT_GT(failing.taken, 0);
}

TEST(TemporalText, TextFormsOfDatesAndTimes)
{
    const QDateTime morning(QDate(2024, 1, 31), QTime(8, 15));
    // A null expected value means that the text is not accepted. A full stamp read as Date keeps
    // the day and read as Time keeps the time, while a day alone read as DateTime becomes
    // midnight. February 30 and hour 25 have the right shape but do not exist, so they give null
    // too.
    const struct Case {
        const char* text;
        FieldType type;
        QVariant expected;
    } cases[] = {
        {"2024-01-31", FieldType::Date, QDate(2024, 1, 31)},
        {"2024-01-31 08:15:00", FieldType::Date, QDate(2024, 1, 31)},
        {"2024-01-31 08:15:00", FieldType::DateTime, morning},
        {"2024-01-31T08:15:00.000", FieldType::DateTime, morning},
        {"2024-01-31", FieldType::DateTime, QDateTime(QDate(2024, 1, 31), QTime(0, 0))},
        {"08:15:00", FieldType::Time, QTime(8, 15)},
        {"2024-01-31 08:15:00", FieldType::Time, QTime(8, 15)},
        {"not a date", FieldType::Date, QVariant()},
        {"31/01/2024", FieldType::DateTime, QVariant()},
        {"2024-01-31 08:15", FieldType::DateTime, morning},
        {"2024-01-31 08:15:00.250", FieldType::DateTime, QDateTime(QDate(2024, 1, 31), QTime(8, 15, 0, 250))},
        {"2024-02-30", FieldType::Date, QVariant()},
        {"20x4-01-31", FieldType::Date, QVariant()},
        {"2024-01-31 25:00:00", FieldType::DateTime, QVariant()},
    };
    for (const Case& c : cases) {
        const QVariant v = temporalFromText(QString::fromLatin1(c.text), c.type);
        // Null is compared apart from the value, because a null that carries a type does not equal
        // a plain QVariant().
        EXPECT_EQ(v.isNull(), c.expected.isNull()) << c.text;
        if (!c.expected.isNull())
            EXPECT_EQ(v, c.expected) << c.text;
    }
    // A null going in stays null and is not treated as bad text.
    EXPECT_TRUE(temporalFromText(QVariant(), FieldType::Date).isNull());
}

// Runs each provider test once per engine and puts the engine's name into the test name.
// GoogleTest accepts only letters, digits and underscores there, and the names must differ.
INSTANTIATE_TEST_SUITE_P(Engines, ProviderFixture, ::testing::Values(TestEngine::Sqlite, TestEngine::Postgres),
                         [](const auto& info) { return TestEngineName(info.param).toStdString(); });
