// Card-holder tables made by the designer's and the migration's own code
// against the in-process server, on both engines, from every source kind.
#include "client/records/migration/DataMigration.h"
#include "client/records/migration/WorkbookSource.h"
#include "client/records/tabledesign/TableDesigner.h"
#include "client/session/DataModule.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataPacketXml.h"
#include "tests/client/session/MethodServerFixture.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <zip.h>

namespace prismara::testing {
namespace {

// Each TEST_P on this fixture runs once per engine given at the end of the file. The tests share
// one process-wide CurrentUser, so the fixture sets it before a test and clears it afterwards.
class Records : public MethodServerFixture {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the login needs the server and admin_ in place.
        // CurrentUser is then rebuilt from a blank value, so the create/edit right is the one flag
        // that is turned on and rights left by an earlier test cannot help this one pass.
        MethodServerFixture::SetUp();
        loginWithAllRights(1);
        CurrentUser = TzSecUserInfo{};
        CurrentUser.TCreateEditTable = true;
    }
    void TearDown() override
    {
        // Clears the rights before the server goes away. Without this, a later fixture would
        // inherit whatever the test left behind, including the right withdrawn at the end of the
        // designer test.
        CurrentUser = TzSecUserInfo{};
        MethodServerFixture::TearDown();
    }

    // Column name (lower case) -> DATA_TYPE of the server's description.
    QMap<QString, int> columnsOf(const QString& table)
    {
        qint32 index = -1;
        // The call sets index as an output, and FreeFileList below hands the same number back to
        // release what the server holds for this description.
        rpc::StreamPtr stream = admin_->GetTableSchema(table, nullptr, 1, index);
        QMap<QString, int> out;
        // No description gives an empty map, so callers see missing columns as failed expectations
        // instead of a null dereference.
        if (!stream)
            return out;
        dataset::ClientDataSet s;
        // The whole stream is read into the data set before the index is freed, so the loop works
        // on a local copy.
        dataset::loadDataPacketXml(s, stream->readAll());
        for (s.first(); !s.eof(); s.next())
            out.insert(s.value(QStringLiteral("COLUMN_NAME")).toString().toLower(), s.value(QStringLiteral("DATA_TYPE")).toInt());
        admin_->FreeFileList(index);
        return out;
    }

    void expectSystemColumns(const QString& table)
    {
        // The description is fetched once and checked name by name with EXPECT, so one run reports
        // every column that is missing.
        const auto columns = columnsOf(table);
        for (const char* name : {"autono", "user_id", "card_date", "print_card_before_expire", "exp_date", "print_count",
                                 "pimage", "pimage2"})
            EXPECT_TRUE(columns.contains(QString::fromLatin1(name))) << table.toStdString() << " lacks " << name;
    }

    QString lookup(const QString& table, const QString& field, const QString& criteria)
    {
        // The value comes back as text whatever the column's type, which is why numbers are
        // compared with strings such as "29".
        return admin_->DLookup(table, field, criteria);
    }

