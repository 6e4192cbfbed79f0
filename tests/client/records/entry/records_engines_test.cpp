// The data-entry form's record work on both engines: the in-process method
// server on a fresh SQLite file and on the PostgreSQL test cluster, with the
// client's own connection to it, driven as an operator would.
#include "tests/client/session/ClientOfMethodServer.h"

#include "client/records/entry/EntryDates.h"
#include "client/records/entry/GeneralTableForm.h"
#include "client/records/entry/RecordStore.h"
#include "client/records/recordlog/UserLogHistory.h"
#include "client/session/ClientFiles.h"
#include "client/session/DataModule.h"
#include "client/session/reports/ReportWindow.h"
#include "framework/controls/Tx11Buttons.h"
#include "framework/controls/db/Tx11DbControls.h"
#include "framework/core/IntDates.h"
#include "framework/core/UserInfo.h"
#include "framework/grid/TsDBGridMod.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/report/ReportPreview.h"
#include "server/core/DataModule.h"
#include "tests/client/app/SecurityTestSupport.h"
#include "tests/client/session/DesignedFields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

namespace prismara::testing {
namespace {

// Runs the data-entry form and its record store against an in-process method server, once per
// database engine, and checks each step twice: in what the form shows and in what a direct query
// finds in the database. The fixture designs the Staff table and its colour list, the helpers type
// and click like an operator, and message boxes are collected as texts instead of being looked at.
// Those texts are shared state that a check empties, so a step's boxes have to be taken before the
// next step is judged. The last test needs no server and covers the conversion between date texts
// and field values.
const QString kAllRights =
    QStringLiteral("1|admin|1|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE");

// Fixture for the tests that run on both engines. Each test starts with an empty Staff table, list
// 5 filled with three colours, and a user holding the rights in kAllRights.
class RecordsOnEngines : public ClientOfMethodServer {
protected:
    // The acting user is set before the table is created, because CreateTableSchema is passed the
    // current user's id. The table id is looked up last, since it exists only once the table has
    // been made.
    void SetUp() override
    {
        ClientOfMethodServer::SetUp();
        actAs(ParseUserInfo(kAllRights));
        ASSERT_TRUE(MethodAdminClient().CreateTableSchema(QStringLiteral("Staff"), FieldList(StaffFields()), nullptr,
                                                          CurrentUser.User_id))
            << MethodAdminClient().ErrorMessage().toStdString();
        sql(QStringLiteral("INSERT INTO ValueListsD (List_id, Row_ID, Row_data) VALUES (5, 1, 'Red');\n"
                           "INSERT INTO ValueListsD (List_id, Row_ID, Row_data) VALUES (5, 2, 'Green');\n"
                           "INSERT INTO ValueListsD (List_id, Row_ID, Row_data) VALUES (5, 3, 'Blue');"));
        // Anything but exactly one Staff entry gives 0, which the assertion below turns into a
        // stop before a test body runs.
        tableId_ = count(QStringLiteral("Table_List"), QStringLiteral("Table_Name = 'Staff'")) == 1
                       ? queryInt(QStringLiteral("SELECT Table_id FROM Table_List WHERE Table_Name = 'Staff'"))
                       : 0;
        ASSERT_GT(tableId_, 0);
    }

    // Reads one integer past the form, over the server's own connection. The query runs through
    // OnWorkerThread because a Qt database connection may be used only in the thread that made it.
    // The lambda writes to a local by reference, so the call has to finish before this returns. A
    // failed query or an empty result records a test failure and yields -1.
    int queryInt(const QString& select)
    {
        int value = -1;
        OnWorkerThread([&] {
            QSqlQuery q(DM().Conn.database());
            if (q.exec(select) && q.next())
                value = q.value(0).toInt();
            else
                ADD_FAILURE() << select.toStdString() << ": " << q.lastError().text().toStdString();
        });
        return value;
    }
    // The condition is pasted in as SQL, so callers double quotes themselves, as in 'O''Brien';
    // '1=1' counts the whole table.
    int count(const QString& table, const QString& where)
    {
        return queryInt(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, where));
    }
    int staff(const QString& where) { return count(QStringLiteral("Staff"), where); }
    // Hands over the texts collected so far and leaves the list empty, so each call reports just
    // what appeared since the previous one. Calling it without using the result discards earlier
    // boxes.
    QStringList takeBoxes()
    {
        QStringList seen;
        seen.swap(boxes_);
        return seen;
    }

