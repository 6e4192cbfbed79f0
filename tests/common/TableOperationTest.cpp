/*
 * Checks how TTable_Operation turns a designer's field list into table schema rows, and the static
 * helpers around that. LoadFieldList or LoadFieldListPacket fills SchemaSet and chooses
 * SchemaFileName; the file exists only after SaveSchemaToFile. The helpers for type names, temp
 * names, stream copies and index lookup need no such state and are called on the class. Index
 * lookup runs against real SQLite and PostgreSQL databases, because the two treat names and
 * primary keys differently. Failures are expected as DataSetError.
 */
#include "common/tableop/TableOperation.h"
#include "tests/support/AppFolderFixture.h"
#include "framework/core/AppPaths.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataPacketXml.h"
#include "platform/dataset/DataSetError.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include "tests/support/pg/PgTestServer.h"

#include <gtest/gtest.h>

using namespace prismara;
using dataset::ClientDataSet;
using dataset::FieldDef;
using dataset::FieldType;

namespace {

using TableOperationTest = AppFolderTest;

// One row of a field list. The defaults describe an ordinary field: duplicates allowed (1), no
// list, no flags. A null size means that none was designed, and LoadFieldList then picks the
// length.
struct DesignedField {
    int id;
    int code;
    const char* name;
    QVariant size;
    int order;
    int duplicate = 1;
    int listId = 0;
    bool parent = false;
    bool color = false;
    bool image = false;
};

// A field list as the table designer uploads it (flags optional, as in older files).
void makeFieldList(ClientDataSet& ds, const QList<DesignedField>& rows, bool withFlags = true)
{
    QList<FieldDef> fields = {
        {QStringLiteral("Field_id"), FieldType::Int32},   {QStringLiteral("Data_type"), FieldType::UInt16},
        {QStringLiteral("Duplicate"), FieldType::UInt16}, {QStringLiteral("Field_name"), FieldType::WideString, 32},
        {QStringLiteral("FSize"), FieldType::Int32},      {QStringLiteral("ISIMAge"), FieldType::Boolean},
        {QStringLiteral("Design_order"), FieldType::Int32}, {QStringLiteral("ISList"), FieldType::Boolean},
        {QStringLiteral("List_ID"), FieldType::Int16},
    };
    if (withFlags)
        fields << FieldDef{QStringLiteral("IsParentF"), FieldType::Boolean} << FieldDef{QStringLiteral("ISColor"), FieldType::Boolean};
    ds.setFields(fields);
    ds.createDataSet();
    for (const DesignedField& r : rows) {
        ds.append();
        ds.setValue(QStringLiteral("Field_id"), r.id);
        ds.setValue(QStringLiteral("Data_type"), r.code);
        ds.setValue(QStringLiteral("Duplicate"), r.duplicate);
        ds.setValue(QStringLiteral("Field_name"), QString::fromUtf8(r.name));
        ds.setValue(QStringLiteral("FSize"), r.size);
        ds.setValue(QStringLiteral("ISIMAge"), r.image);
        ds.setValue(QStringLiteral("Design_order"), r.order);
        // ISList is declared above but not filled in, so LoadFieldList has to recognise a list by
        // its code 8.
        ds.setValue(QStringLiteral("List_ID"), r.listId);
        if (withFlags) {
            ds.setValue(QStringLiteral("IsParentF"), r.parent);
            ds.setValue(QStringLiteral("ISColor"), r.color);
        }
        ds.post();
    }
    // Rows are then walked by Design_order and not in the order they were added, which lets the
    // tests pass them in shuffled.
    ds.setIndexFieldNames(QStringLiteral("Design_order"));
}

// Renders the current row as one comparable line. Nulls become "-", so a scale of 0 and a scale
// that was not set stay distinct.
QString schemaRow(ClientDataSet& s)
{
    QStringList parts;
    for (const char* f : {"COLUMN_NAME", "DATA_TYPE", "CHARACTER_MAXIMUM_LENGTH", "NUMERIC_PRECISION", "NUMERIC_SCALE",
                          "ISUnique", "ISList", "List_ID", "IsParentF", "ISColor"}) {
        const QVariant v = s.value(QString::fromLatin1(f));
        parts << (v.isNull() ? QStringLiteral("-") : v.toString());
    }
    return parts.join(QLatin1Char(','));
}

} // namespace

