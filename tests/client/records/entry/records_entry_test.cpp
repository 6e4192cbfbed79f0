// The data-entry form against the real server program, driven as an operator
// would: a card-holder table is designed, records are added, edited,
// searched, updated in bulk and deleted; the record log shows the server's
// audit rows; a user without the edit right cannot save an edit.
#include "client/carddesign/ComponentFitting.h"
#include "client/records/entry/CustomizeColumns.h"
#include "client/records/entry/GeneralTableForm.h"
#include "client/records/entry/RecordCriteria.h"
#include "client/records/entry/RecordStore.h"
#include "client/records/recordlog/RecordLogReport.h"
#include "client/records/recordlog/UserLogHistory.h"
#include "client/session/DataModule.h"
#include "framework/controls/Tx11Buttons.h"
#include "framework/controls/Tx11CheckBoxes.h"
#include "framework/controls/db/Tx11DbControls.h"
#include "framework/core/AppPaths.h"
#include "framework/core/IniSettings.h"
#include "framework/core/IntDates.h"
#include "framework/core/UserInfo.h"
#include "framework/grid/TsDBGridMod.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataPacketXml.h"
#include "platform/report/ReportFile.h"
#include "tests/client/app/SecurityTestSupport.h"
#include "tests/client/session/DesignedFields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSqlError>
#include <QDir>
#include <QRegularExpression>
#include <QProcess>
#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

namespace prismara::testing {
namespace {

using dataset::FieldDef;
using dataset::FieldType;

// Drives the data-entry form, its record store, the column chooser and the record log against the
// real server program. The fixture logs in, designs the Staff table and fills its colour list; the
// tests then act through the form or the store and compare the result with direct reads of the
// server's SQLite file. Those direct reads and writes go past the server, which lets a test
// prepare rows or change a right behind the client's back. Message boxes are gathered as texts and
// have to be taken after each step. The shown columns, the moved layout and the layout direction
// are kept outside the form, so the order of opening and closing windows matters in the tests that
// use them.
void SqliteExec(const QString& file, const QStringList& statements)
{
    const QString name = QStringLiteral("records-test-exec");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        // Statements are passed one by one because Qt's SQLite driver runs a single statement per
        // call.
        for (const QString& s : statements) {
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec(s)) << s.toStdString() << ": " << q.lastError().text().toStdString();
        }
    }
    // Done after the inner block has ended: Qt requires the database handle and its queries to be
    // gone before a connection is removed. The fixed name can then be used again by the next call.
    QSqlDatabase::removeDatabase(name);
}

// Fixture for the tests against the server program. It leaves an administrator logged in, an empty
// Staff table and three colours in list 5.
class RecordsEntry : public RealServerTest {
protected:
    // The login comes first, as it supplies the user id that the table is created under. The
    // colours are written directly to the database file and must be there before a form is opened,
    // since the form offers them in its Colour list.
    void SetUp() override
    {
        RealServerTest::SetUp();
        ASSERT_TRUE(loginAs(QStringLiteral("Admin"), QStringLiteral("123")));
        ASSERT_TRUE(MethodAdminClient().CreateTableSchema(
            QStringLiteral("Staff"), FieldList(StaffFields()),
            nullptr, CurrentUser.User_id))
            << MethodAdminClient().ErrorMessage().toStdString();
        SqliteExec(dbFile(), {QStringLiteral("INSERT INTO ValueListsD (List_id, Row_ID, Row_data) VALUES (5, 1, 'Red')"),
                              QStringLiteral("INSERT INTO ValueListsD (List_id, Row_ID, Row_data) VALUES (5, 2, 'Green')"),
                              QStringLiteral("INSERT INTO ValueListsD (List_id, Row_ID, Row_data) VALUES (5, 3, 'Blue')")});
        tableId_ = QueryInt(dbFile(), QStringLiteral("SELECT Table_id FROM Table_List WHERE Table_Name = 'Staff'"));
        // Stops here when the table was not registered, as each test opens a form or a store with
        // this id.
        ASSERT_GT(tableId_, 0);
    }

    // Returns a form without a parent that the caller has to own; the tests put it in a unique_ptr
    // straight away.
    TGeneralTableForm* openForm()
    {
        auto* form = TGeneralTableForm::CreateForTable(tableId_, QStringLiteral("Staff"), QString(), QString());
        form->resize(1200, 800);
        form->show();
        form->LoadTableData();
        return form;
    }

