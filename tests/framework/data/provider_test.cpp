/*
 * Checks how numbered markers in SQL templates are filled, how a named provider opens such a
 * template, and how a dataset writes edits back to its table. Template filling and name lookup run
 * without a connection. The parameterised tests take theirs from the fixture and run against both
 * SQLite and PostgreSQL. Failures show up in three ways: a false result with a trace message,
 * Tx11Abort for an edit the dataset refuses, and SqlError when writing a row fails.
 */
#include "framework/data/Tx11ProviderList.h"
#include "tests/support/pg/ConnectionFixture.h"

using namespace prismara;
using namespace prismara::testing;

namespace {

// Values are separated by semicolons, and value n goes into the marker :Pn as plain text, quotes
// included. The marker's case does not matter. The first occurrence alone is replaced, so a second
// :P1 stays in the text. :P10 must not be read as :P1 followed by a zero: with ten values it
// becomes the tenth.
TEST(ProviderTemplateTest, FillsNumberedMarkers)
{
    const struct {
        const char* tmpl;
        const char* values;
        const char* expected;
    } cases[] = {
        {"Select * From T where A = :P1 and B = :P2", "5;x", "Select * From T where A = 5 and B = x"},
        {"a=:P1 b=:P1", "7", "a=7 b=:P1"},
        {"x=:P10 y=:P1", "1;2;3;4;5;6;7;8;9;ten", "x=ten y=1"},
        {"Select * from [Table_List]\r\n :P1", "", "Select * from [Table_List]\r\n :P1"},
        {"where n = :p1", "'it'", "where n = 'it'"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FillProviderTemplate(QString::fromLatin1(c.tmpl), QString::fromLatin1(c.values)).toStdString(),
                  std::string(c.expected));
}

TEST(ProviderListTest, FindsNamesIgnoringCaseAndTracesUnknownOnes)
{
    Tx11ProviderList list;
    QStringList traced;
    list.trace = [&](const QString& t) { traced.append(t); };
    list.Providers().Add()->setName(QStringLiteral("GeneralTable"));
    EXPECT_EQ(list.Providers().IndexOf(QStringLiteral("generaltable")), 0);
    EXPECT_EQ(list.Providers().IndexOf(QStringLiteral("Other")), -1);
    EXPECT_FALSE(list.SetParams(QStringLiteral("Other"), QStringLiteral("1")));
    // One message after three lookups: IndexOf reports a missing name by its result alone, while
    // SetParams also writes to the trace.
    ASSERT_EQ(traced.size(), 1);
    EXPECT_EQ(traced[0], QStringLiteral("\r\nSetParams: Provider name (Other) not found."));
}

// Adds nothing to the fixture, but gives these tests a suite name of their own to instantiate per
// engine.
class ProviderTest : public ConnectionFixture {};

TEST_P(ProviderTest, OpensTemplatesOnTheConnection)
{
    run(QStringLiteral("Create table [Table_List] ([Table_id] Smallint, [Table_Name] varchar(50));"
                       "Insert Into [Table_List] Values (1, 'a'); Insert Into [Table_List] Values (2, 'b')"));
    Tx11ProviderList list;
    QStringList traced;
    list.trace = [&](const QString& t) { traced.append(t); };
    list.setConnection(conn_.get());
    Tx11ProviderItem* item = list.Providers().Add();
    item->setName(QStringLiteral("Tables"));
    // The marker stands where a whole WHERE clause fits, so a value can replace the complete
    // condition and not just a number.
    item->setCommandText(QStringLiteral("Select * from [Table_List]\r\n :P1"));
    // Open() uses these values. Without one the marker would stay in the SQL text, and the
    // condition 1=1 lets both rows through.
    item->setDefaultValues(QStringLiteral("WHERE 1=1"));
    item->Open();
    EXPECT_EQ(item->GetDataSet()->recordCount(), 2);

    // SetParams fills the template afresh and reopens the dataset, so the new clause takes the
    // place of the default one. Provider and field names are both given here in another case than
    // they were defined in.
    EXPECT_TRUE(list.SetParams(QStringLiteral("TABLES"), QStringLiteral("where Table_id = 2")));
    ASSERT_EQ(item->GetDataSet()->recordCount(), 1);
    EXPECT_EQ(item->GetDataSet()->value(QStringLiteral("TABLE_NAME")).toString(), QStringLiteral("b"));

    // A failing text leaves the dataset closed and says why in the trace.
    EXPECT_FALSE(item->SetParams(QStringLiteral("where nothing = 1")));
    EXPECT_FALSE(item->GetDataSet()->active());
    ASSERT_FALSE(traced.isEmpty());
    EXPECT_TRUE(traced.last().startsWith(QStringLiteral("\r\nSetParams ('Tables', 'where nothing = 1')\r\n")));

    list.RequeryProvider(QStringLiteral("tables"));  // closed: nothing happens
    EXPECT_FALSE(item->GetDataSet()->active());
}

// The steps build on each other: the rows 1 and 2 are seeded, 3 is inserted and later deleted, and
// the rules set on the dataset stay in force to the end.
TEST_P(ProviderTest, DataSetWritesChangesBackByKey)
{
    run(QStringLiteral("Create table [P] ([Id] Integer not null, [Name] varchar(20), [Locked] Bit default 0, "
                       "Primary Key ([Id])); Insert Into P (Id, Name, Locked) Values (1, 'one', 0);"
                       "Insert Into P (Id, Name, Locked) Values (2, 'two', 1)"));
    auto ds = conn_->OpenDataSet(QStringLiteral("Select * From [P] order by Id"), false);
    ASSERT_TRUE(ds) << conn_->LastError().toStdString();
    // The query is ordered by Id, so the dataset opens on row 1 and this edit changes that row.
    ds->edit();
    ds->setValue(QStringLiteral("name"), QStringLiteral("uno"));
    ds->post();
    ds->insert();
    ds->setValue(QStringLiteral("Id"), 3);
    ds->setValue(QStringLiteral("Name"), QStringLiteral("three"));
    ds->setValue(QStringLiteral("Locked"), false);
    ds->post();
    // Read through the connection and not from the dataset, which proves that the post reached the
    // table.
    EXPECT_EQ(conn_->GetValue(QStringLiteral("P"), QStringLiteral("Name"), QStringLiteral("Id = 1")).toString(), QStringLiteral("uno"));
    EXPECT_EQ(conn_->GetCount(QStringLiteral("P"), QString()), 3);

    // From here on a row whose Locked field is true refuses edits. Row 2 was seeded with 1, and
    // the message is looked up by id, so 9 gives "text 9".
    ds->_LockedField = QStringLiteral("Locked");
    ds->ownerText = [](int id) { return QStringLiteral("text %1").arg(id); };
    ds->_LockedMsgID = 9;
    ASSERT_TRUE(ds->locate(QStringLiteral("Id"), 2));
    // A plain EXPECT_THROW could not look at the message, so the exception is caught by hand. FAIL
    // covers the case where edit() returns normally.
    try {
        ds->edit();
        FAIL() << "a locked row cannot be edited";
    } catch (const Tx11Abort& e) {
        EXPECT_EQ(e.message(), QStringLiteral("text 9"));
    }
    ds->_AllowInsert = false;
    EXPECT_THROW(ds->insert(), Tx11Abort);
    ASSERT_TRUE(ds->locate(QStringLiteral("Id"), 3));
    ds->_ConfirmDel = true;
    ds->confirm = [](const QString&) { return false; };
    EXPECT_THROW(ds->deleteRecord(), Tx11Abort);
    // The refused delete must leave the dataset on row 3, because the second attempt does not
    // locate it again.
    ds->confirm = [](const QString&) { return true; };
    ds->deleteRecord();
    EXPECT_EQ(conn_->GetCount(QStringLiteral("P"), QString()), 2);

    // A row that changed underneath is not overwritten blindly.
    conn_->ExecuteSQL(QStringLiteral("Delete From P Where Id = 1"));
    ASSERT_TRUE(ds->locate(QStringLiteral("Id"), 1));
    ds->edit();
    ds->setValue(QStringLiteral("Name"), QStringLiteral("gone"));
    EXPECT_THROW(ds->post(), sql::SqlError);
}

INSTANTIATE_TEST_SUITE_P(Engines, ProviderTest, ::testing::Values(TestEngine::Sqlite, TestEngine::Postgres),
                         EngineParamName);

} // namespace