    // Opens the Staff form as an operator would see it, shown and loaded. The caller owns it
    // through the returned pointer.
    std::unique_ptr<TGeneralTableForm> openForm()
    {
        std::unique_ptr<TGeneralTableForm> form(
            TGeneralTableForm::CreateForTable(tableId_, QStringLiteral("Staff"), QString(), QString()));
        form->resize(1200, 800);
        form->show();
        form->LoadTableData();
        return form;
    }
    // A missing field, or one whose editor is of another class, is recorded as a failure and comes
    // back as null.
    static Tx11dbEdit* editor(TGeneralTableForm& form, const char* field)
    {
        auto* edit = qobject_cast<Tx11dbEdit*>(form.EditorOf(QString::fromLatin1(field)));
        EXPECT_NE(edit, nullptr) << field;
        return edit;
    }
    // Types into a field's editor as the operator does (a date as its digits).
    static void type(TGeneralTableForm& form, const char* field, const QString& text)
    {
        // The assertion leaves only this helper; the calling test carries on with the failure
        // recorded.
        Tx11dbEdit* edit = editor(form, field);
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        // After clearing, the cursor goes back to the start so that digits fill a date mask from
        // its first place: 31022024 becomes 31/02/2024.
        edit->home(false);
        QTest::keyClicks(edit, text);
    }
    // Adds and saves one record. Colour is written straight to the dataset because its editor is a
    // list, not a text editor that type() can fill. The result is not checked here: a refusal
    // appears in takeBoxes(), which lets the same helper serve the repeated-name case.
    void addRecord(TGeneralTableForm& form, const QString& name, const QString& age, const QString& colour,
                   const QString& birthDigits)
    {
        form.AddRecord();
        type(form, "Name", name);
        type(form, "Age", age);
        form.Store().data().setValue(QStringLiteral("Colour"), colour);
        type(form, "Birth", birthDigits);
        form.SaveRecord();
    }
    // Field names are the catalogue's (lower case on PostgreSQL).
    static void choose(QComboBox* fields, const char* name)
    {
        // MatchFixedString ignores case by default, so "Name" also finds "name".
        const int i = fields->findText(QString::fromLatin1(name), Qt::MatchFixedString);
        ASSERT_GE(i, 0) << name;
        fields->setCurrentIndex(i);
    }
    // The expected text of the label beside a date editor: the day converted to the other calendar
    // and written day-month-year, with day and month padded to two digits.
    static QString hijriOf(QDate day)
    {
        int y = 0, m = 0, d = 0;
        DecodeYMD(SwapCalendarYMD(DateToYMD(day)), y, m, d);
        return QStringLiteral("%1-%2-%3").arg(d, 2, 10, QLatin1Char('0')).arg(m, 2, 10, QLatin1Char('0')).arg(y);
    }
    // The day a date column holds, as the engine compares it.
    QString onDay(const char* column, QDate day)
    {
        // A half-open range matches whatever time of day is stored with the date. For 1 January
        // 2024 it reads >= '2024-01-01' AND < '2024-01-02'.
        return QStringLiteral("%1 >= '%2' AND %1 < '%3'")
            .arg(QString::fromLatin1(column), day.toString(Qt::ISODate), day.addDays(1).toString(Qt::ISODate));
    }