    // Types into a field's editor as the operator does.
    static void type(TGeneralTableForm& form, const char* field, const QString& text)
    {
        auto* edit = qobject_cast<Tx11dbEdit*>(form.EditorOf(QString::fromLatin1(field)));
        ASSERT_NE(edit, nullptr) << field;
        // With the old text selected, the first key replaces it; without this, typing 42 over 41
        // would add to the old value.
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

    // Adds and saves one record. Only Name and Age go through their editors; the colour and the
    // birth day, as midnight of that day, are set in the dataset. A refused save shows in
    // takeBoxes(), not here.
    void addRecord(TGeneralTableForm& form, const QString& name, const QString& age, const QString& colour, QDate birth)
    {
        form.AddRecord();
        type(form, "Name", name);
        type(form, "Age", age);
        form.Store().data().setValue(QStringLiteral("Colour"), colour);
        form.Store().data().setValue(QStringLiteral("Birth"), QDateTime(birth, QTime(0, 0)));
        form.SaveRecord();
    }

    // Counts in the database file itself, so it sees what the server stored and not what the form
    // holds. The condition is raw SQL; '1=1' takes the whole table.
    int count(const QString& where)
    {
        return QueryInt(dbFile(), QStringLiteral("SELECT COUNT(*) FROM Staff WHERE ") + where);
    }

    // Staff's id in Table_List; it is also part of the key under which the shown columns are kept.
    int tableId_ = 0;
};

// A full working session on one table. The steps build on each other: the ages and colours entered
// first explain the counts of the searches, the bulk update and the deletion further down.
TEST_F(RecordsEntry, AnOperatorKeepsTheRecordsOfATable)
{
    std::unique_ptr<TGeneralTableForm> form(openForm());
    // Controls from the schema; the list offers its value-list items.
    ASSERT_NE(form->EditorOf(QStringLiteral("Name")), nullptr);
    ASSERT_NE(form->OtherDateOf(QStringLiteral("Birth")), nullptr);
    auto* colour = qobject_cast<QComboBox*>(form->EditorOf(QStringLiteral("Colour")));
    ASSERT_NE(colour, nullptr);
    // The three colours that SetUp put in the list.
    EXPECT_EQ(colour->count(), 3);
    EXPECT_EQ(form->Store().data().recordCount(), 0);

    const QDate birth(2024, 1, 1);
    addRecord(*form, QStringLiteral("O'Brien"), QStringLiteral("41"), QStringLiteral("Green"), birth);
    addRecord(*form, QStringLiteral("Omar"), QStringLiteral("25"), QStringLiteral("Red"), birth.addDays(10));
    // The rows are now O'Brien 41 Green, Omar 25 Red and Lina 33 Blue, born on 1, 11 and 21
    // January 2024.
    addRecord(*form, QStringLiteral("Lina"), QStringLiteral("33"), QStringLiteral("Blue"), birth.addDays(20));
    EXPECT_EQ(takeBoxes(), QStringList());
    EXPECT_EQ(count(QStringLiteral("1=1")), 3);
    EXPECT_EQ(count(QStringLiteral("Name = 'O''Brien' AND Age = 41 AND Colour = 'Green'")), 1);
    // Three different values show that each saved record got a number of its own.
    EXPECT_EQ(QueryInt(dbFile(), QStringLiteral("SELECT COUNT(DISTINCT AutoNo) FROM Staff")), 3);

    // The Hijri date of the Gregorian one is shown beside it.
    ASSERT_TRUE(form->Store().data().locate(QStringLiteral("Name"), {QStringLiteral("O'Brien")}));
    form->RefreshOtherCalendarDates();
    int y = 0, m = 0, d = 0;
    DecodeYMD(SwapCalendarYMD(DateToYMD(birth)), y, m, d);
    EXPECT_EQ(form->OtherDateOf(QStringLiteral("Birth"))->text(),
              QStringLiteral("%1-%2-%3").arg(d, 2, 10, QLatin1Char('0')).arg(m, 2, 10, QLatin1Char('0')).arg(y));
    // The expected label above is built with the same conversion routines as the program uses, so
    // this fixed year guards against an error common to both: 1 January 2024 falls in 1445.
    EXPECT_EQ(y, 1445);

    // Edit one.
    const int editedAutoNo = form->Store().data().value(QStringLiteral("AutoNo")).toInt();
    type(*form, "Age", QStringLiteral("42"));
    form->SaveRecord();
    EXPECT_EQ(takeBoxes(), QStringList());
    EXPECT_EQ(count(QStringLiteral("Name = 'O''Brien' AND Age = 42")), 1);

    // A repeated unique value is refused by the database's index.
    addRecord(*form, QStringLiteral("Omar"), QStringLiteral("60"), QStringLiteral("Red"), birth);
    // Exactly one box with this text; the count below shows that the second Omar was not stored.
    EXPECT_EQ(takeBoxes(), QStringList{QStringLiteral("Main Key value is repeated")});
    EXPECT_EQ(count(QStringLiteral("1=1")), 3);

    // Search by a text with a quote and Like, then by a number.
    form->ShowSearchPanel();
    form->SearchField()->setCurrentText(QStringLiteral("Name"));
    form->SearchOperator()->setCurrentText(QStringLiteral("Like"));
    // The quote has to survive being put into the condition, and the star matches any ending, so
    // only O'Brien is found.
    form->SearchValue()->setText(QStringLiteral("O'B*"));
    form->RunSearch();
    EXPECT_EQ(takeBoxes(), QStringList());
    EXPECT_EQ(form->Store().data().recordCount(), 1);
    EXPECT_EQ(form->RecordCountLabel()->text(), QStringLiteral("Found(1)"));

    form->ShowSearchPanel();
    form->SearchField()->setCurrentText(QStringLiteral("Age"));
    form->SearchOperator()->setCurrentText(QStringLiteral(">"));
    form->SearchValue()->setText(QStringLiteral("30"));
    form->AddToCriteria();
    // The field name is quoted and the number is not, because Age is a number field.
    EXPECT_EQ(form->Criteria(), QStringLiteral("(\"Age\" > 30)"));
    form->RunSearch();
    // Ages 42 and 33 exceed 30; Omar's 25 does not.
    EXPECT_EQ(form->Store().data().recordCount(), 2);

    // A letter for a number is refused with the form's text, nothing searched.
    form->ShowSearchPanel();
    form->SearchField()->setCurrentText(QStringLiteral("Age"));
    form->SearchOperator()->setCurrentText(QStringLiteral("="));
    form->SearchValue()->setText(QStringLiteral("abc"));
    form->RunSearch();
    const QStringList boxes = takeBoxes();
    ASSERT_EQ(boxes.size(), 1);
    // Only the beginning is compared, spelled as the form shows it.
    EXPECT_TRUE(boxes.first().startsWith(QStringLiteral("Please serlect correct operator")));

    // Reset runs the last search again; a search without criteria lists all.
    form->ResetRecords();
    // Still the search for ages over 30: the refused 'abc' did not take its place.
    EXPECT_EQ(form->Store().data().recordCount(), 2);
    form->ShowSearchPanel();
    form->RunSearch();
    EXPECT_EQ(form->Store().data().recordCount(), 3);

    // Bulk update of Colour over two selected rows.
    form->RecordGrid()->selectionModel()->clearSelection();
    form->RecordGrid()->selectRow(0);
    // The second row is added with a plain Select flag, as another selectRow() could replace the
    // first one.
    form->RecordGrid()->selectionModel()->select(form->RecordGrid()->model()->index(1, 0),
                                                QItemSelectionModel::Select | QItemSelectionModel::Rows);
    ASSERT_EQ(form->SelectedAutoNos().size(), 2);
    form->ShowBulkPanel();
    form->BulkField()->setCurrentText(QStringLiteral("Colour"));
    form->BulkValue()->setText(QStringLiteral("Blue"));
    form->UpdateSelectedRows();
    EXPECT_EQ(takeBoxes(), QStringList());
    // The two selected rows turn blue and Lina already was, which makes 3. Had Lina been among the
    // selected rows, the count would be 2.
    EXPECT_EQ(count(QStringLiteral("Colour = 'Blue'")), 3);

    // Delete one (after the operator says yes).
    ASSERT_TRUE(form->Store().data().locate(QStringLiteral("Name"), {QStringLiteral("Lina")}));
    // The question to the operator is the only box expected. Afterwards the label shows the plain
    // total, #(2), and not the Found(...) form used after a search.
    form->DeleteRecord();
    const QStringList asked = takeBoxes();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked.first().startsWith(QStringLiteral("Record will be deleted")));
    EXPECT_EQ(count(QStringLiteral("1=1")), 2);
    EXPECT_EQ(form->RecordCountLabel()->text(), QStringLiteral("#(2)"));