    // An SQLite file with a People table: a column named outside the rule,
    // a blank row, and the age given.
    QString peopleFile(const QString& badAge = QString())
    {
        // The counter gives each call its own file and connection name, people1.sqlite with src1,
        // then people2.sqlite with src2. A test can therefore hold two sources at once.
        const QString file = dir_.filePath(QStringLiteral("people%1.sqlite").arg(++files_));
        const QString name = QStringLiteral("src%1").arg(files_);
        {
            // The inner block ends the lives of db and q before removeDatabase is called. Qt warns
            // and leaves queries unusable if a connection is removed while objects still refer to
            // it.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(file);
            EXPECT_TRUE(db.open());
            QSqlQuery q(db);
            // Three rows go in. The second holds NULLs and a phone of two spaces, so it is blank
            // only if white space counts as empty. A badAge is quoted, and SQLite keeps such text
            // in an INTEGER column because it cannot convert it.
            for (const QString& s :
                 {QStringLiteral("CREATE TABLE People (Name TEXT, Age INTEGER, \"Phone-No\" VARCHAR(20), Born DATE)"),
                  QStringLiteral("INSERT INTO People VALUES ('Ali', 34, '555-1', '2019-03-01')"),
                  QStringLiteral("INSERT INTO People VALUES (NULL, NULL, '  ', NULL)"),
                  QStringLiteral("INSERT INTO People VALUES ('Sara', %1, NULL, NULL)")
                      .arg(badAge.isEmpty() ? QStringLiteral("29") : u'\'' + badAge + u'\''),
                  QStringLiteral("CREATE TABLE Other (X INTEGER)")})
                EXPECT_TRUE(q.exec(s)) << q.lastError().text().toStdString();
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        return file;
    }

    MigrationPlan planFor(MigrationSource& source, const QString& table, const QString& target)
    {
        MigrationPlan plan;
        plan.tableName = target;
        plan.sourceTable = table;
        // Names and type codes come from the source itself. ConformColumnNames then edits the list
        // in place, filling convertedName with a name the target table accepts. Tests that need
        // another type or name change the returned plan before running it.
        plan.columns = source.columns(table);
        ConformColumnNames(plan.columns);
        return plan;
    }

    // The directory and the source files in it last as long as the fixture object, so a source
    // opened in a test can read its file until the test ends.
    QTemporaryDir dir_;
    int files_ = 0;
};

TEST_P(Records, StaffDesignedCreatedAndUpdated)
{
    // The last argument decides whether system rows are shown. With false they are part of the new
    // table but absent from fields(), so row numbers here count operator fields alone.
    TTableDesigner d(*admin_, 1, false);
    d.newTable();
    EXPECT_TRUE(d.fields().isEmpty());   // system rows hidden
    d.setTableName(QStringLiteral("Staff"));
    struct Field {
        const char* name;
        int type;
    };
    for (const Field& f : {Field{"Name", kText}, Field{"Born", kDate}, Field{"Colour", kList}, Field{"Photo", kImage}}) {
        const int row = d.appendField();
        // The designer's setters return an empty string on success and a message on refusal, so
        // comparing with QString() means "accepted".
        EXPECT_EQ(d.setName(row, QString::fromLatin1(f.name)), QString());
        EXPECT_EQ(d.setType(row, f.type), QString());
    }
    // Row 2 is Colour, and 3 is the list it draws from. The pair is saved in Table_List as
    // "Colour;3", checked below.
    d.setListId(2, 3);
    // Operator fields are numbered after the eight system fields, so the first is 9 and the second
    // 10, even though those eight are hidden.
    EXPECT_EQ(d.fields().at(0).fieldId, 9);
    EXPECT_EQ(d.fields().at(1).fieldId, 10);
    // A name outside the rule is refused before anything is sent; Arabic is fine.
    const int extra = d.appendField();
    // The refused name does not remove the row. The same row then takes the Arabic name and
    // becomes the fifth field.
    EXPECT_FALSE(d.setName(extra, QStringLiteral("Bad-Name")).isEmpty());
    EXPECT_EQ(d.setName(extra, QStringLiteral("الهاتف")), QString());
    EXPECT_EQ(d.setType(extra, kNumber), QString());

    ASSERT_EQ(d.createTable(nullptr), QString());
    EXPECT_TRUE(d.editMode());
    EXPECT_EQ(d.fields().size(), 5);   // the system rows went and came back hidden
    expectSystemColumns(QStringLiteral("Staff"));
    EXPECT_EQ(admin_->DCount(QStringLiteral("Table_List"), QStringLiteral("Table_Name='Staff'")), 1);
    // The log text is matched exactly, including the two spaces after "New".
    EXPECT_EQ(admin_->DCount(QStringLiteral("secLog"), QStringLiteral("OP_Remarks='New  Table Created :Staff'")), 1);
    EXPECT_EQ(lookup(QStringLiteral("Table_List"), QStringLiteral("Lists"), QStringLiteral("Table_Name='Staff'")),
              QStringLiteral("Colour;3"));

    // Read back, rename, drop and add an operator field.
    TTableDesigner e(*admin_, 1, false);
    // A second designer loads the table from the server, so the following checks concern what was
    // stored and not what the first designer still remembers.
    ASSERT_EQ(e.selectTable(QStringLiteral("Staff")), QString());
    QStringList names;
    for (const DesignField& f : e.fields())
        names << f.name.toLower();
    // Compared in lower case because the engines may differ in the case they report. The order is
    // the order in which the fields were appended.
    EXPECT_EQ(names, (QStringList{"name", "born", "colour", "photo", "الهاتف"}));
    EXPECT_EQ(e.setName(0, QStringLiteral("FullName")), QString());
    // Row 2 is Colour. Deleting it moves later rows up, so the new field is addressed through the
    // index appendField returns, not a fixed number.
    EXPECT_EQ(e.deleteField(2), QString());
    const int mail = e.appendField();
    e.setName(mail, QStringLiteral("Mail"));
    e.setType(mail, kText);
    ASSERT_EQ(e.updateTable(nullptr), QString());
    const auto columns = columnsOf(QStringLiteral("Staff"));
    EXPECT_TRUE(columns.contains(QStringLiteral("fullname")));
    EXPECT_TRUE(columns.contains(QStringLiteral("mail")));
    EXPECT_FALSE(columns.contains(QStringLiteral("name")));
    EXPECT_FALSE(columns.contains(QStringLiteral("colour")));
    // The update was made by a designer that hid the system rows, and they must survive it all the
    // same.
    expectSystemColumns(QStringLiteral("Staff"));

    // With the system rows shown: renames keep the name, deletions are refused.
    TTableDesigner all(*admin_, 1, true);
    ASSERT_EQ(all.selectTable(QStringLiteral("Staff")), QString());
    // -1 means not found. The rows are searched by name because their positions with system rows
    // shown are not fixed by this test.
    int exp = -1, pimage = -1, autoNo = -1;
    for (int i = 0; i < all.fields().size(); ++i) {
        const QString n = all.fields().at(i).name.toLower();
        exp = n == u"exp_date" ? i : exp;
        pimage = n == u"pimage" ? i : pimage;
        autoNo = n == u"autono" ? i : autoNo;
    }
    ASSERT_GE(exp, 0);
    ASSERT_GE(autoNo, 0);
    // Not all system rows are alike: exp_date is refused with a message, while pimage below may be
    // deleted and is then listed in deletedFields().
    EXPECT_EQ(all.deleteField(exp), DesignerText(18));
    all.setName(autoNo, QStringLiteral("Number"));
    EXPECT_EQ(all.fields().at(autoNo).name.toLower(), QStringLiteral("autono"));
    EXPECT_EQ(all.deleteField(pimage), QString());
    EXPECT_EQ(all.deletedFields().toLower(), QStringLiteral("pimage"));

    // The right is withdrawn after this designer was built and has a deletion waiting. updateTable
    // still refuses, which shows that the right is read when the update is made.
    CurrentUser.TCreateEditTable = false;
    EXPECT_EQ(all.updateTable(nullptr), DesignerText(15));
}

TEST_P(Records, SqliteFileMigratesWithItsOwnAutoNoAndRenamedColumn)
{
    auto source = OpenDatabaseSource({DatabaseSourceParams::SqliteFile, peopleFile()});
    // Tables come back in name order, not creation order: People was created first.
    EXPECT_EQ(source->tables(), (QStringList{"Other", "People"}));
    MigrationPlan plan = planFor(*source, QStringLiteral("People"), QStringLiteral("Members"));
    ASSERT_EQ(plan.columns.size(), 4);
    EXPECT_EQ(plan.columns.at(2).convertedName, QStringLiteral("Phone_No"));
    // Of the three source rows the blank one is dropped, leaving 2 and a skip count of 1.
    // RunMigration then reads the same source again, so building a packet must not use the source
    // up.
    const RowsPacket rows = BuildRowsPacket(*source, plan);
    EXPECT_EQ(rows.rows, 2);
    EXPECT_EQ(rows.blankRowsSkipped, 1);

    ASSERT_EQ(RunMigration(*admin_, 1, *source, plan), QString());
    expectSystemColumns(QStringLiteral("Members"));
    EXPECT_EQ(admin_->DCount(QStringLiteral("Members"), QString()), 2);
    EXPECT_EQ(lookup(QStringLiteral("Members"), QStringLiteral("AutoNo"), QStringLiteral("Name='Ali'")), QStringLiteral("1"));
    // AutoNo counts the rows kept, not those read. Sara is third in the file but gets 2, as the
    // blank row before her takes no number.
    EXPECT_EQ(lookup(QStringLiteral("Members"), QStringLiteral("AutoNo"), QStringLiteral("Name='Sara'")), QStringLiteral("2"));
    EXPECT_EQ(lookup(QStringLiteral("Members"), QStringLiteral("Phone_No"), QStringLiteral("Name='Ali'")), QStringLiteral("555-1"));
    EXPECT_EQ(lookup(QStringLiteral("Members"), QStringLiteral("Age"), QStringLiteral("Name='Sara'")), QStringLiteral("29"));
    EXPECT_EQ(admin_->DCount(QStringLiteral("Table_List"), QStringLiteral("Table_Name='Members'")), 1);

    // Text in a numeric column: the load fails and nothing is left.
    auto bad = OpenDatabaseSource({DatabaseSourceParams::SqliteFile, peopleFile(QStringLiteral("twenty"))});
    const QString error = RunMigration(*admin_, 1, *bad, planFor(*bad, QStringLiteral("People"), QStringLiteral("Broken")));
    // The message must carry the offending value, so an operator can find it in the source. The
    // next two checks cover the table itself and its entry in Table_List, which must both be gone.
    EXPECT_TRUE(error.contains(u"twenty")) << error.toStdString();
    EXPECT_FALSE(admin_->CheckIfTableExist(QStringLiteral("Broken")));
    EXPECT_EQ(admin_->DCount(QStringLiteral("Table_List"), QStringLiteral("Table_Name='Broken'")), 0);

    // Names outside the rule and the system fields' names are refused or renamed.
    MigrationPlan clash = plan;
    clash.tableName = QStringLiteral("Clash");
    // Column 0 now has the same target name as column 1. The check compares only the start of the
    // message, since detail may follow the fixed text.
    clash.columns[0].convertedName = QStringLiteral("Age");
    EXPECT_TRUE(CheckMigrationPlan(clash).startsWith(MigrationText(13)));
    QList<SourceColumn> renamed{{QStringLiteral("AutoNo"), QStringLiteral("AutoNo")}, {QStringLiteral("1st"), QStringLiteral("1st")}};
    ConformColumnNames(renamed);
    // A system field's name gets a suffix, and a name starting with a digit gets a leading F, so
    // "1st" becomes "F1st".
    EXPECT_EQ(renamed.at(0).convertedName, QStringLiteral("AutoNo_1"));
    EXPECT_EQ(renamed.at(1).convertedName, QStringLiteral("F1st"));
}

// An SQLite file is read while its rows are sent: a value that fails part
// way, after rows already went out, leaves the packet cut short; the server
// keeps nothing and the reader's own error is reported.
TEST_P(Records, SqliteSourceFailingWhileSentLeavesNothing)
{
    const QString file = dir_.filePath(QStringLiteral("dates.sqlite"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("dates-source"));
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE Visits (Who TEXT, Day TEXT)")));
        // The recursive query makes rows 1 to 6000, with a day that is no date in row 5000. The
        // column is TEXT, so SQLite stores it without complaint.
        ASSERT_TRUE(q.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 6000) "
                                          "INSERT INTO Visits SELECT 'Visitor ' || i, "
                                          "CASE WHEN i = 5000 THEN 'no day' ELSE '2024-01-02' END FROM n")));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("dates-source"));
    auto source = OpenDatabaseSource({DatabaseSourceParams::SqliteFile, file});
    MigrationPlan plan = planFor(*source, QStringLiteral("Visits"), QStringLiteral("Visits"));
    // Asking for a date makes the reader convert each text value, so row 5000 fails in the reader
    // and not when the source is opened.
    plan.columns[1].typeCode = kDate;
    QList<qint64> seen;
    // The callback gets the rows read so far and the total. The total is expected to be 6000 from
    // the first call, so it is known before the reading ends.
    const QString error = RunMigration(*admin_, 1, *source, plan, {}, [&](qint64 read, qint64 total) {
        seen << read;
        EXPECT_EQ(total, 6000);
    });
    EXPECT_TRUE(error.startsWith(u"The source could not be read: ")) << error.toStdString();
    EXPECT_TRUE(error.contains(u"'Day'")) << error.toStdString();
    EXPECT_FALSE(admin_->CheckIfTableExist(QStringLiteral("Visits")));
    EXPECT_EQ(admin_->DCount(QStringLiteral("Table_List"), QStringLiteral("Table_Name='Visits'")), 0);
    ASSERT_FALSE(seen.isEmpty());
    // Progress comes in steps, so the last report before row 5000 need not be 4999. Reaching 4000
    // is enough to show that the failure came part way and not at the start.
    EXPECT_GE(seen.last(), 4000);

    // The same rows without the bad one arrive whole, progress to the end.
    plan.columns[1].typeCode = kText;
    seen.clear();
    // This run uses the same source and the same target name. It can succeed only if the failed
    // run left no Visits table behind and the source can be read again from its beginning.
    ASSERT_EQ(RunMigration(*admin_, 1, *source, plan, {}, [&](qint64 read, qint64) { seen << read; }), QString());
    EXPECT_EQ(admin_->DCount(QStringLiteral("Visits"), QString()), 6000);
    EXPECT_EQ(seen.last(), 6000);
    // The last visitor has the last number, so rows sent in several portions keep both their order
    // and an unbroken count.
    EXPECT_EQ(lookup(QStringLiteral("Visits"), QStringLiteral("AutoNo"), QStringLiteral("Who='Visitor 6000'")),
              QStringLiteral("6000"));
}

