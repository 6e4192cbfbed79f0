// What one logged-in user may not do to the others, on both engines: set the
// columns the server keeps for card records (the print count, the record
// number, who added it), compact the database without the right or twice at
// once, or go on working once the account has expired.
#include "tests/client/session/MethodServerFixture.h"
#include "common/wire/WireText.h"
#include "framework/core/LetterPairs.h"
#include "framework/core/UserInfo.h"
#include "platform/dataset/WirePacket.h"
#include "platform/rpc/RpcError.h"
#include "server/core/DataModule.h"
#include "server/security/BoundSql.h"

#include <QDate>
#include <QJsonValue>
#include <utility>

namespace prismara::testing {
namespace {

constexpr int kClerk = 40;  // adds and edits records, nothing else
constexpr int kAdmin = 41;  // GEditPerm

// Builds the user text that loginAs and Test.SetUser take. Both users get parent 3, the Staff row
// SetUp inserts, and the same add and edit rights. Apart from id and name they differ only in
// GEditPerm, so a different answer from the server comes down to that right.
QString UserText(int id)
{
    TzSecUserInfo u;
    u.User_id = id;
    u.Parent_id = 3;
    u.User_name = QStringLiteral("user%1").arg(id);
    u.TAdd_Data = true;
    u.Edit_Data = true;
    u.GEditPerm = id == kAdmin;
    return UserInfoToText(u);
}

dataset::FieldDef Field(const char* name, dataset::FieldType type, int size = 0)
{
    dataset::FieldDef f;
    f.name = QString::fromLatin1(name);
    f.type = type;
    f.size = size;
    return f;
}

// Each test starts from one card, Sara, added by user 7 with a print count of 3. User 7 is none of
// the users who log in here, so an overwritten User_ID shows. Changes go through the client's
// connection or admin_, and the outcome is then read straight from the database with row() and
// cards(), not from what the client was told.
class ServerOwned : public MethodServerFixture {
protected:
    void SetUp() override
    {
        MethodServerFixture::SetUp();
        sql(QStringLiteral("CREATE TABLE Cards (AutoNo integer NOT NULL PRIMARY KEY, Name varchar(50), "
                           "User_ID integer, Print_count integer);"
                           "INSERT INTO Table_List (Table_id, Table_Name) VALUES (2, 'Cards');"
                           "INSERT INTO Cards (AutoNo, Name, User_ID, Print_count) VALUES (1, 'Sara', 7, 3);"
                           "INSERT INTO secUsers (User_id, Parent_id, User_name, Features, Op_Table) "
                           "VALUES (3, 0, 'Staff', 0, 0)"));
        loginAs(UserText(kClerk));
        // CardRows is the provider name that apply() sends. The assert matters because several
        // tests expect apply() to throw: with no provider set, they might pass for the wrong
        // reason.
        ASSERT_TRUE(admin_->SetProviderSQLEncr(EncodeLetterPairs(QStringLiteral("CardRows")),
                                               EncodeSqlText(QStringLiteral("Select * From Cards")), QString()));
    }

    // Applies one changed row of Cards (AutoNo, Name, User_ID, Print_count).
    void apply(dataset::ChangeKind kind, const QVector<QVariant>& original, const QVector<QVariant>& current)
    {
        // The fields must stand in the same order as the values in original and current, since the
        // rows carry values without names.
        dataset::Delta delta;
        delta.fields = {Field("AutoNo", dataset::FieldType::Int32), Field("Name", dataset::FieldType::WideString, 50),
                        Field("User_ID", dataset::FieldType::Int32), Field("Print_count", dataset::FieldType::Int32)};
        // An inserted row has an empty original; a modified one carries both the values the client
        // says it read and those it wants. A refusal by the server leaves the call below as an
        // RpcError.
        delta.rows.append(dataset::DeltaRow{kind, original, current});
        connection().call(QStringLiteral("Provider.Apply"),
                          {rpc::Value::text(QStringLiteral("CardRows")),
                           rpc::Value::stream(rpc::BytesStream(dataset::encodeDelta(delta)))});
    }

    // Joins the three columns, so the seeded card reads "Sara|7|3". A number with no record gives
    // an empty text, which matches no expected value.
    QString row(int autoNo)
    {
        QString text;
        // The lambda writes to text by reference, so it has to be finished when OnWorkerThread
        // returns.
        OnWorkerThread([&] {
            QSqlQuery q = RunBound(DM().Conn, QStringLiteral("SELECT Name, User_ID, Print_count FROM Cards WHERE AutoNo = ?"),
                                   {autoNo});
            if (q.next())
                text = QStringLiteral("%1|%2|%3").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
        });
        return text;
    }