    // The record log of the edited record: its add and its edit.
    dataset::ClientDataSet log;
    // Loads the log directly into a dataset; the log window is compared with this further down.
    LoadRecordLog(log, editedAutoNo, tableId_, 0, 0);
    QStringList operations;
    for (log.first(); !log.eof(); log.next())
        operations << log.value(QStringLiteral("Operation")).toString();
    EXPECT_TRUE(operations.contains(QStringLiteral(" Add_Data"))) << operations.join(u',').toStdString();
    EXPECT_TRUE(operations.contains(QStringLiteral(" Edit_Data"))) << operations.join(u',').toStdString();
    // Lina's deletion was logged for another record number, so it must not show up among O'Brien's
    // operations.
    for (const QString& op : operations)
        EXPECT_NE(op, QStringLiteral(" Delete_Data"));

    // The log window lists the same rows and prints them.
    const QString reports = AppFolder() + QStringLiteral("Reports/");
    QDir().mkpath(reports);
    // Puts the non-Arabic report file into the program's Reports folder before the window is asked
    // to print.
    ASSERT_TRUE(report::saveReportFile(BuildRecordLogReport(false), reports + RecordLogReportName(false)));
    TUserLogHistory history(editedAutoNo, tableId_, QStringLiteral("Staff"));
    EXPECT_EQ(history.Rows().recordCount(), log.recordCount());
    const QString pdf = dir_.path() + QStringLiteral("/log.pdf");
    // Printing returns the path it wrote; the size check below rules out an empty file.
    EXPECT_EQ(history.PrintToPdf(pdf), pdf);
    EXPECT_GT(QFile(pdf).size(), 500);
    // Days and times print as the grid shows them, not as stored numbers.
    QProcess text;
    // The text is read back with the pdftotext tool, which must be installed: "-layout" keeps the
    // columns apart and the last "-" sends the text to standard output.
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    const QDate today = QDate::currentDate();
    EXPECT_TRUE(printed.contains(today.toString(QStringLiteral("yyyy-MM-dd")))) << printed.toStdString();
    // The same day without separators would mean that the stored number had been printed.
    EXPECT_FALSE(printed.contains(today.toString(QStringLiteral("yyyyMMdd")))) << printed.toStdString();
    // Times are printed as four two-digit groups with colons between them.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("\\b\\d\\d:\\d\\d:\\d\\d:\\d\\d\\b")).match(printed).hasMatch())
        << printed.toStdString();
    // Everything in the log was written today, so a range starting tomorrow has to be empty.
    history.setFromDate(DateToYMD(QDate::currentDate().addDays(1)));
    history.Search();
    EXPECT_EQ(history.Rows().recordCount(), 0);
}