TEST_P(Records, OdbcDataSourceMigrates)
{
    const QString driver = QStringLiteral("/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so");
    // The driver is looked for at a fixed path, and the test is skipped where it is absent, so
    // such a machine reports no failure.
    if (!QFile::exists(driver))
        GTEST_SKIP() << "the SQLite ODBC driver is not installed";
    auto source = OpenDatabaseSource(
        {DatabaseSourceParams::Odbc, QStringLiteral("DRIVER=%1;Database=%2").arg(driver, peopleFile())});
    ASSERT_TRUE(source->tables().contains(QStringLiteral("People")));
    MigrationPlan plan = planFor(*source, QStringLiteral("People"), QStringLiteral("ViaOdbc"));
    ASSERT_EQ(RunMigration(*admin_, 1, *source, plan), QString());
    EXPECT_EQ(admin_->DCount(QStringLiteral("ViaOdbc"), QString()), 2);
    // The blank row is left out of the numbering here too, as when the file is opened directly.
    EXPECT_EQ(lookup(QStringLiteral("ViaOdbc"), QStringLiteral("AutoNo"), QStringLiteral("Name='Sara'")), QStringLiteral("2"));
    expectSystemColumns(QStringLiteral("ViaOdbc"));
}

TEST_P(Records, PostgresDatabaseMigrates)
{
    if (!isPostgres())
        GTEST_SKIP() << "the PostgreSQL source runs with the PostgreSQL engine";
    // The source table is made in the fixture's own database, so the migration reads from and
    // writes to the same PostgreSQL server. The target therefore needs a name other than
    // src_people.
    sql(QStringLiteral("Create Table src_people (Name varchar(40), Age integer, Joined date);"
                       "Insert Into src_people Values ('Ali', 34, '2019-03-01');"
                       "Insert Into src_people Values (NULL, NULL, NULL);"
                       "Insert Into src_people Values ('Sara', 29, NULL)"));
    auto source = OpenDatabaseSource({DatabaseSourceParams::Postgres, database_->databaseName(), database_->host(),
                                      database_->port(), database_->userName(), QString()});
    MigrationPlan plan = planFor(*source, QStringLiteral("src_people"), QStringLiteral("FromPg"));
    ASSERT_EQ(RunMigration(*admin_, 1, *source, plan), QString());
    EXPECT_EQ(admin_->DCount(QStringLiteral("FromPg"), QString()), 2);
    EXPECT_EQ(lookup(QStringLiteral("FromPg"), QStringLiteral("AutoNo"), QStringLiteral("Name='Ali'")), QStringLiteral("1"));
    EXPECT_EQ(lookup(QStringLiteral("FromPg"), QStringLiteral("Age"), QStringLiteral("Name='Sara'")), QStringLiteral("29"));
}