    int cards()
    {
        // No table can have -1 rows, so a count that was never made can't pass for a result.
        int n = -1;
        OnWorkerThread([&] { n = BoundValue(DM().Conn, QStringLiteral("SELECT COUNT(*) FROM Cards")).toInt(); });
        return n;
    }
};

TEST_P(ServerOwned, ANewRecordGetsTheServersCountAndUserWhateverTheClientSent)
{
    // The client claims user 99 and a count of -100. The record keeps its number 2 and its name,
    // but is stored with user 40 and count 0.
    apply(dataset::ChangeKind::Inserted, {}, {2, QStringLiteral("Omar"), 99, -100});
    EXPECT_EQ(row(2), QStringLiteral("Omar|%1|0").arg(kClerk));
    // A NULL count would pass the first print without the password.
    apply(dataset::ChangeKind::Inserted, {}, {3, QStringLiteral("Huda"), QVariant(), QVariant()});
    EXPECT_EQ(row(3), QStringLiteral("Huda|%1|0").arg(kClerk));
}

struct RefusedChange {
    const char* what;
    dataset::ChangeKind kind;
    QVector<QVariant> original;
    QVector<QVariant> current;
};

TEST_P(ServerOwned, ChangesOfServerColumnsAreRefusedAndChangeNothing)
{
    const QString sara = QStringLiteral("Sara");
    // Each case is wrong in one column only. The four edits start from the card's true values and
    // change a single one; the two inserts carry the clerk's own id and a count of 0, leaving just
    // the number to object to. 2147483647 is the highest 32-bit integer, so no number after it
    // would fit the column.
    const RefusedChange cases[] = {
        {"a lower print count", dataset::ChangeKind::Modified, {1, sara, 7, 3}, {1, sara, 7, -100}},
        {"a cleared print count", dataset::ChangeKind::Modified, {1, sara, 7, 3}, {1, sara, 7, QVariant()}},
        {"another record number", dataset::ChangeKind::Modified, {1, sara, 7, 3}, {50, sara, 7, 3}},
        {"another adding user", dataset::ChangeKind::Modified, {1, sara, 7, 3}, {1, sara, kClerk, 3}},
        {"a record number far ahead", dataset::ChangeKind::Inserted, {}, {2147483647, sara, kClerk, 0}},
        {"a record number below 1", dataset::ChangeKind::Inserted, {}, {-5, sara, kClerk, 0}},
    };
    for (const RefusedChange& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_THROW(apply(c.kind, c.original, c.current), rpc::RpcError);
        // The cases share one table, so a change that slipped through would also spoil the
        // starting row of those after it. The row check catches edits, the count catches added
        // records.
        EXPECT_EQ(row(1), QStringLiteral("Sara|7|3"));
        EXPECT_EQ(cards(), 1);
    }
    // Other columns stay the clerk's to edit.
    apply(dataset::ChangeKind::Modified, {1, sara, 7, 3}, {1, QStringLiteral("Sarah"), 7, 3});
    EXPECT_EQ(row(1), QStringLiteral("Sarah|7|3"));
}

// The same columns under a script's statements, whatever their spelling: the
// server compares what the statement left with what was there.
TEST_P(ServerOwned, ScriptsCannotSetServerColumns)
{
    TzSecUserInfo designer;
    designer.User_id = 42;
    designer.Parent_id = 3;
    designer.User_name = QStringLiteral("designer");
    // With every data right given, a script that fails below fails because of the columns it
    // touches and not for a missing right.
    designer.TCreateEditTable = designer.TAdd_Data = designer.Edit_Data = designer.Delete_Data = true;
    loginAs(UserInfoToText(designer));
    const auto exec = [&](const char* script) { return admin_->Exec(EncodeSqlText(QString::fromUtf8(script))); };
    // The second script works the count out from itself, 3 - 5 = -2, and has no WHERE. The last
    // takes its rows from a SELECT, so the new number 21 (1 + 20) appears nowhere in its text.
    // User_ID is refused both ways: the designer's own 42 over an existing 7, and 7 on a new
    // record.
    const char* refused[] = {
        "UPDATE Cards SET Print_count = -100 WHERE AutoNo = 1",
        "UPDATE Cards SET Print_count = Print_count - 5, Name = Name",
        "UPDATE Cards SET AutoNo = 50 WHERE AutoNo = 1",
        "UPDATE Cards SET User_ID = 42",
        "INSERT INTO Cards (AutoNo, Name, Print_count) VALUES (9, 'x', -100)",
        "INSERT INTO Cards (AutoNo, Name, User_ID) VALUES (9, 'x', 7)",
        "INSERT INTO Cards (AutoNo, Name, Print_count) SELECT AutoNo + 20, Name, -1 FROM Cards",
    };
    for (const char* script : refused) {
        SCOPED_TRACE(script);
        // Exec reports a refusal by returning false, not by throwing. As the comparison follows
        // the statement, the checks below also have to show that its effect was undone.
        EXPECT_FALSE(exec(script));
        EXPECT_EQ(row(1), QStringLiteral("Sara|7|3"));
        EXPECT_EQ(cards(), 1);
    }
    // What a script may do with the same tables.
    EXPECT_TRUE(exec("UPDATE Cards SET Name = 'Sarah' WHERE AutoNo = 1")) << admin_->ErrorMessage().toStdString();
    EXPECT_TRUE(exec("INSERT INTO Cards (AutoNo, Name) VALUES (9, 'Nada')")) << admin_->ErrorMessage().toStdString();
    // Naming the server's columns is allowed when the values are those the server would give:
    // count 0 and the designer's own id.
    EXPECT_TRUE(exec("INSERT INTO Cards (AutoNo, Name, Print_count, User_ID) VALUES (10, 'Ola', 0, 42)"))
        << admin_->ErrorMessage().toStdString();
    EXPECT_TRUE(exec("DELETE FROM Cards WHERE AutoNo = 10")) << admin_->ErrorMessage().toStdString();
    EXPECT_EQ(row(1), QStringLiteral("Sarah|7|3"));
    // Sarah and Nada remain, since Ola was added and deleted again.
    EXPECT_EQ(cards(), 2);
}

TEST_P(ServerOwned, RepairNeedsTheAdministrationRight)
{
    // Each call passes the id of the user logged in at that moment, so the two differ in the right
    // and not in a mismatched id.
    EXPECT_THROW(admin_->RepairDB(kClerk, nullptr, false), rpc::RpcError);
    loginAs(UserText(kAdmin));
    EXPECT_NO_THROW(admin_->RepairDB(kAdmin, nullptr, false));
}

// Runs `once` at the first progress report it gets: the reporting call is
// then held on the server until it returns.
class AtFirstReport : public rpc::Callback {
public:
    std::function<void()> once;
    QJsonValue execute(const QJsonValue&) override
    {
        if (once)
            std::exchange(once, nullptr)();
        return {};
    }
};

TEST_P(ServerOwned, OneRepairRunsAtATime)
{
    loginAs(UserText(kAdmin));
    rpc::ConnectionParams params;
    params.protocol = rpc::ConnectionParams::Protocol::Tcp;
    params.host = QStringLiteral("127.0.0.1");
    params.port = server_->tcpPort();
    params.tempFolder = appFolder() + QStringLiteral("Temp");
    // The second repair needs a connection of its own, because the first one is still inside its
    // RepairDB call when the callback runs.
    rpc::Connection other;
    other.open(params);
    // Must come before the second repair, which would otherwise be turned away for lack of a login
    // or right instead of for the one already running.
    other.call(QStringLiteral("Test.SetUser"), {rpc::Value::text(UserText(kAdmin))});
    TMethodAdminClient otherAdmin(&other);
    // Stays as it is if the second repair succeeds or the callback never runs, and the check on
    // the message then fails in both cases.
    QString secondError = QStringLiteral("<it ran>");
    auto holder = std::make_shared<AtFirstReport>();
    holder->once = [&] {
        // The error is caught here so that it doesn't travel back through the callback into the
        // first repair, which is expected to finish normally.
        try {
            otherAdmin.RepairDB(kAdmin, nullptr, false);
        } catch (const rpc::RpcError& e) {
            secondError = e.message();
        }
    };
    EXPECT_NO_THROW(admin_->RepairDB(kAdmin, holder, false));
    EXPECT_TRUE(secondError.contains(QStringLiteral("already running"))) << secondError.toStdString();
    // Once the first is done, the next runs.
    EXPECT_NO_THROW(otherAdmin.RepairDB(kAdmin, nullptr, false));
}

TEST_P(ServerOwned, AnAccountThatExpiresIsRefusedAtTheNextCall)
{
    // Shows that the session works beforehand, so the later refusal comes from the expiry. There
    // is no new login in between.
    EXPECT_NO_THROW(admin_->Get_Next_ID(QStringLiteral("Cards"), QStringLiteral("AutoNo"), QString()));
    const QDate yesterday = QDate::currentDate().addDays(-1);
    // The date is stored as one number: year 2031, month 3, day 9 gives 20310000 + 300 + 9 =
    // 20310309. Yesterday is used so that the test doesn't depend on whether the last day itself
    // still counts.
    sql(QStringLiteral("UPDATE secUsers SET Expires = 1, Expire_date = %1 WHERE User_id = %2")
            .arg(yesterday.year() * 10000 + yesterday.month() * 100 + yesterday.day())
            .arg(kClerk));
    try {
        admin_->Get_Next_ID(QStringLiteral("Cards"), QStringLiteral("AutoNo"), QString());
        ADD_FAILURE() << "an expired account was served";
    } catch (const rpc::RpcError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("expired"))) << e.message().toStdString();
    }
    // The same insert with a live account would break no rule on the server's columns, so it is
    // the account that stops it here too.
    EXPECT_THROW(apply(dataset::ChangeKind::Inserted, {}, {2, QStringLiteral("Omar"), kClerk, 0}), rpc::RpcError);
    EXPECT_EQ(cards(), 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, ServerOwned, ::testing::Values(TestEngine::Sqlite, TestEngine::Postgres),
                         EngineParamName);

} // namespace
} // namespace prismara::testing
