// The "Tables" window driven as an operator would, against the server
// program: a table designed, created and changed, then a table migrated
// from an SQLite file, and a large workbook opened (and cancelled). With
// PRISMARA_SCREENSHOT_DIR set, both pages and the reading box are saved as
// pictures in the interface language of PRISMARA_SCREENSHOT_LANG.
#include "client/records/migration/MigrationPage.h"
#include "client/records/tabledesign/MigrateDbForm.h"
#include "client/session/DataModule.h"
#include "client/session/SecLogin.h"
#include "client/session/pickers/SelectTable.h"
#include "framework/controls/Tx11Buttons.h"
#include "framework/controls/Tx11CheckBoxes.h"
#include "framework/controls/Tx11Edit.h"
#include "framework/core/AppPaths.h"
#include "framework/ui/Messages.h"
#include "framework/ui/Q11FormMsg.h"
#include "tests/support/server/ServerProcess.h"

#include <QApplication>
#include <QComboBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <zip.h>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QListWidget>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace prismara {
namespace {

using testing::ServerProcess;

// Drives the real window against a server process that each test starts for itself, then checks
// the outcome in the form, through the admin client and in the server's database file. A test
// starts the server, writes the client's ini file, calls login() and then builds the form. Message
// boxes are not shown: their texts collect in boxes_, which the tests read to learn how an action
// ended. Modal pickers and file dialogs are answered by helpers that must be called before the
// click that opens the dialog.
class TablesWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetAppFolderForTesting(dir_.path());
        // The box is answered with OK straight away, so no modal loop waits for an operator. The
        // lambda holds this, so TearDown has to take it out before the fixture dies.
        SetMessageBoxPresenterForTesting([this](TQ11FormMsg& box) {
            boxes_ << box.text();
            return TQ11FormMsg::kResultOk;
        });
        // An unset variable reads as an empty string and gives left to right; just "ar" turns the
        // layout round.
        const QString lang = qEnvironmentVariable("PRISMARA_SCREENSHOT_LANG");
        QApplication::setLayoutDirection(lang == u"ar" ? Qt::RightToLeft : Qt::LeftToRight);
    }
    void TearDown() override
    {
        // The connection is closed while the recording presenter is still installed, so a box
        // raised by closing would land in boxes_ and not on the screen.
        client::DM().CloseConnection();
        CurrentUser = TzSecUserInfo{};
        SetMessageBoxPresenterForTesting({});
        SetAppFolderForTesting(QString());
        // The layout direction belongs to the application, which outlives this fixture, so it is
        // put back for the tests that follow.
        QApplication::setLayoutDirection(Qt::LeftToRight);
    }

    // Needs a running server and the client's ini file already written. It leaves the signed-in
    // user in the global CurrentUser, whose User_id the tests hand to the form.
    void login()
    {
        ASSERT_TRUE(client::DM().ConnectToServer());
        TSecLogin box;
        box.XUserName()->setText(QStringLiteral("Admin"));
        box.XPassword()->setText(QStringLiteral("123"));
        // The login box is never shown or executed: click() runs the button's handler directly, so
        // CurrentUser can be checked on the next line.
        box.BtnOk()->click();
        ASSERT_EQ(CurrentUser.User_name, QStringLiteral("Admin"));
        ASSERT_TRUE(CurrentUser.TCreateEditTable);
    }

    // Column 0 holds the field name. Setting the item's text sends the grid's change signals just
    // as a typed edit does, so the name check runs here. The row must exist already, which is why
    // "Add Field" is clicked first.
    static void typeName(QTableWidget* grid, int row, const QString& name)
    {
        grid->item(row, 0)->setText(name);
    }
    // Column 1 holds a combo box as a cell widget, with the type code as the data of its entries.
    static void chooseType(QTableWidget* grid, int row, int code)
    {
        auto* combo = qobject_cast<QComboBox*>(grid->cellWidget(row, 1));
        ASSERT_NE(combo, nullptr);
        const int index = combo->findData(code);
        combo->setCurrentIndex(index);
        // Setting the index from code does not send activated(), which Qt keeps for a choice made
        // by the user, so it is sent by hand for handlers that listen to it.
        emit combo->activated(index);
    }

    // The next table picker chooses the named table, as the operator would:
    // typed into its filter, then OK.
    static void pickTable(const QString& name)
    {
        // The timer cannot fire until an event loop runs, and that is the picker's own modal loop,
        // started by the click that follows this call. The name is captured by copy because the
        // lambda outlives this function.
        QTimer::singleShot(0, [name] {
            auto* picker = qobject_cast<TTableSearch*>(QApplication::activeModalWidget());
            if (!picker) {
                ADD_FAILURE() << "the table picker did not open";
                return;
            }
            picker->TxtTable()->setText(name);
            picker->RefreshList();
            // The filter has to leave exactly the named table; a second match such as a longer
            // name containing it fails the test here.
            EXPECT_EQ(picker->ShownNames(), QStringList{name});
            picker->BtnOk()->click();
            // If OK did not close the picker, rejecting it ends the modal loop, so the test goes
            // on to fail in its checks and does not hang.
            if (picker->isVisible())
                picker->reject();
        });
    }

    // The next file dialog picks the file, as the operator would.
    static void answerFileDialog(const QString& path)
    {
        // Works as in pickTable: queued now, run inside the dialog's modal loop, with the path
        // held by copy.
        QTimer::singleShot(0, [path] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog) {
                ADD_FAILURE() << "the file dialog did not open";
                return;
            }
            // The folder is set first, since the file is then selected by its bare name within
            // that folder.
            dialog->setDirectory(QFileInfo(path).absolutePath());
            dialog->selectFile(QFileInfo(path).fileName());
            // accept() is protected in QFileDialog but public in QDialog, so it is called through
            // the base; being virtual, it still runs the file dialog's version.
            static_cast<QDialog*>(dialog)->accept();
        });
    }
    static void clickItem(QListWidget* list, int row)
    {
        // visualItemRect() answers in the coordinates of the viewport, so the click goes to the
        // viewport and not to the list. The row must be scrolled into view for its centre to be
        // hit.
        const QRect where = list->visualItemRect(list->item(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, where.center());
    }

    // Does nothing unless the screenshot folder is set, so an ordinary run writes no pictures.
    void shoot(QWidget* window, const char* page)
    {
        const QString folder = qEnvironmentVariable("PRISMARA_SCREENSHOT_DIR");
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        // Pending layout and paint events are handled first, so the picture shows the window's
        // present state.
        QApplication::processEvents();
        // The language part of the name comes from the layout direction, so it is "ar" or "en" and
        // nothing else. The page "designer" laid out right to left is saved as
        // tables-designer-ar.png.
        const QString lang = QApplication::layoutDirection() == Qt::RightToLeft ? QStringLiteral("ar") : QStringLiteral("en");
        window->grab().save(QStringLiteral("%1/tables-%2-%3.png").arg(folder, QLatin1String(page), lang));
    }

    // Application folder and home of the source files the tests write. It is deleted with the
    // fixture, after TearDown has run.
    QTemporaryDir dir_;
    // Texts of the boxes in the order they came, so last() is the newest. The list grows through a
    // whole test; a test that counts boxes clears it or notes its size first.
    QStringList boxes_;
};