// An edit is tried twice without the right: once with the client aware of it, once with the
// client's flag set again so that the request gets as far as the server. The update of Op_Table
// clears a single bit with & ~32 and leaves the user's other rights alone.
TEST_F(RecordsEntry, WithoutTheEditRightAnEditIsNotSaved)
{
    std::unique_ptr<TGeneralTableForm> form(openForm());
    addRecord(*form, QStringLiteral("Sara"), QStringLiteral("30"), QStringLiteral("Red"), QDate(2020, 5, 5));
    ASSERT_EQ(count(QStringLiteral("Name = 'Sara'")), 1);
    takeBoxes();

    // The server takes the right away; the client knows it too.
    SqliteExec(dbFile(), {QStringLiteral("UPDATE secUsers SET Op_Table = Op_Table & ~32 WHERE User_name = 'Admin'")});
    // The client keeps its own copy of the rights, which a change made directly in the database
    // file does not touch.
    CurrentUser.Edit_Data = false;
    type(*form, "Age", QStringLiteral("31"));
    form->SaveRecord();
    EXPECT_EQ(takeBoxes(), QStringList{QStringLiteral("You don't have permision to act this task")});
    EXPECT_EQ(count(QStringLiteral("Name = 'Sara' AND Age = 30")), 1);

    // A client that claims the right is refused by the server.
    CurrentUser.Edit_Data = true;
    // Returns the dataset to edit mode after the first refusal, so that 32 can be typed and saved.
    form->Store().data().edit();
    type(*form, "Age", QStringLiteral("32"));
    form->SaveRecord();
    const QStringList boxes = takeBoxes();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes.first().contains(QStringLiteral("Access denied"))) << boxes.first().toStdString();
    // The age is still 30 in the file: neither 31 nor 32 got through.
    EXPECT_EQ(count(QStringLiteral("Name = 'Sara' AND Age = 30")), 1);
    // The client has dropped the refused change too, so nothing is waiting to be sent later.
    EXPECT_EQ(form->Store().data().changeCount(), 0);
}