    // Id of Staff in Table_List, which the form, the stores and the log window are opened with.
    int tableId_ = 0;
};

// One long session in which later steps depend on earlier ones: the ages, names and dates entered
// at the start decide the row counts of the searches, the bulk update and the deletion.
TEST_P(RecordsOnEngines, AnOperatorKeepsTheRecordsOfATable)
{
    std::unique_ptr<TGeneralTableForm> form = openForm();
    const QDate today = QDate::currentDate();

    // A new record starts with today in its card dates, shown as a day.
    form->AddRecord();
    EXPECT_EQ(editor(*form, "Card_Date")->text(), today.toString(QStringLiteral("dd/MM/yyyy")));
    EXPECT_EQ(editor(*form, "Exp_date")->text(), today.toString(QStringLiteral("dd/MM/yyyy")));
    EXPECT_EQ(form->OtherDateOf(QStringLiteral("Card_Date"))->text(), hijriOf(today));
    // Dropped without saving, so the count below is 3 and not 4.
    form->CancelRecord();

    // The three rows differ so that later searches can tell them apart: one name has a quote, two
    // begin with O, the ages lie on both sides of 30, and the births are 1, 11 and 21 January
    // 2024.
    addRecord(*form, QStringLiteral("O'Brien"), QStringLiteral("41"), QStringLiteral("Green"), QStringLiteral("01012024"));
    addRecord(*form, QStringLiteral("Omar"), QStringLiteral("25"), QStringLiteral("Red"), QStringLiteral("11012024"));
    addRecord(*form, QStringLiteral("Lina"), QStringLiteral("33"), QStringLiteral("Blue"), QStringLiteral("21012024"));
    ASSERT_EQ(takeBoxes(), QStringList());
    EXPECT_EQ(staff(QStringLiteral("1=1")), 3);
    EXPECT_EQ(staff(QStringLiteral("Name = 'O''Brien' AND Age = 41 AND Colour = 'Green' AND ") + onDay("Birth", QDate(2024, 1, 1))), 1);
    // The card date was never typed, so this shows that the default of today reached the database.
    EXPECT_EQ(staff(onDay("Card_Date", today)), 3);
    EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(DISTINCT AutoNo) FROM Staff")), 3);

    // The day reads back as a day, the Hijri day beside it.
    form->ShowSearchPanel();
    // No criteria are set, so the search brings back the whole table and the values checked next
    // come from the database.
    form->RunSearch();
    ASSERT_TRUE(form->Store().data().locate(QStringLiteral("Name"), {QStringLiteral("O'Brien")}));
    // Recomputes the other-calendar labels for the record that locate() has just made current.
    form->RefreshOtherCalendarDates();
    EXPECT_EQ(editor(*form, "Birth")->text(), QStringLiteral("01/01/2024"));
    EXPECT_EQ(form->OtherDateOf(QStringLiteral("Birth"))->text(), hijriOf(QDate(2024, 1, 1)));

    // Edit one.
    const int editedAutoNo = form->Store().data().value(QStringLiteral("AutoNo")).toInt();
    type(*form, "Age", QStringLiteral("42"));
    form->SaveRecord();
    EXPECT_EQ(takeBoxes(), QStringList());
    EXPECT_EQ(staff(QStringLiteral("Name = 'O''Brien' AND Age = 42")), 1);

    // A repeated unique value is refused by the database's index.
    addRecord(*form, QStringLiteral("Omar"), QStringLiteral("60"), QStringLiteral("Red"), QStringLiteral("01012024"));
    // The whole list is compared: one box with exactly this text, and the row count below shows
    // that nothing was added.
    EXPECT_EQ(takeBoxes(), QStringList{QStringLiteral("Main Key value is repeated")});
    EXPECT_EQ(staff(QStringLiteral("1=1")), 3);

    // A text with a quote and Like, then a number.
    form->ShowSearchPanel();
    choose(form->SearchField(), "Name");
    // The star stands for any ending, so O'Brien matches and Omar does not.
    form->SearchValue()->setText(QStringLiteral("O'B*"));
    form->RunSearch();
    EXPECT_EQ(takeBoxes(), QStringList());
    EXPECT_EQ(form->RecordCountLabel()->text(), QStringLiteral("Found(1)"));
    form->ShowSearchPanel();
    choose(form->SearchField(), "Birth");
    // A date column is searched by the start of its year-first text; the three births all lie in
    // January 2024, hence 3 rows.
    form->SearchValue()->setText(QStringLiteral("2024-01*"));
    form->RunSearch();
    EXPECT_EQ(takeBoxes(), QStringList());
    EXPECT_EQ(form->Store().data().recordCount(), 3);
    form->ShowSearchPanel();
    choose(form->SearchField(), "Age");
    form->SearchOperator()->setCurrentText(QStringLiteral(">"));
    form->SearchValue()->setText(QStringLiteral("30"));
    form->RunSearch();
    // The ages are now 42, 25 and 33, so two of them exceed 30. These two rows are what the bulk
    // update below works on.
    EXPECT_EQ(form->Store().data().recordCount(), 2);

    // Select all, then a day typed into the bulk update over those rows.
    form->ShowBulkPanel();
    form->BulkSelectAll()->click();
    EXPECT_EQ(form->SelectedAutoNos().size(), 2);
    choose(form->BulkField(), "Birth");
    // Day first: this is 5 June 2020, which the query below confirms with QDate(2020, 6, 5). Read
    // month first it would be 6 May.
    form->BulkValue()->setText(QStringLiteral("05/06/2020"));
    form->UpdateSelectedRows();
    EXPECT_EQ(takeBoxes(), QStringList());
    EXPECT_EQ(staff(onDay("Birth", QDate(2020, 6, 5))), 2);
    // After an update both the tick and the selection are cleared, so a second update cannot hit
    // the same rows by accident.
    EXPECT_FALSE(form->BulkSelectAll()->isChecked());
    EXPECT_TRUE(form->SelectedAutoNos().isEmpty());
    // One click ticks the box and the next unticks it, which must leave no row selected.
    form->BulkSelectAll()->click();
    form->BulkSelectAll()->click();
    EXPECT_TRUE(form->SelectedAutoNos().isEmpty());

    // A day that is no day is refused; erasing every digit empties the field.
    ASSERT_TRUE(form->Store().data().locate(QStringLiteral("Name"), {QStringLiteral("Lina")}));
    type(*form, "Birth", QStringLiteral("31022024"));
    form->SaveRecord();
    const QStringList refused = takeBoxes();
    ASSERT_FALSE(refused.isEmpty());
    EXPECT_TRUE(refused.first().contains(QStringLiteral("31/02/2024"))) << refused.first().toStdString();
    // Throws the refused day away, so that the erasing below starts from the stored birth date.
    form->CancelRecord();
    Tx11dbEdit* birth = editor(*form, "Birth");
    birth->setFocus();
    birth->selectAll();
    QTest::keyClick(birth, Qt::Key_Backspace);
    EXPECT_EQ(birth->displayText(), kEmptyDateMask);
    // Erasing makes the field null at once, before the save; the query after the save then checks
    // that NULL was stored and not an empty text.
    EXPECT_TRUE(form->Store().data().isNull(QStringLiteral("Birth")));
    form->SaveRecord();
    EXPECT_EQ(takeBoxes(), QStringList());
    EXPECT_EQ(staff(QStringLiteral("Name = 'Lina' AND Birth IS NULL")), 1);

    // Delete one, after the operator says yes.
    form->DeleteRecord();
    // The one box is the question put to the operator. The current record is still Lina, so
    // O'Brien and Omar remain.
    EXPECT_EQ(takeBoxes().size(), 1);
    EXPECT_EQ(staff(QStringLiteral("1=1")), 2);

    // The record log of the edited record: its add and its edit, printed
    // through the report window.
    TUserLogHistory history(editedAutoNo, tableId_, QStringLiteral("Staff"));
    QStringList operations;
    for (history.Rows().first(); !history.Rows().eof(); history.Rows().next())
        operations << history.Rows().value(QStringLiteral("Operation")).toString();
    // The leading space is part of the logged operation text.
    EXPECT_TRUE(operations.contains(QStringLiteral(" Add_Data"))) << operations.join(u',').toStdString();
    EXPECT_TRUE(operations.contains(QStringLiteral(" Edit_Data"))) << operations.join(u',').toStdString();
    int pages = 0;
    // Registered before the click, because the report window opens during it. The page count is
    // taken while that window exists and is checked after the click returns.
    OnNextDialog<TReportWindow>([&](TReportWindow& window) { pages = int(window.Preview()->report()->Pages.size()); });
    history.BtnPrint()->click();
    EXPECT_GE(pages, 1);
}

// Checks the edit right in two places. First the client refuses by itself; then the client's own
// flag is switched back on, so that the refusal has to come from the server.
TEST_P(RecordsOnEngines, TheServerRefusesAnEditWithoutTheRight)
{
    std::unique_ptr<TGeneralTableForm> form = openForm();
    addRecord(*form, QStringLiteral("Sara"), QStringLiteral("30"), QStringLiteral("Red"), QStringLiteral("05052020"));
    ASSERT_EQ(staff(QStringLiteral("Name = 'Sara'")), 1);
    // Discards any texts from adding the record, so the checks below see only those of the edits.
    takeBoxes();

    // The client knows the right is gone: nothing is sent.
    TzSecUserInfo user = ParseUserInfo(kAllRights);
    user.Edit_Data = false;
    actAs(user);
    type(*form, "Age", QStringLiteral("31"));
    form->SaveRecord();
    EXPECT_EQ(takeBoxes(), QStringList{QStringLiteral("You don't have permision to act this task")});

    // A client that claims it is refused by the server, and keeps nothing.
    CurrentUser.Edit_Data = true;
    // Puts the dataset back in edit mode for the second attempt, after the refused save.
    form->Store().data().edit();
    type(*form, "Age", QStringLiteral("32"));
    form->SaveRecord();
    const QStringList boxes = takeBoxes();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes.first().contains(QStringLiteral("Access denied"))) << boxes.first().toStdString();
    EXPECT_EQ(staff(QStringLiteral("Name = 'Sara' AND Age = 30")), 1);
    // The refused change is not left pending, so a later save cannot send it again.
    EXPECT_EQ(form->Store().data().changeCount(), 0);
}