// An .xlsx of one sheet "Big": a heading row and rows of four numbers.
void WriteLargeWorkbook(const QString& file, int rows)
{
    // The headings are inline strings, so the workbook needs no shared text part.
    QByteArray sheet = "<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                       "<sheetData><row><c t=\"inlineStr\"><is><t>No</t></is></c><c t=\"inlineStr\"><is><t>Card</t></is></c>"
                       "<c t=\"inlineStr\"><is><t>Shift</t></is></c><c t=\"inlineStr\"><is><t>Desk</t></is></c></row>";
    // Row r = 5 holds 5, 100005, 2 and 5. With the heading the sheet has rows + 1 rows.
    for (int r = 0; r < rows; ++r)
        sheet += QStringLiteral("<row><c><v>%1</v></c><c><v>%2</v></c><c><v>%3</v></c><c><v>%4</v></c></row>")
                     .arg(r).arg(100000 + r).arg(r % 3).arg(r % 40).toLatin1();
    sheet += "</sheetData></worksheet>";
    // The parts form a chain: the workbook names the sheet "Big" with rId1, and the relationships
    // file leads rId1 to worksheets/sheet1.xml, a path relative to xl/.
    const QList<QPair<const char*, QByteArray>> parts = {
        {"xl/workbook.xml",
         "<?xml version=\"1.0\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
         "<sheet name=\"Big\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
        {"xl/worksheets/sheet1.xml", sheet},
    };
    int error = 0;
    // An existing file of that name is emptied first, so no old entries survive in the archive.
    zip_t* z = zip_open(QFile::encodeName(file).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(z, nullptr);
    for (const auto& [name, bytes] : parts) {
        // The last argument 0 tells libzip not to free the buffer: the bytes stay owned by parts.
        zip_source_t* source = zip_source_buffer(z, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        ASSERT_GE(zip_file_add(z, name, source, ZIP_FL_OVERWRITE), 0);
    }
    ASSERT_EQ(zip_close(z), 0);   // the buffers are read here, while parts lives
}

// The stored schema and the table's columns, read from the server's file.
struct TableOnDisk {
    // The stored bytes as they are, undecoded, so two reads can be compared for exact equality.
    QByteArray schema;
    QStringList columns;
};
// Goes past the server and opens its database file on a connection of its own. A file that does
// not open or an unknown table leaves the members empty, so a caller has to check for that before
// comparing.
TableOnDisk ReadTable(const QString& dbFile, const QString& table)
{
    TableOnDisk out;
    const QString name = QStringLiteral("tables-window-read");
    {
        // The inner block destroys the query and the database handle before removeDatabase(),
        // which Qt requires: a connection still in use when removed is reported and its queries
        // stop working.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(dbFile);
        if (db.open()) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("SELECT TableSchema FROM Table_List WHERE Table_Name = ?"));
            q.addBindValue(table);
            if (q.exec() && q.next())
                out.schema = q.value(0).toByteArray();
            if (q.exec(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table)))
                while (q.next())
                    out.columns << QStringLiteral("%1 %2 %3").arg(q.value(1).toString(), q.value(2).toString(),
                                                                  q.value(3).toString());
        }
    }
    QSqlDatabase::removeDatabase(name);
    return out;
}