// Both stores draw the same record number, the first one saves it, and the second has to get past
// the clash without the caller doing anything.
TEST_F(RecordsEntry, TwoClientsTakingOneNumberBothSave)
{
    RecordStore first(tableId_, QStringLiteral("Staff"), CurrentUser.User_id);
    RecordStore second(tableId_, QStringLiteral("Staff"), CurrentUser.User_id + 100);
    first.openEmpty();
    second.openEmpty();
    first.append();
    second.append();
    // A number is only suggested by append(), and no row exists yet that would move it on.
    EXPECT_EQ(first.data().value(QStringLiteral("AutoNo")), second.data().value(QStringLiteral("AutoNo")));
    first.data().setValue(QStringLiteral("Name"), QStringLiteral("One"));
    second.data().setValue(QStringLiteral("Name"), QStringLiteral("Two"));
    first.save();
    second.save();  // the number was taken: the next one is asked for
    // The first request was made by append() and the second by save() when the number turned out
    // to be in use.
    EXPECT_EQ(second.nextNumberRequests(), 2);
    EXPECT_EQ(QueryInt(dbFile(), QStringLiteral("SELECT COUNT(DISTINCT AutoNo) FROM Staff")), 2);
    EXPECT_EQ(count(QStringLiteral("1=1")), 2);
}

// Works on the store without a form, so the refusal arrives as an exception and not as a message
// box.
TEST_F(RecordsEntry, ARequiredBlankFieldStopsTheSaveNamingIt)
{
    RecordStore store(tableId_, QStringLiteral("Staff"), CurrentUser.User_id);
    QList<EntryField> fields = LoadEntryFields(QStringLiteral("Staff"), QString(), CurrentUser.User_id);
    // The table is designed without this demand, so the flag is set on the loaded description and
    // handed to the store before it opens.
    for (EntryField& f : fields)
        if (f.name == u"Name")
            f.required = true;
    store.setFields(fields);
    store.openEmpty();
    store.append();
    // Spaces alone count as no value.
    store.data().setValue(QStringLiteral("Name"), QStringLiteral("   "));
    try {
        store.save();
        FAIL() << "saved";
    } catch (const RecordError& e) {
        // The error carries the field name separately as well as in its text, so that a caller can
        // go to the right editor.
        EXPECT_EQ(e.text(), QStringLiteral("Field must have value  :Name"));
        EXPECT_EQ(e.field(), QStringLiteral("Name"));
    }
    // The check comes before anything is stored, so the table stays empty.
    EXPECT_EQ(count(QStringLiteral("1=1")), 0);
}