// Two stores with different user ids take the same record number before either has saved, and both
// rows must still end up in the table.
TEST_P(RecordsOnEngines, TwoClientsTakingOneNumberBothSave)
{
    RecordStore first(tableId_, QStringLiteral("Staff"), CurrentUser.User_id);
    RecordStore second(tableId_, QStringLiteral("Staff"), CurrentUser.User_id + 100);
    first.openEmpty();
    second.openEmpty();
    first.append();
    second.append();
    // append() asks for the next number without reserving it, so with nothing saved yet both
    // stores are given the same one.
    EXPECT_EQ(first.data().value(QStringLiteral("AutoNo")), second.data().value(QStringLiteral("AutoNo")));
    first.data().setValue(QStringLiteral("Name"), QStringLiteral("One"));
    second.data().setValue(QStringLiteral("Name"), QStringLiteral("Two"));
    first.save();
    second.save();  // the number was taken: the next one is asked for
    // One request came from append(), the other from the retry inside save().
    EXPECT_EQ(second.nextNumberRequests(), 2);
    EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(DISTINCT AutoNo) FROM Staff")), 2);
    EXPECT_EQ(staff(QStringLiteral("1=1")), 2);
}

// Runs each test of the fixture once per engine, with EngineParamName supplying the suffix of the
// test name.
INSTANTIATE_TEST_SUITE_P(Engines, RecordsOnEngines, ::testing::Values(TestEngine::Sqlite, TestEngine::Postgres),
                         EngineParamName);