// A minimal .xlsx: shared strings, a number, an inline string, a skipped row.
void WriteXlsx(const QString& file)
{
    int error = 0;
    // ZIP_TRUNCATE discards any earlier content at this path, so the archive holds just the parts
    // added below.
    zip_t* z = zip_open(QFile::encodeName(file).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(z, nullptr);
    const auto add = [z](const char* name, const QByteArray& text) {
        auto* copy = new QByteArray(text);  // libzip reads it at zip_close
        // The final 0 tells libzip not to free the buffer. The copy must stay alive until
        // zip_close, so its pointer goes into a static list that outlasts this function.
        zip_source_t* s = zip_source_buffer(z, copy->constData(), zip_uint64_t(copy->size()), 0);
        ASSERT_GE(zip_file_add(z, name, s, ZIP_FL_OVERWRITE), 0);
        static QList<QByteArray*> keep;
        keep << copy;
    };
    add("[Content_Types].xml", "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>");
    add("xl/workbook.xml",
        "<?xml version=\"1.0\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
        "<sheet name=\"Cards\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
    // The sheet is found in steps: the name "Cards" gives rId1 in the workbook, and rId1 gives
    // worksheets/sheet1.xml here.
    add("xl/_rels/workbook.xml.rels",
        "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>");
    // Cells refer to these entries by position from 0. Entry 2 is split into two formatted runs
    // that must be joined, "Ali " and "Hassan", with the space kept.
    add("xl/sharedStrings.xml",
        QByteArray("<?xml version=\"1.0\"?><sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                   "<si><t>Name</t></si><si><t>Card No.</t></si><si><r><t>Ali </t></r><r><t>Hassan</t></r></si>"
                   "<si><t>") + QStringLiteral("سارة").toUtf8() + "</t></si></sst>");
    // In a cell of type "s" the value is an index into the shared strings, so A2 holds 2 and means
    // "Ali Hassan". B2 has no type and is the number 1001. Row 3 is left out and row 4 has no
    // City, which tests gaps in both directions.
    add("xl/worksheets/sheet1.xml",
        "<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
        "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c><c r=\"C1\" t=\"inlineStr\"><is><t>City</t></is></c></row>"
        "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>2</v></c><c r=\"B2\"><v>1001</v></c><c r=\"C2\" t=\"str\"><v>Riyadh</v></c></row>"
        "<row r=\"4\"><c r=\"A4\" t=\"s\"><v>3</v></c><c r=\"B4\"><v>1002</v></c></row>"
        "</sheetData></worksheet>");
    // libzip writes the archive at this call, so an error in the parts added earlier may first
    // show here.
    ASSERT_EQ(zip_close(z), 0);
}

TEST_P(Records, WorkbooksMigrate)
{
    // The upper-case extension checks that the kind of workbook is recognised whatever the case.
    const QString xlsx = dir_.filePath(QStringLiteral("cards.XLSX"));
    WriteXlsx(xlsx);
    auto book = OpenWorkbookSource(xlsx);
    ASSERT_EQ(book->tables(), QStringList{QStringLiteral("Cards")});
    MigrationPlan plan = planFor(*book, QStringLiteral("Cards"), QStringLiteral("FromXlsx"));
    ASSERT_EQ(plan.columns.size(), 3);
    // The space and the full stop in "Card No." each become an underscore, giving "Card_No_".
    EXPECT_EQ(plan.columns.at(1).convertedName, QStringLiteral("Card_No_"));
    EXPECT_EQ(plan.columns.at(1).typeCode, kNumber);
    plan.columns[2].convertedName = QStringLiteral("Town");   // the operator's own name
    const RowsPacket rows = BuildRowsPacket(*book, plan);
    EXPECT_EQ(rows.rows, 2);
    // Row 3 does not exist in the sheet's XML, yet it counts as a skipped blank row because the
    // row numbers jump from 2 to 4.
    EXPECT_EQ(rows.blankRowsSkipped, 1);
    ASSERT_EQ(RunMigration(*admin_, 1, *book, plan), QString());
    EXPECT_EQ(lookup(QStringLiteral("FromXlsx"), QStringLiteral("Town"), QStringLiteral("Card_No_=1001")), QStringLiteral("Riyadh"));
    EXPECT_EQ(lookup(QStringLiteral("FromXlsx"), QStringLiteral("Name"), QStringLiteral("Card_No_=1001")), QStringLiteral("Ali Hassan"));
    // Card 1002 is on sheet row 4 but is the second row kept, so its number is 2.
    EXPECT_EQ(lookup(QStringLiteral("FromXlsx"), QStringLiteral("AutoNo"), QStringLiteral("Card_No_=1002")), QStringLiteral("2"));

    const QString xls = QStringLiteral(PRISMARA_RECORDS_TEST_DATA "/staff.xls");
    auto old = OpenWorkbookSource(xls);
    // Sheets are listed in this order, Staff before Empty, so unlike the SQLite tables they are
    // not sorted by name.
    ASSERT_EQ(old->tables(), (QStringList{"Staff", "Empty"}));
    MigrationPlan staff = planFor(*old, QStringLiteral("Staff"), QStringLiteral("FromXls"));
    ASSERT_EQ(staff.columns.size(), 4);
    EXPECT_EQ(staff.columns.at(1).typeCode, kNumber);
    EXPECT_EQ(staff.columns.at(2).typeCode, kDate);
    EXPECT_EQ(staff.columns.at(3).convertedName, QStringLiteral("E_mail"));
    ASSERT_EQ(RunMigration(*admin_, 1, *old, staff), QString());
    EXPECT_EQ(admin_->DCount(QStringLiteral("FromXls"), QString()), 3);
    EXPECT_EQ(lookup(QStringLiteral("FromXls"), QStringLiteral("Age"), QStringLiteral("E_mail='sara@example.org'")), QStringLiteral("29"));
    EXPECT_EQ(lookup(QStringLiteral("FromXls"), QStringLiteral("AutoNo"), QStringLiteral("Age=41")), QStringLiteral("3"));
    // An unusable path is reported by an exception, so callers need not test for a null source.
    EXPECT_THROW(OpenWorkbookSource(dir_.filePath(QStringLiteral("cards.csv"))), std::runtime_error);
}

// A day migrated from any source is stored as a date, in one form.
TEST_P(Records, DatesArriveAsDatesFromEverySource)
{
    // Turns each digit into 9, so "1960-01-01" becomes "9999-99-99". Two different dates then
    // compare equal exactly when they are stored in the same form. The argument is taken by value,
    // so the caller's string is unchanged.
    const auto shape = [](QString stored) {
        for (QChar& c : stored)
            if (c.isDigit())
                c = u'9';
        return stored;
    };
    const QString data = QStringLiteral(PRISMARA_RECORDS_TEST_DATA "/workbooks/");
    auto xlsx = OpenWorkbookSource(data + QStringLiteral("dates.xlsx"));
    MigrationPlan fromXlsx = planFor(*xlsx, QStringLiteral("People"), QStringLiteral("DatesXlsx"));
    ASSERT_EQ(fromXlsx.columns.at(1).typeCode, kDate);
    // The type is asserted on both engines before the column is dropped for PostgreSQL, so
    // recognising a time is still tested there. The Starts lookup below has to be skipped for the
    // same reason.
    ASSERT_EQ(fromXlsx.columns.at(3).typeCode, kTime);
    // A time column is made a timestamp on PostgreSQL, which takes no bare time.
    if (isPostgres())
        fromXlsx.columns.removeAt(3);
    const QString xlsxError = RunMigration(*admin_, 1, *xlsx, fromXlsx);
    ASSERT_EQ(xlsxError, QString()) << xlsxError.toStdString();
    const QString born = lookup(QStringLiteral("DatesXlsx"), QStringLiteral("Born"), QStringLiteral("Name='Ali'"));
    // Only the start is compared, since an engine may store a time part after the day.
    EXPECT_TRUE(born.startsWith(u"1960-01-01")) << born.toStdString();
    EXPECT_TRUE(lookup(QStringLiteral("DatesXlsx"), QStringLiteral("Stamp"), QStringLiteral("Name='Ali'")).contains(u"14:45:10"));
    if (!isPostgres())
        EXPECT_TRUE(lookup(QStringLiteral("DatesXlsx"), QStringLiteral("Starts"), QStringLiteral("Name='Sara'")).contains(u"17:00:00"));

    auto xls = OpenWorkbookSource(data + QStringLiteral("formulas.xls"));
    MigrationPlan fromXls = planFor(*xls, QStringLiteral("Sums"), QStringLiteral("DatesXls"));
    ASSERT_EQ(RunMigration(*admin_, 1, *xls, fromXls), QString());
    ASSERT_EQ(fromXls.columns.at(4).typeCode, kDate);
    // The column name is taken from the plan because the heading may have been changed to fit the
    // naming rule.
    const QString when = lookup(QStringLiteral("DatesXls"), fromXls.columns.at(4).convertedName, QStringLiteral("Base=2"));
    EXPECT_TRUE(when.startsWith(u"1990-05-09")) << when.toStdString() << " in " << fromXls.columns.at(4).convertedName.toStdString();
    EXPECT_EQ(lookup(QStringLiteral("DatesXls"), QStringLiteral("Triple"), QStringLiteral("Base=5")), QStringLiteral("15"));

    auto sqlite = OpenDatabaseSource({DatabaseSourceParams::SqliteFile, peopleFile()});
    MigrationPlan fromSqlite = planFor(*sqlite, QStringLiteral("People"), QStringLiteral("DatesSqlite"));
    ASSERT_EQ(fromSqlite.columns.at(3).typeCode, kDate);
    ASSERT_EQ(RunMigration(*admin_, 1, *sqlite, fromSqlite), QString());
    const QString joined = lookup(QStringLiteral("DatesSqlite"), QStringLiteral("Born"), QStringLiteral("Name='Ali'"));
    EXPECT_TRUE(joined.startsWith(u"2019-03-01")) << joined.toStdString();

    // The three dates differ, so their shapes are compared. A source that sent, say, a time part
    // the others lack would fail here even though its day was right.
    EXPECT_EQ(shape(born), shape(when));
    EXPECT_EQ(shape(born), shape(joined));
}

TEST(XlsxCells, ColumnLetters)
{
    EXPECT_EQ(XlsxColumnIndex(QStringLiteral("A1")), 0);
    EXPECT_EQ(XlsxColumnIndex(QStringLiteral("Z9")), 25);
    // The letters are read as a base-26 number with A as 1, less one: AB is 1 * 26 + 2 - 1 = 27.
    // The row digits are ignored, and a reference with no letters gives -1.
    EXPECT_EQ(XlsxColumnIndex(QStringLiteral("AB12")), 27);
    EXPECT_EQ(XlsxColumnIndex(QStringLiteral("12")), -1);
}

// Runs every TEST_P above on SQLite and on PostgreSQL, with the engine in the test's name.
// XlsxCells is a plain TEST without the fixture, so it runs once and needs no server.
INSTANTIATE_TEST_SUITE_P(Engines, Records, ::testing::Values(TestEngine::Sqlite, TestEngine::Postgres), EngineParamName);

} // namespace
} // namespace prismara::testing
