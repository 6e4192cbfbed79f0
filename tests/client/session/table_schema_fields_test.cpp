// A table's field list as the client's windows read it: from the server's
// schema, or from the field list kept with the table (the table picker's file).
#include "ClientOfMethodServer.h"

#include "client/session/DataModule.h"
#include "client/session/TableSchemaFields.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataPacketXml.h"

namespace prismara::testing {
namespace {

class TableSchemaFields : public ClientOfMethodServer {
protected:
    void SetUp() override
    {
        ClientOfMethodServer::SetUp();
        serverSessionWithAllRights();
        // Each column stands for a case: a plain number, the longest name, a text with a list
        // (City;5) and a picture. The declared sizes matter: varchar(1024) comes back as type 8,
        // varchar(2048) as type 0 with the picture mark.
        sql(QStringLiteral("create table Wide (AutoNo integer, %1 varchar(40), City varchar(1024), Photo varchar(2048));\n"
                           "insert into Table_List (Table_id, Table_Name, Table_Display_Name, Lists) "
                           "values (9, 'Wide', 'Wide', 'City;5')")
                .arg(kLongName));
    }
    // name:type:list:picture per row, in the rows' order; names in lower case
    // (PostgreSQL folds the unquoted ones).
    static QStringList Described(dataset::ClientDataSet& rows)
    {
        // Walks the rows from the first and leaves the cursor at the end. The picture flag is
        // written as 1 or 0, so City reads "city:8:5:0".
        QStringList out;
        for (rows.first(); !rows.eof(); rows.next())
            out << QStringLiteral("%1:%2:%3:%4")
                       .arg(rows.value(QStringLiteral("Field_name")).toString().toLower())
                       .arg(rows.value(QStringLiteral("Data_type")).toInt())
                       .arg(rows.value(QStringLiteral("List_ID")).toInt())
                       .arg(rows.value(QStringLiteral("ISIMAge")).toBool());
        return out;
    }
    // A field name as long as the identifier rule allows.
    const QString kLongName = QStringLiteral("a").repeated(63);
};

TEST_P(TableSchemaFields, FromTheServerAndFromTheKeptFieldListAlike)
{
    dataset::ClientDataSet fromServer;
    // An empty file name makes the list come from the server; the last argument is the user id.
    LoadFieldListRows(fromServer, QStringLiteral("Wide"), QString(), 1);
    const QStringList described = Described(fromServer);
    // AutoNo is covered by this count alone. The others are looked up with contains, so their
    // order isn't fixed here.
    ASSERT_EQ(described.size(), 4) << described.join(u'|').toStdString();
    EXPECT_TRUE(described.contains(kLongName + QStringLiteral(":0:0:0"))) << described.join(u'|').toStdString();
    EXPECT_TRUE(described.contains(QStringLiteral("city:8:5:0"))) << described.join(u'|').toStdString();
    EXPECT_TRUE(described.contains(QStringLiteral("photo:0:0:1"))) << described.join(u'|').toStdString();

    const QString kept = appFolder() + QStringLiteral("Wide.Xml");
    dataset::saveDataPacketXmlFile(fromServer, kept);
    dataset::ClientDataSet fromCopy;
    // Loads into a fresh data set, so no row can be left over from the server's answer. The whole
    // lists are compared, order included.
    LoadFieldListRows(fromCopy, QStringLiteral("Wide"), kept, 1);
    EXPECT_EQ(Described(fromCopy), described);
}

TEST_P(TableSchemaFields, ATableThatIsNotThereHasNoFieldsAndAnotherUsersIdIsRefused)
{
    dataset::ClientDataSet rows;
    // A missing table is no error: the call returns and leaves the rows empty.
    LoadFieldListRows(rows, QStringLiteral("NoSuchTable"), QString(), 1);
    EXPECT_TRUE(rows.isEmpty());
    // Wide exists and could be read as user 1, so the id 77 is what gets this call refused.
    EXPECT_ANY_THROW(LoadFieldListRows(rows, QStringLiteral("Wide"), QString(), 77));
}

// Runs each test once per engine, with the engine's name in the test name.
INSTANTIATE_TEST_SUITE_P(Engines, TableSchemaFields, ::testing::Values(TestEngine::Sqlite, TestEngine::Postgres),
                         [](const auto& info) { return info.param == TestEngine::Sqlite ? "Sqlite" : "Postgres"; });

} // namespace
} // namespace prismara::testing