// Checks how a search value becomes part of a condition: text with quotes or SQL in it is only
// compared, and a number has to be a number. The ages 7, 17 and 70 and the three names are chosen
// so that each case gives a known count.
TEST_F(RecordsEntry, CriteriaAreLiteralsOfTheFieldsType)
{
    SqliteExec(dbFile(), {QStringLiteral("INSERT INTO Staff (AutoNo, Name, Age) VALUES (1, 'O''Brien', 7)"),
                          QStringLiteral("INSERT INTO Staff (AutoNo, Name, Age) VALUES (2, 'obi', 17)"),
                          QStringLiteral("INSERT INTO Staff (AutoNo, Name, Age) VALUES (3, 'x''); DROP TABLE Staff;--', 70)")});
    RecordStore store(tableId_, QStringLiteral("Staff"), CurrentUser.User_id);
    // Described by hand, because the condition depends only on the field's name and type here.
    const EntryField name{QStringLiteral("Name"), kTypeText};
    const EntryField age{QStringLiteral("Age"), kTypeNumber};
    struct Case {
        const EntryField* field;
        const char* op;
        const char* value;
        int rows;
    };
    // Like without a star finds the text anywhere and ignores case: OBI finds obi, and DROP TABLE
    // is found inside the third name. On a number it compares digits, so 7 finds 7, 17 and 70.
    // "$11" is read as hexadecimal, which is 17.
    const Case cases[] = {
        {&name, "Like", "O'B*", 1},     {&name, "Like", "OBI", 1},   {&name, "=", "O'Brien", 1},
        {&name, "Like", "DROP TABLE", 1}, {&age, ">", "10", 2},      {&age, "=", "$11", 1},
        {&age, "Like", "7", 3},          {&age, "<>", "7", 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(store.search(CriteriaClause(*c.field, QString::fromLatin1(c.op), QString::fromUtf8(c.value))), c.rows)
            << c.op << " " << c.value;
    // The whole value must be a number; a leading 1 is not enough, and no condition is produced.
    EXPECT_THROW(CriteriaClause(age, QStringLiteral("="), QStringLiteral("1 or 1=1")), std::invalid_argument);
    EXPECT_THROW(store.search(QStringLiteral("(\"Age\" = )")), RecordError);
    // After a failed search the store is empty and does not keep the two rows of the last
    // successful case.
    EXPECT_EQ(store.data().recordCount(), 0);
    // The table still exists with its three rows, so the SQL inside the stored name and the search
    // value was never run.
    EXPECT_EQ(count(QStringLiteral("1=1")), 3);
}

// Follows a choice of columns from the dialog to the stored setting and on to a newly opened form.
TEST_F(RecordsEntry, TheColumnChooserKeepsTheTablesOrder)
{
    // The first list gives the order and the second only says what is shown: Name_a was chosen
    // before AutoNo, yet AutoNo comes first in the result.
    EXPECT_EQ(ShownColumnsValue({QStringLiteral("AutoNo"), QStringLiteral("Name_a"), QStringLiteral("Name_e")},
                                {QStringLiteral("Name_a"), QStringLiteral("AutoNo")}),
              QStringLiteral("AutoNo|Name_a"));
    // Choosing nothing is stored as -1, which differs from an empty setting.
    EXPECT_EQ(ShownColumnsValue({QStringLiteral("AutoNo")}, {}), QStringLiteral("-1"));

    QStringList expected;
    {
        TCustomizeColumns chooser(tableId_, QStringLiteral("Staff"));
        ASSERT_EQ(chooser.Boxes().size(), 10);
        // Every name shows whole, in both directions.
        for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
            chooser.setLayoutDirection(direction);
            chooser.show();
            // Lets the layout take effect, so that the widths compared below are the final ones.
            QApplication::processEvents();
            for (auto* box : chooser.Boxes())
                EXPECT_GE(box->width(), box->sizeHint().width()) << box->text().toStdString();
        }
        chooser.hide();
        // With no choice stored yet, no box starts ticked.
        for (auto* box : chooser.Boxes())
            EXPECT_FALSE(box->isChecked());
        for (auto* box : chooser.Boxes())
            if (box->text() == u"Age" || box->text() == u"Name") {
                box->setChecked(true);
                expected << box->text();  // the table's order, not the clicks'
            }
        // Accepting the dialog is what writes the setting; it is read back after the dialog has
        // been destroyed.
        chooser.BtnOk()->click();
        EXPECT_EQ(chooser.result(), QDialog::Accepted);
    }
    EXPECT_EQ(ReadIniSetting(QStringLiteral("Shown Columns"), ShownColumnsKey(tableId_), QString()).toString(),
              expected.join(u'|'));
    // Both names were found among the boxes; otherwise the comparison above could succeed with a
    // shorter list.
    EXPECT_EQ(expected.size(), 2);
    // The form then builds only those fields, and its search offers only them.
    std::unique_ptr<TGeneralTableForm> form(openForm());
    // Colour was not ticked, so it has no editor, and the search list holds just the two chosen
    // fields.
    EXPECT_NE(form->EditorOf(QStringLiteral("Name")), nullptr);
    EXPECT_EQ(form->EditorOf(QStringLiteral("Colour")), nullptr);
    EXPECT_EQ(form->SearchField()->count(), 2);
}

// The report files shipped in resources/reports are the ones the program builds.
TEST(RecordLogReport, ShippedFilesMatchTheBuiltReports)
{
    // The Arabic and the other report have separate files, and both are checked.
    for (bool arabic : {true, false}) {
        const QString path = QStringLiteral(PRISMARA_REPORTS_SOURCE "/") + RecordLogReportName(arabic);
        // PRISMARA_WRITE_REPORTS=1 rewrites them after a change of the layout.
        if (qEnvironmentVariableIsSet("PRISMARA_WRITE_REPORTS"))
            ASSERT_TRUE(report::saveReportFile(BuildRecordLogReport(arabic), path));
        QFile file(QStringLiteral(PRISMARA_REPORTS_SOURCE "/") + RecordLogReportName(arabic));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        // Compared byte for byte, so a change to the report in code fails here until the files are
        // written again.
        EXPECT_EQ(file.readAll(), report::saveReport(BuildRecordLogReport(arabic)));
    }
}

} // namespace
} // namespace prismara::testing