TEST_F(TableOperationTest, LoadFieldListMakesSchemaRowsInReverseDesignOrder)
{
    ClientDataSet list;
    // By design order the fields are Job, Fee, Name, Firm, Big, Odd, Code; the schema must list
    // them from Code back to Job.
    makeFieldList(list, {
        {1, 0, "Name", QVariant(), 3, 0},
        {2, 8, "Job", QVariant(), 1, 1, 3, true},
        {3, 7, "Fee", QVariant(), 2},
        {4, 8, "Firm", QVariant(), 4, 1, 7, true, true},
        {5, 11, "Big", QVariant(), 5},
        {6, 9, "Odd", QVariant(), 6},
        {7, 0, "Code", 12, 7},
    });
    TTable_Operation op;
    op.LoadFieldList(&list);
    ClientDataSet& s = *op.SchemaSet;
    ASSERT_EQ(s.recordCount(), 7);
    EXPECT_EQ(s.recNo(), 1);
    EXPECT_EQ(s.value(QStringLiteral("Field_id")).toInt(), 7);   // current row: the last designed field
    QStringList got;
    for (s.first(); !s.eof(); s.next())
        got << schemaRow(s);
    // The length is the designed one if given (Code, 12), else 400 for text and 1024 for a list.
    // Code 11 sets a precision of 15 and no length, and the unmapped code 9 leaves type and sizes
    // null. Name has duplicate 0 and so comes out as unique.
    EXPECT_EQ(got, (QStringList{
        QStringLiteral("Code,200,12,-,0,false,false,0,false,false"),
        QStringLiteral("Odd,-,-,-,-,false,false,0,false,false"),
        QStringLiteral("Big,131,-,15,-,false,false,0,false,false"),
        QStringLiteral("Firm,200,1024,-,0,false,true,7,true,true"),
        QStringLiteral("Name,200,400,-,0,true,false,0,false,false"),
        QStringLiteral("Fee,6,15,-,0,false,false,0,false,false"),
        QStringLiteral("Job,200,1024,-,0,false,true,3,true,false"),
    }));
    // Pairs of field name and list number, joined with "|". They follow the design order, Job (1)
    // before Firm (4), although the schema rows run the other way.
    EXPECT_EQ(op.ListFieldsText, QStringLiteral("Job;3|Firm;7"));
    EXPECT_EQ(op.ParentFieldName, QStringLiteral("Firm"));
    EXPECT_TRUE(op.SchemaFileName.endsWith(QLatin1String(".Xml")));
    EXPECT_FALSE(QFile::exists(op.SchemaFileName));   // named, not written

    // An older list without the parent and colour flags leaves them off.
    ClientDataSet old;
    makeFieldList(old, {{1, 8, "Job", QVariant(), 1, 1, 5}}, false);
    TTable_Operation op2;
    op2.LoadFieldList(&old);
    EXPECT_EQ(schemaRow(*op2.SchemaSet), QStringLiteral("Job,200,1024,-,0,false,true,5,false,false"));
    // A null list is accepted without an exception.
    op2.LoadFieldList(nullptr);

    // A list without a needed field fails.
    ClientDataSet broken;
    broken.setFields({{QStringLiteral("Field_name"), FieldType::WideString, 32}});
    broken.createDataSet();
    broken.append();
    broken.setValue(QStringLiteral("Field_name"), QStringLiteral("x"));
    broken.post();
    TTable_Operation op3;
    EXPECT_THROW(op3.LoadFieldList(&broken), dataset::DataSetError);
}