// Opening a table in the designer shows its stored field list (types, sizes,
// order), and "Update table" with nothing changed leaves the stored schema
// and the table's columns as they were.
TEST_F(TablesWindow, UpdateWithoutAChangeChangesNothing)
{
    // Declared before the form, so it is destroyed after it and the server is still running while
    // the form closes.
    ServerProcess server;
    ASSERT_TRUE(server.started()) << server.output().toStdString();
    server.writeClientIni();
    login();

    TMigrateDb form(MethodAdminClient(), CurrentUser.User_id, false);
    form.show();
    form.rbNewTable()->click();
    form.xTableName()->setText(QStringLiteral("Holders"));
    struct Field {
        const char* name;
        int type;
        int size;
    };
    // Size 0 means that no size is typed and none is compared later. The two text fields have
    // different sizes, 80 and 12, so sizes swapped or reset to a default would show.
    const Field fields[] = {{"Name", kText, 80}, {"Born", kDate, 0}, {"Photo", kImage, 0},
                            {"Age", kNumber, 0}, {"Code", kText, 12}, {"Big", kBigNumber, 0}};
    // "Add Field" appends a row, so the new field sits at row i when its name, type and size are
    // filled in.
    for (int i = 0; i < 6; ++i) {
        form.button(QStringLiteral("Add Field"))->click();
        typeName(form.G(), i, QString::fromLatin1(fields[i].name));
        chooseType(form.G(), i, fields[i].type);
        if (fields[i].size > 0)
            form.G()->item(i, 3)->setText(QString::number(fields[i].size));
    }
    form.button(QStringLiteral("Create Table"))->click();
    // Creating and updating end with this same message, so it is the sign of success in both
    // places.
    ASSERT_EQ(boxes_.last(), DesignerText(11));
    // The state right after creation is the yardstick for both rounds below, and the two checks
    // that follow keep empty reads from matching each other.
    const TableOnDisk created = ReadTable(server.databaseFile(), QStringLiteral("Holders"));
    ASSERT_FALSE(created.schema.isEmpty());
    ASSERT_FALSE(created.columns.isEmpty());

    // The second round opens what the first update wrote, so a change that creeps in by saving and
    // loading again is caught too.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        form.xTableName()->clear();
        pickTable(QStringLiteral("Holders"));
        form.button(QStringLiteral("Select Table"))->click();
        ASSERT_EQ(form.designer().fields().size(), 6);
        for (int i = 0; i < 6; ++i) {
            const DesignField& f = form.designer().fields().at(i);
            EXPECT_EQ(f.name, QString::fromLatin1(fields[i].name));
            EXPECT_EQ(f.dataType, fields[i].type) << f.name.toStdString();
            if (fields[i].size > 0)
                EXPECT_EQ(f.size, fields[i].size) << f.name.toStdString();
        }
        form.button(QStringLiteral("Update table"))->click();
        ASSERT_EQ(boxes_.last(), DesignerText(11));
        const TableOnDisk after = ReadTable(server.databaseFile(), QStringLiteral("Holders"));
        // Joined into one text, so a failure prints the complete column lists side by side.
        EXPECT_EQ(after.columns.join(u'\n').toStdString(), created.columns.join(u'\n').toStdString());
        EXPECT_EQ(after.schema, created.schema);
    }
}