// Day texts of the date editors.
TEST(EntryDates, TextsAndValues)
{
    using dataset::FieldType;
    EXPECT_EQ(EntryDateText(QDateTime(QDate(2024, 1, 31), QTime(0, 0))), QStringLiteral("31/01/2024"));
    // A date and a date-time give the same text, as the time is not shown; an empty value gives an
    // empty text.
    EXPECT_EQ(EntryDateText(QDate(2024, 1, 31)), QStringLiteral("31/01/2024"));
    EXPECT_EQ(EntryDateText(QVariant()), QString());
    // The field's type decides the type of the result: midnight of the day for DateTime, a plain
    // date for Date, and year-first text for a text column.
    EXPECT_EQ(EntryDateValue(QStringLiteral("31/01/2024"), FieldType::DateTime),
              QVariant(QDateTime(QDate(2024, 1, 31), QTime(0, 0))));
    // One-digit parts are accepted, and the day still comes first: 1 February.
    EXPECT_EQ(EntryDateValue(QStringLiteral("1/2/2024"), FieldType::Date), QVariant(QDate(2024, 2, 1)));
    EXPECT_EQ(EntryDateValue(QStringLiteral("01/02/2024"), FieldType::WideString), QVariant(QStringLiteral("2024-02-01")));
    // An untouched mask, or nothing but separators, means no date and gives null instead of an
    // error.
    EXPECT_TRUE(EntryDateValue(kEmptyDateMask, FieldType::Date).isNull());
    EXPECT_TRUE(EntryDateValue(QStringLiteral("//"), FieldType::Date).isNull());
    // A day its month does not have, a missing part, month 13 and a year-first text: each throws
    // and is not adjusted to a nearby date.
    for (const char* bad : {"31/02/2024", "12/2024", "01/13/2024", "2024-01-31"})
        EXPECT_THROW(EntryDateValue(QString::fromLatin1(bad), FieldType::Date), std::invalid_argument) << bad;
}

} // namespace
} // namespace prismara::testing
