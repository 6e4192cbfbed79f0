// TMethodAdmin's data-access methods end to end: the client's proxy, TCP on
// loopback, a real server and database of each engine.
#include "tests/client/session/MethodServerFixture.h"
#include "platform/dataset/Delta.h"
#include "platform/dataset/WirePacket.h"
#include "platform/rpc/RpcError.h"
#include "server/core/DataModule.h"
#include "framework/core/LetterPairs.h"
#include "common/wire/WireText.h"

#include <QCborMap>
#include <QCborArray>
#include <QCborValue>

namespace prismara::testing {
namespace {

// The empty subclass gives these tests a suite name of their own, to which the engine parameters
// at the end are attached.
class DataAccess : public MethodServerFixture {};

// Reads the column names from a dataset packet, a CBOR map whose "fields" array holds one map per
// column. Names are lower-cased because PostgreSQL folds unquoted identifiers and SQLite keeps
// their case. A packet that does not parse gives an empty list, not an error.
QStringList PacketFieldNames(const QByteArray& packet)
{
    QStringList names;
    for (const QCborValue& f : QCborValue::fromCbor(packet).toMap().value(QStringLiteral("fields")).toArray())
        names << f.toMap().value(QStringLiteral("name")).toString().toLower();
    return names;
}

TEST_P(DataAccess, NextKeysLookupsAndCounts)
{
    loginWithAllRights();
    EXPECT_EQ(admin_->GetVersion(), QStringLiteral("1.0.63"));
    // With no rows to take a maximum from, numbering starts at 1.
    EXPECT_EQ(admin_->Get_Next_ID(QStringLiteral("ValueLists"), QStringLiteral("List_id"), QString()), 1);
    // A lookup that finds no row answers the text "0", not an empty string.
    EXPECT_EQ(admin_->DLookup(QStringLiteral("ValueLists"), QStringLiteral("List_name"), QString()), QStringLiteral("0"));
    EXPECT_EQ(admin_->DCount(QStringLiteral("ValueLists"), QString()), 0);

    sql(QStringLiteral("Insert Into ValueLists (List_id, List_name) Values (4, 'Colours');"
                       "Insert Into ValueLists (List_id, List_name) Values (9, 'Jobs')"));
    // The highest id, 9, plus one gives 10; neither the row count nor the gap after 4 matters.
    EXPECT_EQ(admin_->Get_Next_ID(QStringLiteral("ValueLists"), QStringLiteral("List_id"), QString()), 10);
    // The condition leaves only id 4, so the next key is 5. Bracketed names have to work on both
    // engines.
    EXPECT_EQ(admin_->Get_Next_ID(QStringLiteral("[ValueLists]"), QStringLiteral("[List_id]"), QStringLiteral("List_id < 5")), 5);
    EXPECT_EQ(admin_->DLookup(QStringLiteral("ValueLists"), QStringLiteral("List_name"), QStringLiteral("List_id=9")),
              QStringLiteral("Jobs"));
    EXPECT_EQ(admin_->DCount(QStringLiteral("ValueLists"), QStringLiteral("List_name like 'C%'")), 1);
    // PostgreSQL stores the unquoted table name in lower case, so the check has to ask for it that
    // way there.
    EXPECT_TRUE(admin_->CheckIfTableExist(isPostgres() ? QStringLiteral("valuelists") : QStringLiteral("ValueLists")));
    EXPECT_FALSE(admin_->CheckIfTableExist(QStringLiteral("NoSuchTable")));

    // A lookup whose query fails answers "0" and keeps the database's text.
    EXPECT_EQ(admin_->DLookup(QStringLiteral("ValueLists"), QStringLiteral("NoColumn"), QString()), QStringLiteral("0"));
    EXPECT_FALSE(admin_->ErrorMessage().isEmpty());
    // The password column is never read out.
    EXPECT_EQ(admin_->DLookup(QStringLiteral("secUsers"), QStringLiteral("User_pass"), QString()), QStringLiteral("0"));
}

TEST_P(DataAccess, ValueListsAsTextAndTheirDeletion)
{
    loginWithAllRights();
    sql(QStringLiteral("Insert Into ValueLists (List_id, List_name) Values (3, 'Colours');"
                       "Insert Into ValueListsD (List_id, Row_id, Row_data) Values (3, 2, 'Blue');"
                       "Insert Into ValueListsD (List_id, Row_id, Row_data) Values (3, 1, 'Red')"));
    // The old text shows that GetList replaces its output argument. For list 8, which has no rows,
    // the call still succeeds and leaves the text empty.
    QString list = QStringLiteral("stale");
    EXPECT_TRUE(admin_->GetList(3, list));
    // The rows went in as 2 then 1 and come back ordered by Row_id, each as number, dot and text,
    // joined by a bar.
    EXPECT_EQ(list, QStringLiteral("1.Red|2.Blue"));
    EXPECT_TRUE(admin_->GetList(8, list));
    EXPECT_EQ(list, QString());

    // One call removes both the list's header row and its items, as the two counts below confirm.
    EXPECT_TRUE(admin_->DeleteVlaueLists(3, 1, QStringLiteral("Value_Lists")));
    EXPECT_EQ(admin_->DCount(QStringLiteral("ValueListsD"), QString()), 0);
    EXPECT_EQ(admin_->DCount(QStringLiteral("ValueLists"), QString()), 0);
}

TEST_P(DataAccess, DeletesNeedTheRightAndAHarmlessName)
{
    sql(QStringLiteral("Insert Into ValueLists (List_id, List_name) Values (1, 'A');"
                       "Insert Into ValueLists (List_id, List_name) Values (2, 'B')"));
    // A user with every right but Delete_Data.
    loginAs(QStringLiteral("5|clerk|1|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE|FALSE|TRUE|TRUE|TRUE"));
    // A missing right reaches the client as an exception, whereas a refused name further down
    // gives a plain false or 0.
    EXPECT_THROW(admin_->DeleteRecord(QStringLiteral("ValueLists"), QStringLiteral("List_id=1")), rpc::RpcError);
    EXPECT_THROW(admin_->DeleteVlaueLists(1, 5, QStringLiteral("Value_Lists")), rpc::RpcError);
    EXPECT_EQ(admin_->DCount(QStringLiteral("ValueLists"), QString()), 2);

    loginWithAllRights();
    // All rights are granted now, so only the table name can be the cause of the refusal.
    EXPECT_FALSE(admin_->DeleteRecord(QStringLiteral("ValueLists;Delete From ValueLists"), QStringLiteral("1=1")));
    // The table holds two rows, so 0 means the name was not accepted as a table. The next count
    // shows that the appended Delete did not run either.
    EXPECT_EQ(admin_->DCount(QStringLiteral("ValueLists; Delete From ValueLists --"), QString()), 0);
    EXPECT_EQ(admin_->DCount(QStringLiteral("ValueLists"), QString()), 2);
    EXPECT_TRUE(admin_->DeleteRecord(QStringLiteral("ValueLists"), QStringLiteral("List_id=1")));
    EXPECT_EQ(admin_->DCount(QStringLiteral("ValueLists"), QString()), 1);
}

TEST_P(DataAccess, ScriptsRunUpToTheFirstFailureAndNeedTheTableRight)
{
    // Here the seventh flag is off, where the delete test turns off the eleventh; the rest of the
    // login is the same.
    loginAs(QStringLiteral("5|clerk|1|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE|FALSE|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE"));
    // The plus sign and the Arabic letter check that the text encoding survives the trip. The
    // second statement fails because its table does not exist.
    const QString script = EncodeSqlText(QStringLiteral(
        "Insert Into ValueLists (List_id, List_name) Values (7, 'Seven + \u0633');Insert Into NoSuchTable Values (1)"));
    EXPECT_THROW(admin_->Exec(script), rpc::RpcError);
    // Without the right the script is refused as a whole, so not even its valid first statement
    // has run.
    EXPECT_EQ(admin_->DCount(QStringLiteral("ValueLists"), QString()), 0);

    loginWithAllRights();
    EXPECT_FALSE(admin_->Exec(script));
    EXPECT_FALSE(admin_->ErrorMessage().isEmpty());
    // The first insert stays although the second statement failed: a script is not rolled back as
    // one unit.
    EXPECT_EQ(admin_->DLookup(QStringLiteral("ValueLists"), QStringLiteral("List_name"), QStringLiteral("List_id=7")),
              QStringLiteral("Seven + \u0633"));
}

TEST_P(DataAccess, ProvidersBelongToTheSessionAndHideThePassword)
{
    loginWithAllRights(2);
    sql(QStringLiteral("Insert Into secUsers (User_id, Parent_id, User_name, User_pass) Values (1, 0, 'admins', 'x');"
                       "Insert Into ValueLists (List_id, List_name) Values (1, 'Apple');"
                       "Insert Into ValueLists (List_id, List_name) Values (2, 'Banana')"));
    // Name, query and condition travel encoded, the name in a different encoding from the SQL. The
    // star in the condition acts as a wildcard, so of Apple and Banana only Apple is left. The
    // provider is opened below as FRUIT, so the case of its name does not matter.
    EXPECT_TRUE(admin_->SetProviderSQLEncr(EncodeLetterPairs(QStringLiteral("Fruit")),
                                           EncodeSqlText(QStringLiteral("Select * From ValueLists")),
                                           EncodeSqlText(QStringLiteral("List_name like 'A*'"))));
    // Calls the server method directly instead of going through the proxy, so the packet can be
    // examined as it was sent.
    const QByteArray packet = connection()
                                  .call(QStringLiteral("Provider.Open"),
                                        {rpc::Value::text(QStringLiteral("FRUIT")), rpc::Value::bytes({})})
                                  .value(0)
                                  .readAllStream();
    const QCborArray rows = QCborValue::fromCbor(packet).toMap().value(QStringLiteral("rows")).toArray();
    ASSERT_EQ(rows.size(), 1);

    // The designed SecUser provider selects every column but never sends the password.
    EXPECT_TRUE(admin_->SetProviderParams(QStringLiteral("SecUser"), QStringLiteral("where User_id > 0")));
    const QByteArray users = connection()
                                 .call(QStringLiteral("Provider.Open"),
                                       {rpc::Value::text(QStringLiteral("SecUser")), rpc::Value::bytes({})})
                                 .value(0)
                                 .readAllStream();
    const QStringList fields = PacketFieldNames(users);
    // This check has to accompany the next one: a packet that failed to parse would have no fields
    // at all, and the missing password column would then prove nothing.
    EXPECT_TRUE(fields.contains(QStringLiteral("user_name")));
    EXPECT_FALSE(fields.contains(QStringLiteral("user_pass")));

    // A delta that sets the password column is refused before anything runs.
    dataset::Delta delta;
    dataset::FieldDef id;
    id.name = QStringLiteral("User_id");
    id.type = dataset::FieldType::Int32;
    dataset::FieldDef pass;
    pass.name = QStringLiteral("User_pass");
    pass.type = dataset::FieldType::String;
    pass.size = 255;
    delta.fields = {id, pass};
    // Both value lists follow the order of delta.fields, id then password, so the row differs only
    // in the password, x against y.
    delta.rows.append(dataset::DeltaRow{dataset::ChangeKind::Modified, {1, QStringLiteral("x")}, {1, QStringLiteral("y")}});
    EXPECT_THROW(connection().call(QStringLiteral("Provider.Apply"),
                                   {rpc::Value::text(QStringLiteral("SecUser")),
                                    rpc::Value::stream(rpc::BytesStream(dataset::encodeDelta(delta)))}),
                 rpc::RpcError);
    // Nor does a condition over it answer.
    EXPECT_EQ(admin_->DLookup(QStringLiteral("secUsers"), QStringLiteral("Count(*)"), QStringLiteral("User_pass='x'")),
              QStringLiteral("0"));
    // One user does have the password x, so an answered count would have been 1. The message shows
    // that "0" stands for a refusal, not for a count.
    EXPECT_FALSE(admin_->ErrorMessage().isEmpty());

    // Another session has none of this session's providers.
    rpc::Connection other;
    // Reusing the first connection's parameters leads to the same server, so only the session
    // differs.
    rpc::ConnectionParams params = connection().params();
    other.open(params);
    other.call(QStringLiteral("Test.SetUser"), {rpc::Value::text(QStringLiteral("1|admin|1"))});
    // The same name opened without trouble in the first session, which still has the provider.
    EXPECT_THROW(other.call(QStringLiteral("Provider.Open"),
                            {rpc::Value::text(QStringLiteral("Fruit")), rpc::Value::bytes({})}),
                 rpc::RpcError);
}

TEST_P(DataAccess, AuditRowsAreTheLoggedInUsers)
{
    loginWithAllRights(4);
    // The session belongs to user 4, so a row in the name of user 9 is refused, and the last count
    // confirms that none was written.
    EXPECT_THROW(admin_->UpdateLogUser(9, 0, 64, QStringLiteral("Print"), 1, 12), rpc::RpcError);
    admin_->UpdateLogUser(4, 0, 64, QStringLiteral("Print"), 1, 12);
    EXPECT_EQ(admin_->DCount(QStringLiteral("secLog"), QStringLiteral("User_id=4 and Op_Table=64")), 1);
    EXPECT_EQ(admin_->DCount(QStringLiteral("secLog"), QStringLiteral("User_id=9")), 0);
}

TEST_P(DataAccess, FileListIndexesAndPreparedCommands)
{
    loginWithAllRights();
    // An index that was never handed out gives false and a message, not an exception.
    EXPECT_FALSE(admin_->FreeFileList(-1));
    EXPECT_FALSE(admin_->ErrorMessage().isEmpty());
    // ErrorMessage was already called above, so its command is prepared and calling it again adds
    // none. ErrorMessageCode is called here for the first time and adds exactly one.
    const int before = admin_->preparedCommandCount();
    admin_->ErrorMessage();
    EXPECT_EQ(admin_->preparedCommandCount(), before);
    admin_->ErrorMessageCode();
    EXPECT_EQ(admin_->preparedCommandCount(), before + 1);
}

// Runs each test in the suite once per engine, so expectations must hold on both or branch on
// isPostgres().
INSTANTIATE_TEST_SUITE_P(Engines, DataAccess, ::testing::Values(TestEngine::Sqlite, TestEngine::Postgres),
                         EngineParamName);

} // namespace
} // namespace prismara::testing