TEST_F(TableOperationTest, SchemaFileRoundTripsThroughXml)
{
    ClientDataSet list;
    // A_Name is added first but designed second, so the reversed schema has it in the first row,
    // where the check below looks for it.
    makeFieldList(list, {{1, 0, "A_Name", 50, 2}, {2, 1, "Age", QVariant(), 1}});
    const QByteArray packet = dataset::saveDataPacketXml(list);
    TTable_Operation op;
    op.LoadFieldListPacket(packet);
    op.SaveSchemaToFile();
    ASSERT_TRUE(QFile::exists(op.SchemaFileName));
    EXPECT_TRUE(op.SchemaFileName.startsWith(TempFolder()));
    ClientDataSet back;
    dataset::loadDataPacketXmlFile(back, op.SchemaFileName);
    // This compares the field definitions alone; the stored data is checked through the two values
    // read below.
    EXPECT_EQ(back.storedFields(), op.SchemaSet->storedFields());
    back.first();
    EXPECT_EQ(back.value(QStringLiteral("COLUMN_NAME")).toString(), QStringLiteral("A_Name"));
    EXPECT_EQ(back.value(QStringLiteral("CHARACTER_MAXIMUM_LENGTH")).toInt(), 50);
}

TEST_F(TableOperationTest, NamesAndTypes)
{
    // The comparison is case-sensitive, so "numeric" for 5 and 17 and "Numeric" for 131 are
    // distinct results. Several numbers share a name, so a name cannot be turned back into its
    // number. Unmapped numbers give "<Unknown>" and do not throw.
    const struct { int type; const char* name; } types[] = {
        {135, "Time"}, {134, "Time"}, {133, "Date"}, {7, "Date"}, {1, "<Unknown>"}, {15, "<Unknown>"},
        {5, "numeric"}, {17, "numeric"}, {131, "Numeric"}, {200, "VarChar"}, {205, "varbinary(max)"}, {-1, "<Unknown>"},
    };
    for (const auto& t : types)
        EXPECT_EQ(TTable_Operation::AdoTypeName(t.type), QString::fromLatin1(t.name)) << t.type;
    EXPECT_TRUE(TTable_Operation::SameName(QStringLiteral("card_No"), QStringLiteral("CARD_no")));
    EXPECT_FALSE(TTable_Operation::SameName(QStringLiteral("a"), QStringLiteral("b")));

    // This has to come before the first NewTempFileName call, which creates the folder even when a
    // bare name is asked for.
    ASSERT_FALSE(QDir(TempFolder()).exists());
    // With false the extension is left out as well as the folder: the pattern allows 32 hex digits
    // and nothing after them.
    const QString bare = TTable_Operation::NewTempFileName(QStringLiteral(".Xml"), false);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{32}$")).match(bare).hasMatch()) << bare.toStdString();
    EXPECT_TRUE(QDir(TempFolder()).exists());
    const QString full = TTable_Operation::NewTempFileName(QStringLiteral(".Xml"), true);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("/Temp/[0-9A-F]{32}\\.Xml$")).match(full).hasMatch()) << full.toStdString();
    EXPECT_NE(TTable_Operation::NewTempFileName(QString(), false), bare);
}

TEST_F(TableOperationTest, CopyStreamToFileReportsBlocksAfterTheFirst)
{
    // Reads are reported from the second one on, including the last, which returns 0. 40000 bytes
    // arrive as 16384, 16384, 7232 and 0, so the first 16384 goes unreported. An empty stream ends
    // on its first read and reports nothing.
    const struct { int size; QList<double> reports; } cases[] = {
        {40000, {16384, 7232, 0}},
        {16384, {0}},
        {100, {0}},
        {0, {}},
    };
    const QString target = folder() + QStringLiteral("upload.bin");
    for (const auto& c : cases) {
        QByteArray data(c.size, 'x');
        // Bytes that differ from their neighbours make a shifted copy show up, which a constant
        // fill would hide.
        for (int i = 0; i < c.size; ++i)
            data[i] = char(i * 7);
        QBuffer in(&data);
        in.open(QIODevice::ReadOnly);
        QList<double> reports;
        TTable_Operation::CopyStreamToFile(&in, target, [&](const QJsonValue& v) { reports << v.toDouble(); });
        EXPECT_EQ(reports, c.reports) << c.size;
        // The target is the same file in all cases, so a shorter copy must not keep the tail of
        // the longer one before it. The empty stream must still leave a file that can be opened.
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), data);
    }
    QByteArray big(50000, 'y');
    QBuffer in(&big);
    in.open(QIODevice::ReadOnly);
    // 50000 bytes exceed the limit of 40000. The copy must throw and also remove what it had
    // written by then.
    EXPECT_THROW(TTable_Operation::CopyStreamToFile(&in, target, {}, 40000), dataset::DataSetError);
    EXPECT_FALSE(QFile::exists(target));
    QBuffer empty;
    empty.open(QIODevice::ReadOnly);
    // The folder does not exist, so the failure comes from opening the target; the stream has
    // nothing to copy.
    EXPECT_THROW(TTable_Operation::CopyStreamToFile(&empty, folder() + QStringLiteral("no/such/dir/f"), {}),
                 dataset::DataSetError);
}