// Follows one operator through both pages: Staff is designed, created, reopened and changed, then
// People is brought in from a file as Members. The stages share one form, so each starts from the
// state the stage before left behind.
TEST_F(TablesWindow, DesignsAStaffTableAndMigratesPeople)
{
    ServerProcess server;
    ASSERT_TRUE(server.started()) << server.output().toStdString();
    server.writeClientIni();
    login();

    TMigrateDb form(MethodAdminClient(), CurrentUser.User_id, false);
    form.show();
    QApplication::processEvents();
    EXPECT_TRUE(form.rbMigrateData()->isChecked());

    // A new table: a text, a date, a list and a picture field.
    form.rbNewTable()->click();
    form.xTableName()->setText(QStringLiteral("Staff"));
    struct Field {
        const char* name;
        int type;
    };
    const Field fields[] = {{"Name", kText}, {"Joined", kDate}, {"Colour", kList}, {"Photo", kImage}};
    for (int i = 0; i < 4; ++i) {
        form.button(QStringLiteral("Add Field"))->click();
        typeName(form.G(), i, QString::fromLatin1(fields[i].name));
        chooseType(form.G(), i, fields[i].type);
    }
    // A name outside the rule is refused at once and not kept.
    form.button(QStringLiteral("Add Field"))->click();
    // Row 4 is the fifth row. The change signal of this edit raises the refusal, so the box is
    // there as soon as the call returns.
    typeName(form.G(), 4, QStringLiteral("Bad;Name"));
    ASSERT_FALSE(boxes_.isEmpty());
    EXPECT_TRUE(boxes_.last().contains(u"Bad;Name")) << boxes_.last().toStdString();
    // "Delete Field" works on the current row, so the refused row is made current before the
    // click; four good fields remain.
    form.G()->setCurrentCell(4, 0);
    form.button(QStringLiteral("Delete Field"))->click();
    ASSERT_EQ(form.G()->rowCount(), 4);
    // Any letter in "Allow Duplicate" flips the mark.
    form.G()->setCurrentCell(0, 2);
    // The mark starts at 1, the first key takes it to 0 and the second back to 1, so the table is
    // created with the mark unchanged.
    QTest::keyClick(form.G(), Qt::Key_X);
    EXPECT_EQ(form.designer().fields().at(0).duplicate, 0);
    QTest::keyClick(form.G(), Qt::Key_X);
    EXPECT_EQ(form.designer().fields().at(0).duplicate, 1);
    shoot(&form, "designer");

    form.button(QStringLiteral("Create Table"))->click();
    ASSERT_EQ(boxes_.last(), DesignerText(11));
    // Creation leaves two traces on the server: a row in Table_List and a log entry. The two
    // spaces in the remark belong to the stored text and have to match.
    EXPECT_EQ(MethodAdminClient().DCount(QStringLiteral("Table_List"), QStringLiteral("Table_Name='Staff'")), 1);
    EXPECT_EQ(MethodAdminClient().DCount(QStringLiteral("secLog"), QStringLiteral("OP_Remarks='New  Table Created :Staff'")), 1);
    EXPECT_TRUE(form.button(QStringLiteral("Update table"))->isEnabled());
    // AutoNo and Exp_date were not designed here; the condition names them as columns of the new
    // table, which has no rows yet.
    EXPECT_EQ(MethodAdminClient().DCount(QStringLiteral("Staff"), QStringLiteral("AutoNo Is Null And Exp_date Is Null")), 0);

    // Change it: rename, drop, add. The table comes from the table picker.
    form.xTableName()->clear();
    pickTable(QStringLiteral("Staff"));
    form.button(QStringLiteral("Select Table"))->click();
    EXPECT_EQ(form.xTableName()->text(), QStringLiteral("Staff"));
    ASSERT_EQ(form.G()->rowCount(), 4);
    // The rows are Name, Joined, Colour, Photo. Row 0 is renamed and row 2, Colour, is deleted, so
    // Photo moves up to row 2 and the added fields land in rows 3 and 4.
    typeName(form.G(), 0, QStringLiteral("FullName"));
    form.G()->setCurrentCell(2, 0);
    form.button(QStringLiteral("Delete Field"))->click();
    form.button(QStringLiteral("Add Field"))->click();
    typeName(form.G(), 3, QStringLiteral("Mail"));
    chooseType(form.G(), 3, kText);
    // A row whose type was never chosen is stored as text.
    form.button(QStringLiteral("Add Field"))->click();
    typeName(form.G(), 4, QStringLiteral("Notes"));
    form.button(QStringLiteral("Update table"))->click();
    ASSERT_EQ(boxes_.last(), DesignerText(11));
    // The table is loaded afresh, so the names checked below come from what was stored and not
    // from the edits still in the grid.
    pickTable(QStringLiteral("Staff"));
    form.button(QStringLiteral("Select Table"))->click();
    QStringList names;
    // Names are compared in lower case, so the check does not depend on the letter case in which
    // they come back.
    for (int r = 0; r < form.G()->rowCount(); ++r)
        names << form.G()->item(r, 0)->text().toLower();
    EXPECT_EQ(names, (QStringList{"fullname", "joined", "photo", "mail", "notes"}));
    EXPECT_EQ(form.designer().fields().at(4).dataType, kText);

    // A migration from an SQLite file; a second ticked table is refused.
    const QString file = dir_.filePath(QStringLiteral("people.sqlite"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("people"));
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        // People gets three rows, the middle one all NULL, and a column name with a hyphen. These
        // feed the checks below on the row count, the numbering and the mapped name.
        for (const char* s : {"CREATE TABLE People (Name TEXT, Age INTEGER, \"Phone-No\" TEXT)",
                              "INSERT INTO People VALUES ('Ali', 34, '555-1')", "INSERT INTO People VALUES (NULL, NULL, NULL)",
                              "INSERT INTO People VALUES ('Sara', 29, '555-2')", "CREATE TABLE Other (X INTEGER)"})
            ASSERT_TRUE(q.exec(QLatin1String(s)));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("people"));
    form.rbMigrateData()->click();
    TMigrationPage* page = form.migrationPage();
    ASSERT_TRUE(page->ConnectSource({DatabaseSourceParams::SqliteFile, file}));
    ASSERT_EQ(page->cbTabName2()->count(), 2);

    // A workbook that does not open keeps the database open and listed:
    // clicking a table then shows its columns.
    const QString notAWorkbook = dir_.filePath(QStringLiteral("people.txt"));
    {
        // The block closes the file, which flushes the text to disk before the import tries to
        // read it.
        QFile text(notAWorkbook);
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("Name,Age\n");
    }
    answerFileDialog(notAWorkbook);
    // Cleared so that the count below shows exactly one box for the failed workbook.
    boxes_.clear();
    form.findChild<Tx11BitBtn*>(QStringLiteral("btnExcel"))->click();
    ASSERT_EQ(boxes_.size(), 1);
    EXPECT_TRUE(boxes_.first().startsWith(QStringLiteral("Error Msg :"))) << boxes_.first().toStdString();
    ASSERT_EQ(page->cbTabName2()->count(), 2);
    // Other is at row 0 and People at row 1, although People was created first.
    clickItem(page->cbTabName2(), 1);
    ASSERT_EQ(page->cbFieldName2()->count(), 3);
    EXPECT_EQ(page->cbFieldName2()->item(0)->text(), QStringLiteral("Name"));
    EXPECT_EQ(page->preview()->rowCount(), 3);
    QListWidgetItem* other = page->cbTabName2()->item(0);
    QListWidgetItem* people = page->cbTabName2()->item(1);
    ASSERT_EQ(people->text(), QStringLiteral("People"));
    // The first tick stands; the second, on another table, is taken back by the page and answered
    // with a message.
    people->setCheckState(Qt::Checked);
    other->setCheckState(Qt::Checked);
    EXPECT_EQ(other->checkState(), Qt::Unchecked);
    EXPECT_EQ(boxes_.last(), MigrationText(20));
    // Ticks the columns of People, which gives one mapping row for each of its three columns.
    page->checkAll()->click();
    ASSERT_EQ(page->mapping()->rowCount(), 3);
    // Column 1 of the mapping is the target name. The hyphen of Phone-No becomes an underscore,
    // and the next step replaces that proposal with Mobile.
    EXPECT_EQ(page->mapping()->item(2, 1)->text(), QStringLiteral("Phone_No"));
    page->mapping()->item(2, 1)->setText(QStringLiteral("Mobile"));
    EXPECT_EQ(page->preview()->rowCount(), 3);
    form.xTableName()->setText(QStringLiteral("Members"));
    shoot(&form, "migration");
    form.findChild<Tx11BitBtn*>(QStringLiteral("btnGenSelectedField"))->click();
    // Searched in the whole list and not just at the end, so the check holds even if another box
    // comes after it.
    ASSERT_TRUE(boxes_.contains(MigrationText(11)));
    // Three source rows give two records: the all-NULL row is left out.
    EXPECT_EQ(MethodAdminClient().DCount(QStringLiteral("Members"), QString()), 2);
    EXPECT_EQ(MethodAdminClient().DLookup(QStringLiteral("Members"), QStringLiteral("Mobile"), QStringLiteral("Name='Sara'")),
              QStringLiteral("555-2"));
    // Sara is the third source row but gets number 2, so the row left out uses up no number.
    EXPECT_EQ(MethodAdminClient().DLookup(QStringLiteral("Members"), QStringLiteral("AutoNo"), QStringLiteral("Name='Sara'")),
              QStringLiteral("2"));
    // The new table is now open in the designer.
    EXPECT_TRUE(form.rbNewTable()->isChecked());
    EXPECT_TRUE(form.designer().editMode());
    // Name, Age and Mobile are shown; the AutoNo column read above is not listed as a field.
    EXPECT_EQ(form.G()->rowCount(), 3);
}

