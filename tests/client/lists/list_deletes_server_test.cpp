// The server's deletes of code list items and value lists, on each engine:
// the count of users and the delete happen together, and refusals change
// nothing.
#include "tests/client/session/MethodServerFixture.h"
#include "platform/rpc/RpcError.h"

namespace prismara::testing {
namespace {

// The fixture takes the engine as its parameter, so each TEST_P below runs once for each engine
// named at the end.
class ListDeletes : public MethodServerFixture {};

// Each flag is TRUE but one, so a refusal for this user can be put down to that single right.
constexpr char kNoDeleteRight[] = "5|clerk|1|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE|FALSE|TRUE|TRUE|TRUE";

TEST_P(ListDeletes, AnItemInUseStaysUntilNoEmployeeUsesIt)
{
    loginWithAllRights();
    // The creation script's lists already hold items 1 to 12 at most.
    sql(QStringLiteral("Insert Into Lists (List_Id, Item_Id, Name_a, Name_e) Values (2, 30, 'a', 'Other');"
                       "Insert Into Lists (List_Id, Item_Id, Name_a, Name_e) Values (5, 30, 'b', 'Clerk');"
                       "Insert Into Lists (List_Id, Item_Id, Name_a, Name_e) Values (8, 2, 'd', 'Visitor');"
                       "Insert Into Employees (Emp_id, Name_e, Religion, Job_id) Values (7, 'Sam', 30, 0)"));
    const QString religion3 = QStringLiteral("List_Id=2 and Item_Id=30");

    // Sam's religion is 30, so the delete answers false with code 2 and does not throw. The count
    // then shows that the item is still there.
    EXPECT_FALSE(admin_->DeleteListItem(2, 30));
    EXPECT_EQ(admin_->ErrorMessageCode(), 2);
    EXPECT_EQ(admin_->DCount(QStringLiteral("Lists"), religion3), 1);

    // The same code in another list is not the employee's religion.
    EXPECT_TRUE(admin_->DeleteListItem(5, 30));
    // Sam's Job_id is 0, so item 30 of list 5 has no user although his Religion is 30.
    EXPECT_EQ(admin_->DCount(QStringLiteral("Lists"), QStringLiteral("List_Id=5 and Item_Id=30")), 0);

    // With Sam moved to religion 1 the same call succeeds, since the users are counted anew for
    // each delete.
    sql(QStringLiteral("Update Employees Set Religion = 1 Where Emp_id = 7"));
    EXPECT_TRUE(admin_->DeleteListItem(2, 30));
    EXPECT_EQ(admin_->DCount(QStringLiteral("Lists"), religion3), 0);

    // List 1 is never touched; list 8's column does not exist, so no one uses it.
    EXPECT_FALSE(admin_->DeleteListItem(1, 1));
    // Code 1 marks a list that may not be changed, apart from the 2 for an item in use.
    EXPECT_EQ(admin_->ErrorMessageCode(), 1);
    EXPECT_EQ(admin_->DCount(QStringLiteral("Lists"), QStringLiteral("List_Id=1 and Item_Id=1")), 1);
    EXPECT_TRUE(admin_->DeleteListItem(8, 2));
    EXPECT_EQ(admin_->DCount(QStringLiteral("Lists"), QStringLiteral("List_Id=8")), 0);
}

TEST_P(ListDeletes, DeletesNeedTheDeleteRight)
{
    sql(QStringLiteral("Insert Into Lists (List_Id, Item_Id, Name_a, Name_e) Values (2, 40, 'a', 'b');"
                       "Insert Into ValueLists (List_id, List_name) Values (3, 'Colours');"
                       "Insert Into ValueListsD (List_id, Row_id, Row_data) Values (3, 1, 'Red')"));
    loginAs(QString::fromLatin1(kNoDeleteRight));
    // A missing right arrives as an exception, unlike an item in use, which is a false result with
    // a code.
    EXPECT_THROW(admin_->DeleteListItem(2, 40), rpc::RpcError);
    // The 5 is this user's own id from the login text, so the refusal comes from the missing right
    // and not from a foreign id.
    EXPECT_THROW(admin_->DeleteVlaueLists(3, 5, QStringLiteral("Value_Lists")), rpc::RpcError);
    loginWithAllRights();
    EXPECT_EQ(admin_->DCount(QStringLiteral("Lists"), QStringLiteral("List_Id=2 and Item_Id=40")), 1);
    // An empty condition counts the whole table, which holds just the one row inserted above.
    EXPECT_EQ(admin_->DCount(QStringLiteral("ValueListsD"), QString()), 1);
    EXPECT_EQ(admin_->DCount(QStringLiteral("ValueLists"), QString()), 1);
}

TEST_P(ListDeletes, AValueListGoesWithItsRowsAndOnlyItsRows)
{
    loginWithAllRights();
    // Both lists have a row with Row_id 1, so a delete that went by Row_id alone would also take
    // 'Large' from list 4.
    sql(QStringLiteral("Insert Into ValueLists (List_id, List_name) Values (3, 'Colours');"
                       "Insert Into ValueLists (List_id, List_name) Values (4, 'Sizes');"
                       "Insert Into ValueListsD (List_id, Row_id, Row_data) Values (3, 1, 'Red');"
                       "Insert Into ValueListsD (List_id, Row_id, Row_data) Values (3, 2, 'Blue');"
                       "Insert Into ValueListsD (List_id, Row_id, Row_data) Values (4, 1, 'Large')"));
    // The second argument is the id of the logged-in user, 1 here; the call with 9 below is
    // refused for it.
    EXPECT_TRUE(admin_->DeleteVlaueLists(3, 1, QStringLiteral("Value_Lists")));
    EXPECT_EQ(admin_->DCount(QStringLiteral("ValueListsD"), QStringLiteral("List_id=3")), 0);
    EXPECT_EQ(admin_->DCount(QStringLiteral("ValueLists"), QStringLiteral("List_id=3")), 0);
    EXPECT_EQ(admin_->DCount(QStringLiteral("ValueListsD"), QStringLiteral("List_id=4")), 1);
    EXPECT_EQ(admin_->DCount(QStringLiteral("ValueLists"), QStringLiteral("List_id=4")), 1);
    // Another user's id is refused.
    EXPECT_THROW(admin_->DeleteVlaueLists(4, 9, QStringLiteral("Value_Lists")), rpc::RpcError);
    EXPECT_EQ(admin_->DCount(QStringLiteral("ValueLists"), QStringLiteral("List_id=4")), 1);
}

// The engine is passed to the fixture as the test's parameter, and EngineParamName turns it into
// the readable end of the test's name.
INSTANTIATE_TEST_SUITE_P(Engines, ListDeletes, ::testing::Values(TestEngine::Sqlite, TestEngine::Postgres),
                         EngineParamName);

} // namespace
} // namespace prismara::testing
