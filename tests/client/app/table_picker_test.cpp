// The table picker against the real server: the typed filter as plain text,
// dropped tables hidden with one call, and the chosen row's schema written
// into this client's own Temp folder.
#include "SecurityTestSupport.h"
#include "tests/support/server/SqliteFile.h"

#include "client/session/ClientFiles.h"
#include "client/session/pickers/SelectTable.h"
#include "framework/controls/Tx11Buttons.h"
#include "framework/controls/Tx11Edit.h"
#include "framework/grid/TsDBGridMod.h"
#include "framework/ui/SilentAbort.h"
#include "platform/dataset/ClientDataSet.h"

#include <QFile>
#include <QTest>

namespace prismara {
namespace {

using testing::OnNextDialog;

// Starts the server, logs in as administrator and prepares rows for the cases a picker must tell
// apart: listed with a table, listed without one, and names with characters that mean something in
// SQL.
class TablePicker : public testing::RealServerTest {
protected:
    void SetUp() override
    {
        // The base class has to start the server first; both the login and the database file used
        // below depend on it.
        RealServerTest::SetUp();
        ASSERT_TRUE(loginAs(QStringLiteral("Admin"), QStringLiteral("123")));
        // Only Visitors and Students get a real table here; rows 13 to 15 are list entries without
        // one. The doubled quote is SQL escaping, so the stored name is O'Neil_s.
        for (const char* sql : {
                 "Create Table Visitors (AutoNo integer)",
                 "Create Table Students (AutoNo integer)",
                 "Insert Into Table_List (Table_id, Table_Name, CustomSQL, Lists, ParentField, TableSchema) "
                 "Values (11, 'Visitors', 'Select * From Visitors', 'Dept|Job', 'Boss', X'3C7363686566612F3E')",
                 "Insert Into Table_List (Table_id, Table_Name) Values (12, 'Students')",
                 "Insert Into Table_List (Table_id, Table_Name) Values (13, 'Dropped')",
                 "Insert Into Table_List (Table_id, Table_Name) Values (14, 'Vis%Old')",
                 "Insert Into Table_List (Table_id, Table_Name) Values (15, 'O''Neil_s')",
             })
            testing::ExecSql(dbFile(), QString::fromLatin1(sql));
    }
};

TEST_F(TablePicker, FiltersArePlainTextAndDroppedTablesAreHidden)
{
    // The argument says whether entries without a table are listed. With false the three such rows
    // drop out; with true, further down, all six appear.
    TTableSearch shown(false);
    shown.RefreshList();
    EXPECT_EQ(shown.ShownNames(), (QStringList{QStringLiteral("Employees"), QStringLiteral("Visitors"),
                                               QStringLiteral("Students")}));

    TTableSearch all(true);
    // Each filter would give another result if it reached SQL as a pattern. As a wildcard "%"
    // would match all six names and "E_p" would match Employees; as plain text they match one name
    // and none. "VIS" shows that case is ignored, and the two spaces that blanks count as no
    // filter.
    const struct { const char* filter; QStringList names; } cases[] = {
        {"", {"Employees", "Visitors", "Students", "Dropped", "Vis%Old", "O'Neil_s"}},
        {"  ", {"Employees", "Visitors", "Students", "Dropped", "Vis%Old", "O'Neil_s"}},
        {"VIS", {"Visitors", "Vis%Old"}},
        {"%", {"Vis%Old"}},
        {"_", {"O'Neil_s"}},
        {"'", {"O'Neil_s"}},
        {"' or 1=1 --", {}},
        {"E_p", {}},
    };
    for (const auto& c : cases) {
        // Taken before setText, because a line edit signals only a real change. Setting the text
        // it already holds must not start the timer.
        const bool changes = all.TxtTable()->text() != QString::fromLatin1(c.filter);
        all.TxtTable()->setText(QString::fromLatin1(c.filter));
        EXPECT_EQ(all.FilterTimer()->isActive(), changes);   // a change waits for a pause
        // Called directly so that the loop need not wait for the timer in every case.
        all.RefreshList();
        EXPECT_EQ(all.ShownNames(), c.names) << c.filter;
    }
    // Typing refreshes once the operator pauses.
    all.TxtTable()->clear();
    QTest::keyClicks(all.TxtTable(), QStringLiteral("stud"));
    // Nobody calls RefreshList here. The macro keeps the event loop running for up to five
    // seconds, so the filter timer can fire and fill the list.
    QTRY_COMPARE_WITH_TIMEOUT(all.ShownNames(), QStringList{QStringLiteral("Students")}, 5000);
}

TEST_F(TablePicker, OkHandsTheRowAndItsSchemaFileInTheClientsTemp)
{
    int id = -1;
    QString name, customSql, schemaFile, lists, parent;
    // Set up before SelectTable, which blocks until its dialog closes. "isit" lies in the middle
    // of Visitors, so this also shows that the filter matches anywhere in the name.
    OnNextDialog<TTableSearch>([](TTableSearch& d) {
        d.TxtTable()->setText(QStringLiteral("isit"));
        d.RefreshList();
        d.BtnOk()->click();
    });
    ASSERT_TRUE(SelectTable(id, name, customSql, schemaFile, lists, parent, false));
    EXPECT_EQ(id, 11);
    EXPECT_EQ(name, QStringLiteral("Visitors"));
    EXPECT_EQ(customSql, QStringLiteral("Select * From Visitors"));
    EXPECT_EQ(lists, QStringLiteral("Dept|Job"));
    EXPECT_EQ(parent, QStringLiteral("Boss"));
    // The schema arrives as a blob and comes back as a file name. The file must lie in this
    // process's own folder, and its bytes must equal those stored in SetUp.
    EXPECT_TRUE(schemaFile.startsWith(ProcessTempFolder())) << schemaFile.toStdString();
    EXPECT_TRUE(schemaFile.endsWith(QStringLiteral(".Xml")));
    QFile file(schemaFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("<schefa/>"));

    // No stored schema: the file name stays as passed; nulls come back empty.
    schemaFile.clear();
    OnNextDialog<TTableSearch>([](TTableSearch& d) {
        d.TxtTable()->setText(QStringLiteral("Students"));
        d.RefreshList();
        d.BtnOk()->click();
    });
    // The variables still hold the values of Visitors, so the empty results below prove that null
    // columns overwrite them and do not leave old text behind.
    ASSERT_TRUE(SelectTable(id, name, customSql, schemaFile, lists, parent, false));
    EXPECT_EQ(id, 12);
    EXPECT_EQ(schemaFile, QString());
    EXPECT_EQ(customSql, QString());
    EXPECT_EQ(lists, QString());
    EXPECT_EQ(parent, QString());

    // Cancel leaves every value as passed.
    OnNextDialog<TTableSearch>([](TTableSearch& d) { d.BtnCancel()->click(); });
    // The values of the Students call are still in place, which shows that the output arguments
    // are written only after OK.
    EXPECT_FALSE(SelectTable(id, name, customSql, schemaFile, lists, parent, false));
    EXPECT_EQ(id, 12);
    EXPECT_EQ(name, QStringLiteral("Students"));
}

TEST_F(TablePicker, EmptyListAndTablesDroppedMeanwhileAreRefused)
{
    // This picker is used without being opened as a modal dialog, so the list can be refreshed,
    // the table dropped and OK pressed in exactly this order.
    TTableSearch picker(false);
    picker.TxtTable()->setText(QStringLiteral("nothing like this"));
    picker.RefreshList();
    picker.BtnOk()->click();
    EXPECT_EQ(takeBoxes(), QStringList{QStringLiteral("You must select table ")});

    picker.TxtTable()->setText(QStringLiteral("Students"));
    picker.RefreshList();
    // The row is still in the shown list when its table goes. OK therefore has to check again and
    // cannot rely on the last refresh.
    testing::ExecSql(dbFile(), QStringLiteral("Drop Table Students"));
    picker.BtnOk()->click();
    EXPECT_EQ(takeBoxes(), QStringList{QStringLiteral("This table does not exist")});
    EXPECT_NE(picker.result(), QDialog::Accepted);

    // With missing tables allowed, such a row is shown and taken as it is.
    int id = 0;
    QString name, customSql, schemaFile, lists, parent;
    OnNextDialog<TTableSearch>([](TTableSearch& d) {
        d.TxtTable()->setText(QStringLiteral("Dropped"));
        d.RefreshList();
        d.BtnOk()->click();
    });
    // The last argument switches off the table check in both places, the list and OK.
    ASSERT_TRUE(SelectTable(id, name, customSql, schemaFile, lists, parent, true));
    EXPECT_EQ(name, QStringLiteral("Dropped"));
}

} // namespace
} // namespace prismara