// A large workbook is read while the window stays live: a progress box
// with Cancel stands over it; cancelling leaves the page as it was.
TEST_F(TablesWindow, ALargeWorkbookOpensWithProgressAndCanBeCancelled)
{
    ServerProcess server;
    ASSERT_TRUE(server.started()) << server.output().toStdString();
    server.writeClientIni();
    login();
    const QString file = dir_.filePath(QStringLiteral("big.xlsx"));
    // The sheet is this large so that reading it lasts well beyond the 20 ms of the timer below,
    // giving the progress box time to appear and be caught.
    WriteLargeWorkbook(file, 60000);

    TMigrateDb form(MethodAdminClient(), CurrentUser.User_id, false);
    form.resize(1000, 640);
    form.show();
    form.rbMigrateData()->click();
    TMigrationPage* page = form.migrationPage();
    bool sawProgress = false;
    QTimer watch;
    // ConnectExcel() does not return until the read ends, so this can fire in the meantime just
    // because events are handled during the read. The lambda uses locals by reference, and the
    // timer is stopped before they go.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* box = form.findChild<QProgressDialog*>(QStringLiteral("WorkbookReading"));
        if (!box || !box->isVisible() || sawProgress)
            return;
        // Set before processEvents() below, which can let the timer fire again; the second call
        // then returns at once and Cancel is clicked a single time.
        sawProgress = true;
        const QString folder = qEnvironmentVariable("PRISMARA_SCREENSHOT_DIR");
        if (!folder.isEmpty() && QGuiApplication::primaryScreen()) {
            QApplication::processEvents();
            const QString lang = QApplication::layoutDirection() == Qt::RightToLeft ? QStringLiteral("ar") : QStringLiteral("en");
            QDir().mkpath(folder);
            // The whole screen is taken, not the form, so that the separate progress window
            // standing over it is in the picture.
            QGuiApplication::primaryScreen()->grabWindow(0).save(
                QStringLiteral("%1/tables-reading-%2.png").arg(folder, lang));
        }
        // The first push button found in the box is taken as its Cancel button.
        QPushButton* cancel = box->findChild<QPushButton*>();
        ASSERT_NE(cancel, nullptr);
        cancel->click();
    });
    watch.start(20);
    const qsizetype boxesBefore = boxes_.size();
    EXPECT_FALSE(page->ConnectExcel(file));
    watch.stop();
    EXPECT_TRUE(sawProgress);
    EXPECT_EQ(boxes_.size(), boxesBefore);   // a cancel is no error
    // No sheet is listed after the cancel, the same as before the read began.
    EXPECT_EQ(page->cbTabName2()->count(), 0);

    // Left alone, the same read ends with the sheet listed.
    ASSERT_TRUE(page->ConnectExcel(file));
    ASSERT_EQ(page->cbTabName2()->count(), 1);
    EXPECT_EQ(page->cbTabName2()->item(0)->text(), QStringLiteral("Big"));
}

} // namespace
} // namespace prismara