TEST_F(TableOperationTest, FindIndexOnFieldOnSqlite)
{
    const QString conn = QUuid::createUuid().toString();
    {
        // The inner block destroys db and the query before removeDatabase runs. Qt warns about a
        // connection that is still in use at that point, and its open queries stop working.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
        db.setDatabaseName(folder() + QStringLiteral("t.db"));
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        // SQLite makes an INTEGER PRIMARY KEY an alias of the row id and builds no index for it,
        // so the lookup has to report it under the fixed name "PRIMARY".
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE Cards (AutoNo INTEGER PRIMARY KEY, Code TEXT, Name TEXT, Job TEXT)")));
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE UNIQUE INDEX ixCode ON Cards (Code)")));
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE INDEX ixName ON Cards (Name)")));
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE INDEX ixBoth ON Cards (Job, Name)")));
        // An index counts only if the field is its sole column: Job leads ixBoth and still finds
        // nothing. Column names are matched by exact case ("code" fails), while the table is found
        // as "cards". No match gives an empty name and unique = false, not an exception.
        const struct { const char* column; const char* index; bool unique; } cases[] = {
            {"Code", "ixCode", true}, {"Name", "ixName", false}, {"AutoNo", "PRIMARY", true},
            {"Job", "", false}, {"code", "", false},
        };
        for (const auto& c : cases) {
            const auto found = TTable_Operation::FindIndexOnField(db, QStringLiteral("cards"), QString::fromLatin1(c.column));
            EXPECT_EQ(found.name, QString::fromLatin1(c.index)) << c.column;
            EXPECT_EQ(found.unique, c.unique) << c.column;
        }
        EXPECT_THROW(TTable_Operation::FindIndexOnField(db, QStringLiteral("Missing"), QStringLiteral("x")),
                     dataset::DataSetError);
    }
    QSqlDatabase::removeDatabase(conn);
}

TEST_F(TableOperationTest, FindIndexOnFieldOnPostgres)
{
    // PostgreSQL folds every name to lower case.
    prismara::testing::TestDatabase database(prismara::testing::TestEngine::Postgres);
    // Id128 writes the UUID as plain hex digits, without braces or hyphens.
    const QString conn = QUuid::createUuid().toString(QUuid::Id128);
    {
        QSqlDatabase db = database.open(conn);
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE Cards (AutoNo SERIAL PRIMARY KEY, Code TEXT, Name TEXT)")));
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE UNIQUE INDEX ixCode ON Cards (Code)")));
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE INDEX ixBoth ON Cards (Name, Code)")));
        const auto code = TTable_Operation::FindIndexOnField(db, QStringLiteral("CARDS"), QStringLiteral("code"));
        // The index name was folded as well, so ixCode comes back as "ixcode". The two-column
        // ixBoth also holds Code and must not be picked.
        EXPECT_EQ(code.name, QStringLiteral("ixcode"));
        EXPECT_TRUE(code.unique);
        // PostgreSQL backs a primary key with a real unique index under a generated name, so the
        // test checks uniqueness and leaves the name open.
        EXPECT_TRUE(TTable_Operation::FindIndexOnField(db, QStringLiteral("Cards"), QStringLiteral("autono")).unique);
        EXPECT_TRUE(TTable_Operation::FindIndexOnField(db, QStringLiteral("Cards"), QStringLiteral("name")).name.isEmpty());
    }
    QSqlDatabase::removeDatabase(conn);
}