namespace prismara::testing {
namespace {

// Pictures of the form for people to look at: scripts/screenshots-records.sh
// sets PRISMARA_SCREENSHOTS to a folder; without it the test only checks
// that a moved control keeps its place when the form opens again.
TEST_F(RecordsEntry, AMovedLayoutIsKeptAndTheSearchShows)
{
    const QString shots = qEnvironmentVariable("PRISMARA_SCREENSHOTS");
    for (const bool arabic : {false, true}) {
        // Set before the form is created, so that it is built in this direction.
        QApplication::setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
        std::unique_ptr<TGeneralTableForm> form(openForm());
        // Both passes share one database, and the unique Name would refuse the same records a
        // second time.
        if (!arabic) {
            addRecord(*form, QStringLiteral("O'Brien"), QStringLiteral("41"), QStringLiteral("Green"), QDate(2024, 1, 1));
            addRecord(*form, QStringLiteral("Omar"), QStringLiteral("25"), QStringLiteral("Red"), QDate(2023, 3, 9));
        }
        // The operator unlocks, drags the Name editor down and locks again.
        form->LockControls()->click();
        QWidget* name = form->EditorOf(QStringLiteral("Name"));
        ASSERT_NE(name, nullptr);
        // Only the vertical place is changed, to 200, a value that can be recognised after
        // reopening.
        name->move(name->x(), 200);
        form->LockControls()->click();
        // The old form is destroyed first. With openForm() directly inside reset(), the new form
        // would be built while the old one still existed.
        form.reset();
        form.reset(openForm());
        EXPECT_EQ(form->EditorOf(QStringLiteral("Name"))->y(), 200);

        form->ResetRecords();
        form->ShowSearchPanel();
        form->SearchField()->setCurrentText(QStringLiteral("Name"));
        form->SearchValue()->setText(QStringLiteral("O'B*"));
        form->AddToCriteria();
        // Lets pending layout and painting finish before a picture is taken.
        QApplication::processEvents();
        if (!shots.isEmpty()) {
            const QString lang = arabic ? QStringLiteral("ar") : QStringLiteral("en");
            EXPECT_TRUE(form->grab().save(shots + QStringLiteral("/records-form-search-") + lang + QStringLiteral(".png")));
            form->RunSearch();
            QApplication::processEvents();
            EXPECT_TRUE(form->grab().save(shots + QStringLiteral("/records-form-found-") + lang + QStringLiteral(".png")));
            // The log window is opened for the record that the search has just found.
            TUserLogHistory history(form->Store().data().value(QStringLiteral("AutoNo")).toInt(), tableId_,
                                    QStringLiteral("Staff"));
            history.show();
            QApplication::processEvents();
            EXPECT_TRUE(history.grab().save(shots + QStringLiteral("/records-log-") + lang + QStringLiteral(".png")));
            TCustomizeColumns chooser(tableId_, QStringLiteral("Staff"));
            chooser.show();
            QApplication::processEvents();
            EXPECT_TRUE(chooser.grab().save(shots + QStringLiteral("/records-columns-") + lang + QStringLiteral(".png")));
        }
        // Empties the collected texts between the two languages.
        takeBoxes();
        // The next language starts from the form's own placement.
        QFile::remove(form->Fitting()->layoutFileName());
    }
    // The direction belongs to the whole application, so it is put back for the tests that follow.
    QApplication::setLayoutDirection(Qt::LeftToRight);
}

} // namespace
} // namespace prismara::testing
