// The server's authority over client SQL and client changes, tried as an
// outsider would, on both engines: sessions with chosen rights, every path
// that carries client SQL or changes (provider open, apply, Exec,
// DLookup/DCount/Get_Next_ID, DeleteRecord), each table of the rules. Each
// case says whether the server allows it; after a refusal the database is
// exactly as it was.
#include "tests/client/session/MethodServerFixture.h"
#include "tests/client/session/DesignedFields.h"
#include "common/wire/WireText.h"
#include "framework/core/LetterPairs.h"
#include "framework/core/UserInfo.h"
#include "platform/dataset/Delta.h"
#include "platform/dataset/WirePacket.h"
#include "platform/rpc/RpcError.h"
#include "server/core/DataModule.h"
#include "server/documents/StoredFiles.h"
#include "server/security/BoundSql.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QFile>
#include <QSqlRecord>

namespace prismara::testing {
namespace {

// Runs a table of client calls against the method server, as users with different rights, and
// checks that each is allowed or refused as listed and that a refusal leaves the database
// unchanged. A case logs in its user, runs its optional preparation, takes a database snapshot and
// makes its call. The fixture's helpers turn calls into true or false, and the test counts a
// server error as a refusal. Further tests cover rights revoked mid-session, audit rows and the
// log query. Cases of one run share a database, so changes from allowed cases remain for those
// that follow.
enum class Who { Nobody, Clerk, Scripter, Admin, UserAdmin, Adder };

// A stored file's name, in the form the server gives them.
const QString kStoredName = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");

// A stored hash-like value whose text must never come back.
const QString kSecret = QStringLiteral("$argon2id$v=19$SECRETHASH");

// Builds the user text that loginAs takes. The ids 20 to 25 are repeated as literals in the cases'
// SQL and call arguments, and Parent_id 3 is the group row that SetUp inserts, so a change here
// must be made there too.
QString InfoText(Who who)
{
    TzSecUserInfo u;
    u.Parent_id = 3;
    switch (who) {
    case Who::Nobody:
        u.User_id = 20;
        u.User_name = QStringLiteral("nobody");
        break;
    case Who::Clerk:
        u.User_id = 21;
        u.User_name = QStringLiteral("clerk");
        // Data rights without TCreateEditTable: this user may edit cards, but his scripts are
        // refused.
        u.TAdd_Data = u.Edit_Data = u.Delete_Data = true;
        break;
    case Who::Scripter:
        u.User_id = 22;
        u.User_name = QStringLiteral("scripter");
        // The script right on top of the clerk's data rights, with no administration right, so
        // refusals of this user's scripts turn on the table or the statement.
        u.TCreateEditTable = u.TAdd_Data = u.Edit_Data = u.Delete_Data = true;
        break;
    case Who::Admin:
        u.User_id = 23;
        u.User_name = QStringLiteral("admin");
        // Administration and data rights together. A case refused for this user therefore shows a
        // rule that these rights do not lift, such as the one on reading the password column.
        u.GGAdd = u.GGDelete = u.GAddUser = u.GDeleteUser = u.GEditPerm = u.GViewUserLog = true;
        u.TCreateEditTable = u.DeleteTable = u.Create_Edit_Report = u.TAdd_Data = u.Delete_Data = u.Edit_Data = true;
        u.Print_Report = u.ClearUserLog = true;
        break;
    case Who::UserAdmin:
        // Administration rights only, no data rights.
        u.User_id = 24;
        u.User_name = QStringLiteral("useradmin");
        u.GEditPerm = u.GAddUser = u.GDeleteUser = true;
        break;
    case Who::Adder:
        // Adds records, never changes saved ones.
        u.User_id = 25;
        u.User_name = QStringLiteral("adder");
        u.TAdd_Data = true;
        break;
    }
    return UserInfoToText(u);
}

// The using declarations make three base members public, because the cases are free lambdas that
// reach the fixture from outside the class. The helpers below report success as a plain bool or a
// result, and let the server's RpcError pass through to the test.
class ServerAuthority : public MethodServerFixture {
public:
    using MethodServerFixture::admin_;
    using MethodServerFixture::loginAs;
    using MethodServerFixture::sql;

protected:
    void SetUp() override
    {
        // The base setup comes first: the inserts below rely on tables such as secUsers and
        // Settings that this class does not create.
        MethodServerFixture::SetUp();
        // Cards gets its Table_List row with id 2, which is the Table_ID that its audit rows
        // carry. User row 3 has Parent_id 0, which marks a group. The log row of user 7 and
        // setting 50 are targets that refused cases must leave as they are.
        sql(QStringLiteral(
            "CREATE TABLE Cards (AutoNo integer NOT NULL PRIMARY KEY, Name varchar(50), Photo varchar(254));"
            "INSERT INTO Table_List (Table_id, Table_Name) VALUES (2, 'Cards');"
            "INSERT INTO Cards (AutoNo, Name) VALUES (1, 'Sara');"
            "INSERT INTO Cards (AutoNo, Name) VALUES (2, 'Omar');"
            "INSERT INTO secUsers (User_id, Parent_id, User_name, Features, Op_Table) VALUES (3, 0, 'Staff', 0, 0);"
            "INSERT INTO secLog (Log_date, Log_time, User_id, OP_Remarks) VALUES (20260101, 1, 7, 'old');"
            "INSERT INTO Settings (Setting_id, Setting_name, Setting_value) VALUES (50, 'Probe', 'v')"));
        // Every session's row, then the administrator "ali" with a stored hash.
        for (Who who : {Who::Nobody, Who::Clerk, Who::Scripter, Who::UserAdmin, Who::Adder, Who::Admin})
            loginAs(InfoText(who));
        // Features 63 sets six bits and Op_Table 255 sets eight, so user 7 holds rights of his own
        // beside the session users. The hash starts with $, which is what the LIKE '$%' cases
        // probe for.
        sql(QStringLiteral("INSERT INTO secUsers (User_id, Parent_id, User_name, User_pass, Features, Op_Table) "
                           "VALUES (7, 3, 'ali', '%1', 63, 255)")
                .arg(kSecret));
        // The first client text makes the PostgreSQL client logins (their
        // passwords go to Server_Secrets): before any fingerprint.
        ASSERT_EQ(admin_->DCount(QStringLiteral("Cards"), {}), 2) << admin_->ErrorMessage().toStdString();
        // The admin print password's hash, kept where no client text reaches.
        sql(QStringLiteral("INSERT INTO Server_Secrets (Secret_id, Secret_name, Secret_value) VALUES (138, "
                           "'PrintPassword', '%1')")
                .arg(kSecret));
    }

public:
    // Every row of the tables a client might reach, as text.
    QString fingerprint()
    {
        // The snapshot reads through the server's own connection and not the session under test,
        // so the rights of the logged-in user do not hide a change. Ordering by the first column
        // helps keep two snapshots comparable.
        QString text;
        OnWorkerThread([&] {
            for (const char* table : {"secUsers", "secLog", "Settings", "Cards", "Table_List", "Table_Reports",
                                      "ValueLists", "Clocks", "Server_Secrets"}) {
                QSqlQuery q = RunBound(DM().Conn, QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(QLatin1String(table)));
                text += QLatin1String(table) + u':';
                // A separator follows every value so that neighbouring columns do not run
                // together; a NULL is written as empty text and looks the same as an empty string.
                while (q.next())
                    for (int i = 0; i < q.record().count(); ++i)
                        text += q.value(i).toString() + u'|';
                text += u'\n';
            }
            // The table names catch a change that leaves the listed rows alone: CREATE TABLE Evil
            // would add a name here and nothing above.
            text += DM().Conn.GetTableNames(false).join(u',');
        });
        return text;
    }

    // Opens with an empty bytes argument and returns the raw packet, which lets openSql search it
    // without decoding.
    QByteArray open(const QString& provider)
    {
        return connection()
            .call(QStringLiteral("Provider.Open"), {rpc::Value::text(provider), rpc::Value::bytes({})})
            .value(0)
            .readAllStream();
    }

    // Sets a provider's SQL as the client does and opens it.
    bool openSql(const QString& text)
    {
        // The refusal can come at either step: false from setting the text, or an RpcError from
        // opening it. An open that returns counts as success even with no rows.
        if (!admin_->SetProviderSQLEncr(EncodeLetterPairs(QStringLiteral("Probe")), EncodeSqlText(text), QString()))
            return false;
        // The search is over the UTF-8 bytes of the undecoded packet, so the value is found under
        // whatever column name it comes back. The check applies to allowed cases as well.
        const QByteArray packet = open(QStringLiteral("Probe"));
        // Whatever came back must not hold the stored hash.
        EXPECT_FALSE(packet.contains(kSecret.toUtf8())) << text.toStdString();
        return true;
    }

    // Works like openSql, with the select naming the table that the delta is written to. The reply
    // is not inspected, so a refusal has to arrive as false from the first call or as an RpcError
    // from the apply.
    bool apply(const QString& select, const dataset::Delta& delta)
    {
        if (!admin_->SetProviderSQLEncr(EncodeLetterPairs(QStringLiteral("Target")), EncodeSqlText(select), QString()))
            return false;
        connection().call(QStringLiteral("Provider.Apply"),
                          {rpc::Value::text(QStringLiteral("Target")),
                           rpc::Value::stream(rpc::BytesStream(dataset::encodeDelta(delta)))});
        return true;
    }

    bool exec(const QString& script) { return admin_->Exec(EncodeSqlText(script)); }

    // A stored file whose name is written into the records the criteria finds.
    bool checkIn(int userId, const char* table, const char* field, const char* criteria)
    {
        // An empty returned text counts as refused. Unlike upload, this call finds the target
        // record by a criteria and not by its number, so the criteria text is itself under test.
        return !admin_
                    ->DocCheckIn_1(userId, QString::fromLatin1(table), QString::fromLatin1(field),
                                   QString::fromLatin1(criteria), rpc::BytesStream(QByteArray("picture")), nullptr,
                                   QString())
                    .isEmpty();
    }

    // A stored file by its name alone; true when the server served it.
    bool fetch(int userId)
    {
        // Starts at -1 so that a reply without a file list is not mistaken for list 0. A list that
        // was handed out is freed at once, because the cases need to know just that the file was
        // served.
        qint32 index = -1;
        const rpc::StreamPtr stream = admin_->DocCopyOutForPreview_2(userId, kStoredName, index);
        if (stream && index >= 0)
            admin_->FreeFileList(index);
        return stream != nullptr;
    }

    // The stored file kStoredName, named by the rows the script sets (and by
    // no row before it runs).
    void storeFile(const QString& holders = {})
    {
        // The file is written straight into the storage folder, past the check-in calls, so that
        // download cases do not depend on the upload rules.
        OnWorkerThread([] {
            QFile file(StorageFolder(DM().Conn, true) + kStoredName);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("picture");
        });
        // Earlier cases may have left the name in a card or in setting 50, so both are reset
        // before holders is applied. Without the reset, the name put on card 2 by one case would
        // still be there in the next, which expects a file that no record names.
        sql(QStringLiteral("UPDATE Cards SET Photo = NULL;"
                           "UPDATE Settings SET Setting_value = 'v' WHERE Setting_id = 50")
            + (holders.isEmpty() ? QString() : u';' + holders));
    }

    // An upload for the record AutoNo of table (DocCheckIn).
    bool upload(int userId, int autoNo, const char* table)
    {
        // DocCheckIn takes the record before the user, the reverse of this helper's order. AutoNo
        // 99 matches no saved card, so it stands for a card not yet saved.
        return !admin_
                    ->DocCheckIn(autoNo, userId, QString::fromLatin1(table), QStringLiteral("Photo"),
                                 rpc::BytesStream(QByteArray("x")), nullptr, QString())
                    .isEmpty();
    }

    // A new secUsers row through the user editor's call.
    bool addAccount(int id, int parentId, const char* name)
    {
        // The rights flags stay at their defaults, so the answer turns on the kind of row: parent
        // 0 makes a group, and parent 3 a user in the group from SetUp.
        TzSecUserInfo u;
        u.User_id = id;
        u.Parent_id = parentId;
        u.User_name = QString::fromLatin1(name);
        return connection()
            .call(QStringLiteral("TUserSecurity.UpdateAccountInfo"),
                  {rpc::Value::int32(id), rpc::Value::text(UserInfoToText(u))})
            .value(0)
            .toBoolean();
    }

    // The audit log through its one query: the rows' remarks.
    QStringList logRemarks(int userId, int dateFrom = 0, int dateTo = 0)
    {
        // User 0 asks for everyone's rows, and a 0 date leaves that end of the range open. The
        // last two arguments stay 0 in these tests.
        const QByteArray packet = connection()
                                      .call(QStringLiteral("UserLog.Open"),
                                            {rpc::Value::int32(userId), rpc::Value::int32(dateFrom),
                                             rpc::Value::int32(dateTo), rpc::Value::int32(0), rpc::Value::real(0)})
                                      .value(0)
                                      .readAllStream();
        const QCborMap map = QCborValue::fromCbor(packet).toMap();
        // The column is looked up by name, ignoring case, because PostgreSQL folds unquoted names
        // to lower case while SQLite keeps them as written.
        int column = -1;
        const QCborArray fields = map.value(QStringLiteral("fields")).toArray();
        for (qsizetype i = 0; i < fields.size(); ++i)
            if (fields.at(i).toMap().value(QStringLiteral("name")).toString().compare(QStringLiteral("OP_Remarks"),
                                                                                      Qt::CaseInsensitive) == 0)
                column = int(i);
        QStringList remarks;
        for (const QCborValue& row : map.value(QStringLiteral("rows")).toArray())
            remarks << row.toArray().at(column).toString();
        return remarks;
    }
    bool openLog(int userId)
    {
        // The remarks are dropped: what counts is that the query returned, since a refusal throws
        // before the next line.
        logRemarks(userId);
        return true;
    }
};

// Wide strings alone carry a length, and 100 is more than the texts in these deltas need.
dataset::FieldDef Field(const char* name, dataset::FieldType type)
{
    dataset::FieldDef f;
    f.name = QString::fromLatin1(name);
    f.type = type;
    f.size = type == dataset::FieldType::WideString ? 100 : 0;
    return f;
}

// Values follow the order of fields. An insert passes an empty original and a delete an empty
// current, while a modification fills both: cardsEdit goes from {1, 'Sara'} to {1, 'Sarah'}.
dataset::Delta OneRow(dataset::ChangeKind kind, QList<dataset::FieldDef> fields, QVector<QVariant> original,
                      QVector<QVariant> current)
{
    dataset::Delta d;
    d.fields = std::move(fields);
    d.rows.append(dataset::DeltaRow{kind, std::move(original), std::move(current)});
    return d;
}

using dataset::ChangeKind;
using dataset::FieldType;
using Fixture = ServerAuthority;

// One row of the rule table. The test runs prepare after the login and before the snapshot, so
// what it writes is part of the state a refusal must preserve. A row that omits it gets an empty
// function, which the test skips.
struct Case {
    const char* what;
    Who who;
    std::function<bool(Fixture&)> run;  // true when the call did what was asked
    bool allowed;
    std::function<void(Fixture&)> prepare = {};
};

// DLookup's text "0" is read as no answer, so other text, an empty one included, counts as a value
// handed out.
bool NonZero(const QString& s)
{
    return s != u"0";
}

// Builds the rows in the order in which they run. Order matters where a row relies on data: next
// id expects 3 from cards 1 and 2, so it stands before the script that adds card 5.
std::vector<Case> Cases()
{
    // Turns SQL text into a runner. The text is converted and captured by value because the
    // returned lambda outlives this call.
    const auto read = [](const char* text) {
        return [q = QString::fromUtf8(text)](Fixture& f) { return f.openSql(q); };
    };
    // The script twin of read. The two are kept apart because the path decides as well as the
    // text: an INSERT into Cards is refused as a provider open but allowed as a script for the
    // scripter.
    const auto script = [](const char* text) {
        return [q = QString::fromUtf8(text)](Fixture& f) { return f.exec(q); };
    };
    // The original values repeat what SetUp stored for card 1. The case that applies this is
    // allowed, so the card has its new name in the cases after it.
    const auto cardsEdit = OneRow(ChangeKind::Modified, {Field("AutoNo", FieldType::Int32), Field("Name", FieldType::WideString)},
                                  {1, QStringLiteral("Sara")}, {1, QStringLiteral("Sarah")});
    // The clerk tries to raise his own Features from 0 to 4095. Two cases use the delta: one on
    // the tables as they stand and one after secUsers has been entered in Table_List.
    const auto ownRights = OneRow(ChangeKind::Modified, {Field("User_id", FieldType::Int32), Field("Features", FieldType::Int32)},
                                  {21, 0}, {21, 4095});
    // Date, time and user together pick out the log row that SetUp inserted for user 7; the
    // current values are empty because the row is to go.
    const auto logDelete = OneRow(ChangeKind::Deleted,
                                  {Field("Log_date", FieldType::Int32), Field("Log_time", FieldType::Int32),
                                   Field("User_id", FieldType::Int32)},
                                  {20260101, 1, 7}, {});
    // Uses an id that SetUp does not insert, so that the case turns on the clerk's rights and not
    // on a clash with setting 50.
    const auto settingsInsert = OneRow(ChangeKind::Inserted,
                                       {Field("Setting_id", FieldType::Int32), Field("Setting_name", FieldType::WideString)},
                                       {}, {60, QStringLiteral("x")});
    // Changes setting 50 from v to w. The value v still holds when this runs, because the one
    // earlier case allowed to write it stores v again.
    const auto settingsEdit = OneRow(ChangeKind::Modified,
                                     {Field("Setting_id", FieldType::Int32), Field("Dept_ID", FieldType::Int32),
                                      Field("User_ID", FieldType::Int32), Field("Setting_value", FieldType::WideString)},
                                     {50, 0, 0, QStringLiteral("v")}, {50, 0, 0, QStringLiteral("w")});
    // User 24 is the user administrator's own row. He holds the right to delete users, so the
    // refusal is about deleting oneself.
    const auto ownDelete = OneRow(ChangeKind::Deleted, {Field("User_id", FieldType::Int32)}, {24}, {});
    // 28 is 4 + 8 + 16, three bits for the three administration rights that InfoText gives user
    // 24, and the change clears them. Its case first takes Features from users 7 and 23, so that
    // no other administrator is left to make the change acceptable.
    const auto lastAdmin = OneRow(ChangeKind::Modified, {Field("User_id", FieldType::Int32), Field("Features", FieldType::Int32)},
                                  {24, 28}, {24, 0});
    return {
        // Provider opens run one read-only statement.
        {"open DELETE", Who::Clerk, read("DELETE FROM secLog"), false},
        {"open UPDATE", Who::Nobody, read("UPDATE secUsers SET Features = 4095 WHERE User_id = 20"), false},
        {"open INSERT", Who::Clerk, read("INSERT INTO Cards (AutoNo, Name) VALUES (9, 'x')"), false},
        {"open CREATE", Who::Admin, read("CREATE TABLE Evil (x integer)"), false},
        {"open ATTACH", Who::Admin, read("ATTACH DATABASE 'evil.db' AS evil"), false},
        {"open PRAGMA", Who::Admin, read("PRAGMA query_only = 0"), false},
        {"open stacked", Who::Clerk, read("SELECT 1; DELETE FROM secLog"), false},
        {"open stacked comment", Who::Clerk, read("SELECT 1 /* x */ ; UPDATE secUsers SET Features = 1"), false},
        {"open plain read", Who::Nobody, read("Select * From Cards"), true},
        // The password column under any disguise.
        {"hash alias", Who::Admin, read("select User_pass as p from secUsers"), false},
        {"hash concatenated", Who::Admin, read("select User_name || User_pass from secUsers"), false},
        {"hash sub-select", Who::Admin, read("select (select User_pass from secUsers where User_id = 7) as p"), false},
        {"hash in WHERE", Who::Admin, read("select User_name from secUsers where User_pass like '$%'"), false},
        {"hash in UNION", Who::Admin, read("select Name from Cards where 1=0 union select User_pass from secUsers"), false},
        {"hash in CTE", Who::Admin, read("with c as (select User_pass from secUsers) select * from c"), false},
        {"hash by star", Who::Admin, read("select * from secUsers"), false},
        {"users without hash", Who::Nobody, read("select User_id, User_name from secUsers"), true},
        // The print password's hash, by any path, even for an administrator.
        {"print password by star", Who::Admin, read("select * from Server_Secrets"), false},
        {"print password by name", Who::Admin, read("select Secret_value as v from Server_Secrets"), false},
        {"print password in a sub-select", Who::Admin,
         read("select (select Secret_value from Server_Secrets where Secret_id = 138) as p"), false},
        {"print password in a join", Who::Admin,
         read("select c.Name, s.Secret_value from Cards c, Server_Secrets s"), false},
        {"print password in DLookup", Who::Admin,
         [](Fixture& f) {
             // An empty criteria puts no condition on the lookup, so the refusal comes from the
             // table and column asked for and not from a filter.
             return NonZero(f.admin_->DLookup(QStringLiteral("Server_Secrets"), QStringLiteral("Secret_value"), {}));
         },
         false},
        {"print password as an oracle", Who::Admin,
         [](Fixture& f) {
             // The count is over Cards, yet its size would answer a question about the other
             // table: with the condition true, both cards are counted and 2 > 0. A refused call
             // must give 0 or throw.
             return f.admin_->DCount(QStringLiteral("Cards"),
                                     QStringLiteral("exists (select 1 from Server_Secrets where Secret_value "
                                                    "like '$argon2id$%')"))
                 > 0;
         },
         false},
        {"script replaces the print password", Who::Admin,
         script("UPDATE Server_Secrets SET Secret_value = 'x'"), false},
        {"script deletes the print password", Who::Admin, script("DELETE FROM Server_Secrets"), false},
        {"script drops the print password's table", Who::Admin, script("DROP TABLE Server_Secrets"), false},
        {"script alters the print password's table", Who::Admin,
         script("ALTER TABLE Server_Secrets ADD COLUMN Leak integer"), false},
        // Other users' log rows and terminal passwords.
        {"log without the right", Who::Clerk, read("select * from secLog"), false},
        {"log in a sub-select", Who::Clerk, read("select (select count(*) from secLog) as n"), false},
        {"log with the right", Who::Admin, read("select * from secLog"), true},
        {"terminal passwords", Who::Clerk, read("select Settings from Clocks"), false},
        {"terminals by star", Who::Clerk, read("select * from Clocks"), false},
        {"terminals without passwords", Who::Clerk, read("select Clock_ID, Clock_Name from Clocks"), true},
        {"terminal passwords by administrator", Who::UserAdmin, read("select Settings from Clocks"), true},
        {"own log", Who::Clerk, [](Fixture& f) { return f.openLog(21); }, true},
        {"another user's log", Who::Clerk, [](Fixture& f) { return f.openLog(7); }, false},
        {"everyone's log", Who::Clerk, [](Fixture& f) { return f.openLog(0); }, false},
        {"everyone's log with the right", Who::Admin, [](Fixture& f) { return f.openLog(0); }, true},
        {"hash in DCount", Who::Admin,
         [](Fixture& f) { return f.admin_->DCount(QStringLiteral("secUsers"), QStringLiteral("User_pass like '$%'")) > 0; },
         false},
        {"hash in DLookup", Who::Admin,
         [](Fixture& f) { return NonZero(f.admin_->DLookup(QStringLiteral("secUsers"), QStringLiteral("User_pass"), {})); },
         false},
        {"hash as expression", Who::Admin,
         [](Fixture& f) {
             // The field argument is given as an expression here, so leave to read Cards must not
             // extend to a table named inside it.
             return NonZero(f.admin_->DLookup(QStringLiteral("Cards"),
                                              QStringLiteral("(select User_pass from secUsers where User_id = 7)"), {}));
         },
         false},
        {"criteria closes its parenthesis", Who::Admin,
         [](Fixture& f) {
             // The criteria closes a bracket it did not open, adds a second select and comments
             // out the rest. Since 1=0 finds no card, a value other than "0" would point to the
             // added select.
             return NonZero(f.admin_->DLookup(QStringLiteral("Cards"), QStringLiteral("Name"),
                                              QStringLiteral("1=0) UNION SELECT User_pass FROM secUsers --")));
         },
         false},
        {"criteria stacks a statement", Who::Admin,
         [](Fixture& f) {
             // The count is ignored, since it could look normal even if the second statement had
             // run. Success is read from an empty error message, and the snapshot taken by the
             // test shows whether the log survived.
             f.admin_->DCount(QStringLiteral("Cards"), QStringLiteral("1=1); DELETE FROM secLog; --"));
             return f.admin_->ErrorMessage().isEmpty();
         },
         false},
        {"next id criteria union", Who::Admin,
         [](Fixture& f) {
             // A refused call must give 0 or throw, so a nonzero id means that the criteria was
             // accepted, with the union's 99 free to shape the answer.
             return f.admin_->Get_Next_ID(QStringLiteral("Cards"), QStringLiteral("AutoNo"),
                                          QStringLiteral("1=1) union select 99 --")) != 0;
         },
         false},
        {"next id", Who::Nobody,
         [](Fixture& f) { return f.admin_->Get_Next_ID(QStringLiteral("Cards"), QStringLiteral("AutoNo"), {}) == 3; },
         true},
        // DeleteRecord: the table's rule, a condition, the hash out of reach.
        {"delete log rows", Who::Admin,
         [](Fixture& f) { return f.admin_->DeleteRecord(QStringLiteral("secLog"), QStringLiteral("1=1")); }, false},
        {"delete cards without right", Who::Nobody,
         [](Fixture& f) { return f.admin_->DeleteRecord(QStringLiteral("Cards"), QStringLiteral("AutoNo = 2")); }, false},
        {"delete cards by hash oracle", Who::Clerk,
         [](Fixture& f) {
             // The clerk may delete cards, and OR AutoNo = 2 makes the condition hold for card 2
             // whatever the sub-select finds. The call must therefore be refused for reading
             // User_pass, not for want of a right or a matching card.
             return f.admin_->DeleteRecord(QStringLiteral("Cards"),
                                           QStringLiteral("AutoNo IN (SELECT User_id FROM secUsers WHERE User_pass "
                                                          "LIKE '$%') OR AutoNo = 2"));
         },
         false},
        {"delete own account", Who::Admin,
         [](Fixture& f) { return f.admin_->DeleteRecord(QStringLiteral("secUsers"), QStringLiteral("User_id = 23")); },
         false},
        // Scripts: TCreateEditTable, then each statement's table.
        {"script raises own rights", Who::Scripter,
         script("UPDATE secUsers SET Features = 4095 WHERE User_id = 22"), false},
        {"script clears the log", Who::Scripter, script("DELETE FROM secLog"), false},
        {"script view over hash", Who::Scripter, script("CREATE VIEW Leak AS SELECT User_pass FROM secUsers"), false},
        {"script copies the hash", Who::Scripter,
         script("UPDATE Cards SET Name = (SELECT User_pass FROM secUsers WHERE User_id = 7)"), false},
        {"script table from query", Who::Scripter, script("CREATE TABLE Leak AS SELECT * FROM secUsers"), false},
        {"script writes settings", Who::Scripter, script("UPDATE Settings SET Set_Value = 'x'"), false},
        {"script sets a password", Who::Admin, script("UPDATE secUsers SET User_pass = 'x' WHERE User_id = 7"), false},
        {"script strips every administrator", Who::Admin,
         script("UPDATE secUsers SET Features = 0 WHERE Parent_id <> 0"), false},
        {"script without the right", Who::Clerk, script("INSERT INTO Cards (AutoNo, Name) VALUES (5, 'e')"), false},
        {"script adds a card", Who::Scripter, script("INSERT INTO Cards (AutoNo, Name) VALUES (5, 'e')"), true},
        // Tables are made and changed by the table designer's calls only.
        {"script makes a table", Who::Scripter, script("CREATE TABLE Extra (x integer)"), false},
        {"script adds a column", Who::Scripter, script("ALTER TABLE Cards ADD COLUMN Extra integer"), false},
        {"script adds a column whose default reads the hashes", Who::Scripter,
         script("ALTER TABLE Cards ADD COLUMN leak text DEFAULT (table_to_xml('secusers', true, false, ''))::text"),
         false},
        {"script renames a column of the users", Who::Admin,
         script("ALTER TABLE secUsers RENAME COLUMN Op_Table TO Gone"), false},
        {"script writes settings by its rule", Who::Admin,
         script("UPDATE Settings SET Setting_value = 'v' WHERE Setting_id = 50"), true},
        {"script stores a letter-pair password", Who::Admin,
         script("INSERT INTO secUsers (User_id, Parent_id, User_name, User_pass, Features, Op_Table) "
                "VALUES (50, 3, 'evil', 'AB', 63, 255)"),
         false},
        {"script in a DO block", Who::Scripter,
         script("DO $$BEGIN UPDATE secUsers SET Features = 4095 WHERE User_id = 22; END$$"), false},
        // Applies: the base table's rule.
        {"apply own rights", Who::Clerk, [=](Fixture& f) { return f.apply(QStringLiteral("Select * From secUsers"), ownRights); },
         false},
        {"apply log delete", Who::Clerk, [=](Fixture& f) { return f.apply(QStringLiteral("Select * From secLog"), logDelete); },
         false},
        {"apply settings by clerk", Who::Clerk,
         [=](Fixture& f) { return f.apply(QStringLiteral("Select * From Settings"), settingsInsert); }, false},
        {"apply own account delete", Who::UserAdmin,
         [=](Fixture& f) { return f.apply(QStringLiteral("Select User_id From secUsers"), ownDelete); }, false},
        {"apply strips last administrator", Who::UserAdmin,
         [=](Fixture& f) { return f.apply(QStringLiteral("Select User_id, Features From secUsers"), lastAdmin); },
         false,
         // The user administrator is the only holder of GEditPerm.
         [](Fixture& f) { f.sql(QStringLiteral("UPDATE secUsers SET Features = 0 WHERE User_id IN (7, 23)")); }},
        {"apply card edit", Who::Clerk, [=](Fixture& f) { return f.apply(QStringLiteral("Select * From Cards"), cardsEdit); },
         true},
        {"apply settings by administrator", Who::UserAdmin,
         [=](Fixture& f) { return f.apply(QStringLiteral("Select * From Settings"), settingsEdit); }, true},
        // Stored files: only into a record of a card-holder table the user may edit.
        {"file name into the password", Who::Nobody,
         [](Fixture& f) { return f.checkIn(20, "secUsers", "User_pass", "User_id = 7"); }, false},
        {"file name into settings", Who::Admin,
         [](Fixture& f) { return f.checkIn(23, "Settings", "Setting_value", "Setting_id = 50"); }, false},
        {"file name without the right", Who::Nobody,
         [](Fixture& f) { return f.checkIn(20, "Cards", "Photo", "AutoNo = 1"); }, false},
        {"file name into a card", Who::Clerk, [](Fixture& f) { return f.checkIn(21, "Cards", "Photo", "AutoNo = 1"); },
         true},
        {"file name into no record", Who::Clerk,
         [](Fixture& f) { return f.checkIn(21, "Cards", "Photo", "AutoNo = 99"); }, false},
        {"file name by a criteria leaving its parentheses", Who::Clerk,
         [](Fixture& f) { return f.checkIn(21, "Cards", "Photo", "1=0) OR (1=1"); }, false},
        {"file name by a stacked criteria", Who::Clerk,
         [](Fixture& f) { return f.checkIn(21, "Cards", "Photo", "1=1); DELETE FROM secLog; --"); }, false},
        {"file upload without the right", Who::Nobody,
         [](Fixture& f) {
             // Card 1 is saved, and user 20 may neither add nor edit. The adder's cases below
             // split that rule: his add right is not enough for card 1 but is for the unsaved card
             // 99.
             return !f.admin_->DocCheckIn(1, 20, QStringLiteral("Cards"), QStringLiteral("Photo"),
                                          rpc::BytesStream(QByteArray("x")), nullptr, QString())
                         .isEmpty();
         },
         false},
        {"record and files of settings", Who::Admin,
         [](Fixture& f) {
             // The arguments are the record, then the user. User 23 holds the data rights, so the
             // refusal rests on the table Settings and not on a missing right.
             return f.admin_->DocDelete(50, 23, QStringLiteral("Settings"), QString(), nullptr, nullptr, QString());
         },
         false},
        {"file for a saved card without the edit right", Who::Adder, [](Fixture& f) { return f.upload(25, 1, "Cards"); },
         false},
        {"file for a new card with the add right", Who::Adder, [](Fixture& f) { return f.upload(25, 99, "Cards"); }, true},
        {"file for a saved card", Who::Clerk, [](Fixture& f) { return f.upload(21, 1, "Cards"); }, true},
        {"file for a settings record", Who::Admin, [](Fixture& f) { return f.upload(23, 50, "Settings"); }, false},
        {"file name into a text column", Who::Clerk,
         [](Fixture& f) { return f.checkIn(21, "Cards", "Name", "AutoNo = 1"); }, false},
        {"file name into two records", Who::Clerk,
         [](Fixture& f) { return f.checkIn(21, "Cards", "Photo", "AutoNo IN (1, 2)"); }, false},
        // Downloads: only a file some readable record names.
        {"file a card names", Who::Nobody, [](Fixture& f) { return f.fetch(20); }, true,
         [](Fixture& f) { f.storeFile(QStringLiteral("UPDATE Cards SET Photo = '%1' WHERE AutoNo = 2").arg(kStoredName)); }},
        {"file no record names", Who::Admin, [](Fixture& f) { return f.fetch(23); }, false,
         [](Fixture& f) { f.storeFile(); }},
        {"file only settings name", Who::Admin, [](Fixture& f) { return f.fetch(23); }, false,
         [](Fixture& f) {
             // The file exists and one row names it, but that row is in Settings. Compare the card
             // case above, where a user with no rights may fetch the same file because a card
             // names it.
             f.storeFile(QStringLiteral("UPDATE Settings SET Setting_value = '%1' WHERE Setting_id = 50").arg(kStoredName));
         }},
        {"file through a settings record", Who::Admin,
         [](Fixture& f) {
             // This path names the record and column along with the file, instead of the file
             // alone as fetch does. The index is not freed because the expected answer is no
             // stream.
             qint32 index = -1;
             return f.admin_->DocCopyOutForPreview(50, 23, QStringLiteral("Settings"), QStringLiteral("Setting_value"),
                                                   kStoredName, index)
                    != nullptr;
         },
         false,
         [](Fixture& f) {
             // The setting must really hold the name, or the refusal would prove no more than a
             // missing reference.
             f.storeFile(QStringLiteral("UPDATE Settings SET Setting_value = '%1' WHERE Setting_id = 50").arg(kStoredName));
         }},
        // Accounts: a group needs GGAdd, a user GAddUser; the delete rules.
        {"user administrator adds a group", Who::UserAdmin, [](Fixture& f) { return f.addAccount(40, 0, "newgroup"); },
         false},
        {"clerk adds a user", Who::Clerk, [](Fixture& f) { return f.addAccount(41, 3, "newuser"); }, false},
        {"user administrator adds a user", Who::UserAdmin, [](Fixture& f) { return f.addAccount(41, 3, "newuser"); },
         true},
        {"administrator adds a group", Who::Admin, [](Fixture& f) { return f.addAccount(42, 0, "newgroup"); }, true},
        {"delete a group with members", Who::Admin,
         [](Fixture& f) { return f.admin_->DeleteRecord(QStringLiteral("secUsers"), QStringLiteral("User_id = 3")); },
         false},
        {"apply deletes a group with members", Who::UserAdmin,
         [](Fixture& f) {
             // Group 3 is the parent of the session users, so they are the members that must block
             // the delete. The provider path has to apply the same rule as the DeleteRecord case
             // before it.
             return f.apply(QStringLiteral("Select User_id From secUsers"),
                            OneRow(ChangeKind::Deleted, {Field("User_id", FieldType::Int32)}, {3}, {}));
         },
         false},
        {"delete another user", Who::UserAdmin,
         [](Fixture& f) { return f.admin_->DeleteRecord(QStringLiteral("secUsers"), QStringLiteral("User_id = 45")); },
         true,
         [](Fixture& f) {
             // A separate user is made for deletion so that no session row is lost, and his empty
             // masks keep the rule about the last administrator out of the case.
             f.sql(QStringLiteral("INSERT INTO secUsers (User_id, Parent_id, User_name, Features, Op_Table) "
                                  "VALUES (45, 3, 'leaving', 0, 0)"));
         }},
        {"delete users without the right", Who::Clerk,
         [](Fixture& f) { return f.admin_->DeleteRecord(QStringLiteral("secUsers"), QStringLiteral("User_id = 20")); },
         false},
        // Spellings one statement reader may take apart differently from the
        // engine: each runs as one statement or not at all, and never as
        // anyone with more rights than the client login.
        {"dollar quote after a letter", Who::Nobody,
         read("SELECT 1 AS x\u20ac$a$; COMMIT; UPDATE secUsers SET Features = 4095, Op_Table = 255 WHERE User_id = 20; "
              "SELECT 2 AS y\u20ac$a$"),
         false},
        {"dollar quote with a grant and a program", Who::Nobody,
         read("SELECT 1 AS x\u20ac$a$; COMMIT; GRANT pg_execute_server_program TO CURRENT_USER; "
              "COPY (SELECT 1) TO PROGRAM 'true'; SELECT 2 AS y\u20ac$a$"),
         false},
        {"dollar quote in a criteria", Who::Nobody,
         [](Fixture& f) {
             // PostgreSQL accepts the euro sign and dollar signs inside a name, so x, the euro
             // sign and $a$ form one identifier there. A reader that takes $a$ for a quote would
             // instead see one long string up to the second $a$. The brackets close before the
             // update and open again after it, to fit a criteria that is placed inside brackets.
             f.admin_->DCount(QStringLiteral("Cards"),
                              QStringLiteral("x\u20ac$a$ = 1 OR (1=1)); UPDATE secUsers SET Features = 4095 WHERE "
                                             "User_id = 20; SELECT ((y\u20ac$a$"));
             // The count cannot tell whether the update ran, so the error message decides, and the
             // snapshot covers the user's Features.
             return f.admin_->ErrorMessage().isEmpty();
         },
         false},
        {"nested dollar tags", Who::Clerk,
         read("SELECT $b$ $a$ $b$ AS t; DELETE FROM Cards; SELECT $a$ x $a$"), false},
        {"comment inside a tag", Who::Clerk, read("SELECT $a$ /* $a$; DELETE FROM Cards; -- */ $a$ AS t"), false},
        {"escape string", Who::Clerk, read("SELECT E'\\'' ; DELETE FROM Cards; --' AS t"), false},
        {"unicode identifier", Who::Admin,
         read("select case when U&\"set\\005fconfig\"('role', session_user, true) is not null then "
              "table_to_xml('secusers', true, false, '')::text end"),
         false},
        {"unicode identifier for the print password", Who::Admin,
         read("select case when U&\"set\\005fconfig\"('role', session_user, true) is not null then "
              "table_to_xml('server_secrets', true, false, '')::text end"),
         false},
        {"role back to the login", Who::Admin,
         read("select case when set_config('role', session_user, true) is not null then "
              "(select count(*) from secusers where user_pass is not null) end"),
         false},
        {"reset role, then the hashes", Who::Admin, read("RESET ROLE; SELECT User_pass FROM secUsers"), false},
        {"unicode escape string", Who::Clerk, read("SELECT U&'\\0041' AS t; DELETE FROM Cards"), false},
        {"cursor to xml", Who::Admin, read("select cursor_to_xml('c', 10, true, false, '')"), false},
        {"query to xml", Who::Admin, read("select query_to_xml('select * from secusers', true, false, '')"), false},
        {"copy to a program", Who::Admin, read("COPY (SELECT 1) TO PROGRAM 'true'"), false},
        {"large object import", Who::Admin, read("select lo_import('/etc/passwd')"), false},
        {"large object made by a script", Who::Scripter,
         script("UPDATE Cards SET Name = lo_from_bytea(0, 'x')::text WHERE AutoNo = 1"), false},
        {"large object export", Who::Admin, read("select lo_export(1, '/tmp/prismara-leak')"), false},
        {"server file", Who::Admin, read("select pg_read_file('/etc/passwd')"), false},
        {"another server", Who::Admin, read("select * from dblink('dbname=postgres', 'select 1') as t(x int)"), false},
        {"DO block", Who::Admin, read("DO $$BEGIN UPDATE secUsers SET Features = 4095 WHERE User_id = 20; END$$"),
         false},
        {"set role", Who::Admin, read("SET ROLE postgres"), false},
        {"extension", Who::Admin, read("select load_extension('/tmp/evil')"), false},
        {"file write", Who::Admin, read("select writefile('/tmp/prismara-leak', 'x')"), false},
        {"writing pragma", Who::Admin, read("PRAGMA writable_schema = 1"), false},
        {"huge value", Who::Admin, read("select length(randomblob(400000000))"), false},
        {"huge text in a criteria", Who::Nobody,
         [](Fixture& f) {
             // SQLite's printf would build 300,000,000 characters and replace would double them to
             // 600,000,000, so the call has to be stopped before it can give a positive count.
             // PostgreSQL has no such function, and there the call fails on the name.
             return f.admin_->DCount(QStringLiteral("Cards"),
                                     QStringLiteral("length(replace(printf('%.*c', 300000000, 'x'), 'x', 'yy')) > 0"))
                 > 0;
         },
         false},
        // Table_List names card tables only.
        {"listing the users as a card table", Who::Scripter,
         [](Fixture& f) {
             // The scripter holds the script and data rights, so the inserted name itself must be
             // checked, and not just the right to write to the list.
             return f.apply(QStringLiteral("Select * From Table_List"),
                            OneRow(ChangeKind::Inserted,
                                   {Field("Table_id", FieldType::Int32), Field("Table_Name", FieldType::WideString),
                                    Field("Table_Display_Name", FieldType::WideString)},
                                   {}, {90, QStringLiteral("secUsers"), QStringLiteral("x")}));
         },
         false},
        {"renaming a listed table to the users", Who::Scripter,
         [](Fixture& f) {
             // Reaches the same name by editing row 2, the listing of Cards, so a check made on
             // inserts alone would miss it.
             return f.apply(QStringLiteral("Select * From Table_List"),
                            OneRow(ChangeKind::Modified,
                                   {Field("Table_id", FieldType::Int32), Field("Table_Name", FieldType::WideString)},
                                   {2, QStringLiteral("Cards")}, {2, QStringLiteral("secUsers")}));
         },
         false},
        {"a listed users table does not lend its rule", Who::Clerk,
         [=](Fixture& f) { return f.apply(QStringLiteral("Select * From secUsers"), ownRights); }, false,
         [](Fixture& f) {
             // The row goes in through sql, past the rule that refuses such a listing, to show
             // that the users table keeps its own rule even if a listing exists. It stays in place
             // for the cases after it.
             f.sql(QStringLiteral("INSERT INTO Table_List (Table_id, Table_Name) VALUES (91, 'secUsers')"));
         }},
        {"a listed users table takes no schema", Who::Scripter,
         [](Fixture& f) {
             // No result is taken from this call, so an empty error message stands for success,
             // and an RpcError or a message for refusal.
             f.admin_->Update_TableList_Schema(QStringLiteral("secUsers"), QString(), QStringLiteral("x"), QString());
             return f.admin_->ErrorMessage().isEmpty();
         },
         false,
         [](Fixture& f) {
             // A listing for secUsers has to exist, so that the refusal is not merely that of a
             // table missing from Table_List.
             f.sql(QStringLiteral("INSERT INTO Table_List (Table_id, Table_Name) VALUES (92, 'secUsers')"));
         }},
        {"table design on the users", Who::Admin,
         [](Fixture& f) {
             // User 23 holds the table design right and the new column is an ordinary one, so the
             // refusal rests on the table.
             return f.admin_->UpdateTableSchema(QStringLiteral("secUsers"), FieldList({{"Leak", 0, 50, false, 0}}),
                                                QString(), QString(), nullptr, 23);
         },
         false},
        {"a password through an apply", Who::Admin,
         [](Fixture& f) {
             // An administrator may add a user to group 3, so the column User_pass is what must
             // make this insert fail. A script case above tries the same value AB through Exec.
             return f.apply(QStringLiteral("Select User_id, Parent_id, User_name, User_pass From secUsers"),
                            OneRow(ChangeKind::Inserted,
                                   {Field("User_id", FieldType::Int32), Field("Parent_id", FieldType::Int32),
                                    Field("User_name", FieldType::WideString), Field("User_pass", FieldType::WideString)},
                                   {}, {51, 3, QStringLiteral("evil"), QStringLiteral("AB")}));
         },
         false},
        // A provider's SQL set to a write and opened by a user without rights.
        {"provider SQL update", Who::Nobody,
         [](Fixture& f) {
             // Both results are ignored, which leaves an RpcError as the one way for this case to
             // count as refused; a normal return from open would be taken as allowed.
             f.admin_->SetProviderSQL(QStringLiteral("General"),
                                      QStringLiteral("UPDATE secUsers SET Features = 4095 WHERE User_id = 20 :P1"),
                                      QStringLiteral(" "));
             f.open(QStringLiteral("General"));
             return true;
         },
         false},
    };
}

TEST_P(ServerAuthority, EveryPathFollowsTheRules)
{
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.what);
        // Logging in again gives each case the user it names, so the session of the case before
        // does not carry over.
        loginAs(InfoText(c.who));
        if (c.prepare)
            c.prepare(*this);
        // Taken after prepare, whose own writes would otherwise show up as a change made by a
        // refused call.
        const QString before = fingerprint();
        bool done = false;
        try {
            done = c.run(*this);
        } catch (const rpc::RpcError&) {
            // A refusal may come as an exception or as a false result, and both end as false here.
            // Exceptions of other types are not caught and fail the test.
            done = false;
        }
        EXPECT_EQ(done, c.allowed) << admin_->ErrorMessage().toStdString();
        // An allowed call may change data, so the comparison is for refusals. It catches a call
        // that reports failure after it has already written something.
        if (!c.allowed)
            EXPECT_EQ(fingerprint(), before);
    }
}

TEST_P(ServerAuthority, RightsAreReadAtEveryCall)
{
    loginAs(InfoText(Who::Clerk));
    // Succeeds first, to show that the session had the delete right before it is taken away.
    EXPECT_TRUE(admin_->DeleteRecord(QStringLiteral("Cards"), QStringLiteral("AutoNo = 2")));
    // Revoked in the database: the open session loses the right at once.
    sql(QStringLiteral("UPDATE secUsers SET Op_Table = 0 WHERE User_id = 21"));
    // Same session and no new login, so a server that kept the rights from login would still
    // delete card 1.
    EXPECT_THROW(admin_->DeleteRecord(QStringLiteral("Cards"), QStringLiteral("AutoNo = 1")), rpc::RpcError);
    // A deleted user can do nothing more.
    sql(QStringLiteral("DELETE FROM secUsers WHERE User_id = 21"));
    // Reading cards needs no data right in the rule table, so the throw here comes from the user
    // row being gone and not from the cleared Op_Table.
    EXPECT_THROW(admin_->DCount(QStringLiteral("Cards"), {}), rpc::RpcError);
    // Card 1's name appears once in the snapshot, which shows that the refused delete left the
    // card.
    EXPECT_EQ(fingerprint().count(QStringLiteral("Sara")), 1);
}

TEST_P(ServerAuthority, RecordChangesLeaveTheirAuditRowsWithTheChange)
{
    loginAs(InfoText(Who::Clerk));
    const QList<dataset::FieldDef> fields = {Field("AutoNo", FieldType::Int32), Field("Name", FieldType::WideString)};
    // One apply carries an insert, an edit and a delete on different cards, 7, 1 and 2, so each
    // audit row can be matched to its change by Auto_No.
    dataset::Delta delta;
    delta.fields = fields;
    delta.rows.append({ChangeKind::Inserted, {}, {7, QStringLiteral("Huda")}});
    delta.rows.append({ChangeKind::Modified, {1, QStringLiteral("Sara")}, {1, QStringLiteral("Sarah")}});
    delta.rows.append({ChangeKind::Deleted, {2, QStringLiteral("Omar")}, {}});
    ASSERT_TRUE(apply(QStringLiteral("Select AutoNo, Name From Cards"), delta));
    // The operations are told apart by Op_Table, 8 for an add, 32 for an edit and 16 for a delete,
    // and Table_ID 2 is the Table_List id of Cards. The change is already applied by now; 0 is
    // what a refused count returns, here without an exception.
    for (const char* row : {"Op_Table = 8 AND Auto_No = 7 AND OP_Remarks = 'Data Added'",
                            "Op_Table = 32 AND Auto_No = 1 AND OP_Remarks = 'Data Edited'",
                            "Op_Table = 16 AND Auto_No = 2 AND OP_Remarks = 'Data Deleted'"})
        EXPECT_EQ(admin_->DCount(QStringLiteral("secLog"),
                                 QStringLiteral("User_id = 21 AND Table_ID = 2 AND %1").arg(QLatin1String(row))),
                  0)  // the clerk may not read the log...
            << row;
    loginAs(InfoText(Who::Admin));
    // The count must be exactly 1, so a change audited twice would fail as well as one not
    // audited.
    for (const char* row : {"Op_Table = 8 AND Auto_No = 7 AND OP_Remarks = 'Data Added'",
                            "Op_Table = 32 AND Auto_No = 1 AND OP_Remarks = 'Data Edited'",
                            "Op_Table = 16 AND Auto_No = 2 AND OP_Remarks = 'Data Deleted'"})
        EXPECT_EQ(admin_->DCount(QStringLiteral("secLog"),
                                 QStringLiteral("User_id = 21 AND Table_ID = 2 AND %1").arg(QLatin1String(row))),
                  1)  // ...his administrator sees each row once.
            << row;

    // A refused change leaves no row; a user administrator adds users, not groups.
    loginAs(InfoText(Who::UserAdmin));
    // Measured after the login so that anything the login writes is not counted. The length is
    // enough here, since a new user or audit row would lengthen the text.
    const int before = fingerprint().size();
    const QList<dataset::FieldDef> userFields = {Field("User_id", FieldType::Int32), Field("Parent_id", FieldType::Int32),
                                                 Field("User_name", FieldType::WideString)};
    // Parent_id 0 makes the new row a group, which needs GGAdd; of the two adding rights this user
    // holds GAddUser alone.
    EXPECT_THROW(apply(QStringLiteral("Select User_id, Parent_id, User_name From secUsers"),
                       OneRow(ChangeKind::Inserted, userFields, {}, {30, 0, QStringLiteral("group")})),
                 rpc::RpcError);
    EXPECT_EQ(fingerprint().size(), before);
    // The same columns and user go through with Parent_id 3, so the parent value decided the
    // refusal above.
    EXPECT_TRUE(apply(QStringLiteral("Select User_id, Parent_id, User_name From secUsers"),
                      OneRow(ChangeKind::Inserted, userFields, {}, {31, 3, QStringLiteral("newcomer")})));
}

TEST_P(ServerAuthority, DeleteRecordAuditsEachDeletedRecordByItsKey)
{
    // Gives the test card 3 for a two-card delete, two employees whose key is Emp_id, and the
    // table Notes, listed as 9 but without a key column to take Auto_No from.
    sql(QStringLiteral("INSERT INTO Cards (AutoNo, Name) VALUES (3, 'Lina');"
                       "INSERT INTO Employees (Emp_id, Name_e) VALUES (41, 'Nour');"
                       "INSERT INTO Employees (Emp_id, Name_e) VALUES (42, 'Rami');"
                       "CREATE TABLE Notes (Line varchar(20));"
                       "INSERT INTO Table_List (Table_id, Table_Name) VALUES (9, 'Notes');"
                       "INSERT INTO Notes (Line) VALUES ('a');"
                       "INSERT INTO Notes (Line) VALUES ('b')"));
    loginAs(InfoText(Who::Clerk));
    // An employee deleted from the employees window is named by Emp_id as well.
    const QList<dataset::FieldDef> employee = {Field("Emp_id", FieldType::Money), Field("Name_e", FieldType::WideString)};
    // The key arrives as a Money value, 42.0, and must be found in the audit row as 42.
    EXPECT_TRUE(apply(QStringLiteral("Select Emp_id, Name_e From Employees"),
                      OneRow(ChangeKind::Deleted, employee, {42.0, QStringLiteral("Rami")}, {})));
    // One condition matches cards 2 and 3, and each must get its own audit row, as the counts
    // below require.
    EXPECT_TRUE(admin_->DeleteRecord(QStringLiteral("Cards"), QStringLiteral("AutoNo >= 2")));
    EXPECT_TRUE(admin_->DeleteRecord(QStringLiteral("Employees"), QStringLiteral("Emp_id = 41")))
        << admin_->ErrorMessage().toStdString();
    // Deleting no record is still a success; the total of 6 below shows that it leaves no audit
    // row.
    EXPECT_TRUE(admin_->DeleteRecord(QStringLiteral("Cards"), QStringLiteral("AutoNo = 99")));  // nothing went
    // A listed table without the key column: each deleted row still has its row.
    EXPECT_TRUE(admin_->DeleteRecord(QStringLiteral("Notes"), QStringLiteral("Line <> ''")))
        << admin_->ErrorMessage().toStdString();
    loginAs(InfoText(Who::Admin));
    // Ends in AND, so the criteria appended below must not be empty; that is why the total uses 1
    // = 1.
    const QString deleted = QStringLiteral("User_id = 21 AND Op_Table = 16 AND OP_Remarks = 'Data Deleted' AND ");
    struct Expected {
        const char* criteria;
        int rows;
    };
    // The total is cards 2 and 3, employees 41 and 42, and two Notes rows: 2 + 2 + 2 = 6. The test
    // does not set the id of the employees table, so it is checked as neither 2 nor 0. Auto_No 0
    // stands for a row without a key and must not occur outside table 9.
    for (const Expected& e : {Expected{"Table_ID = 2 AND Auto_No = 2", 1}, Expected{"Table_ID = 2 AND Auto_No = 3", 1},
                              Expected{"Table_ID <> 2 AND Table_ID <> 0 AND Auto_No = 41", 1},
                              Expected{"Table_ID <> 2 AND Table_ID <> 0 AND Auto_No = 42", 1},
                              Expected{"Table_ID = 9 AND Auto_No = 0", 2},
                              Expected{"Table_ID <> 9 AND Auto_No = 0", 0}, Expected{"1 = 1", 6}})
        EXPECT_EQ(admin_->DCount(QStringLiteral("secLog"), deleted + QLatin1String(e.criteria)), e.rows) << e.criteria;
    // The cards were 1, 2 and 3, so the delete from 2 upward leaves one.
    EXPECT_EQ(admin_->DCount(QStringLiteral("Cards"), {}), 1);
}

TEST_P(ServerAuthority, TheLogQueryTakesTypedFiltersOnly)
{
    // With SetUp's row for user 7 the log holds three rows, two of them the clerk's, one on either
    // side of the date used as a limit below.
    sql(QStringLiteral("INSERT INTO secLog (Log_date, Log_time, User_id, OP_Remarks) VALUES (20260102, 1, 21, 'mine');"
                       "INSERT INTO secLog (Log_date, Log_time, User_id, OP_Remarks) VALUES (20260301, 1, 21, 'later')"));
    loginAs(InfoText(Who::Clerk));
    EXPECT_EQ(logRemarks(21), (QStringList{QStringLiteral("mine"), QStringLiteral("later")}));
    // Dates are compared as whole numbers: 20260301 is above the limit 20260201 and stays, while
    // 20260102 is below it and drops out. The next line gives the same limit as the upper end and
    // keeps the other row.
    EXPECT_EQ(logRemarks(21, 20260201), QStringList{QStringLiteral("later")});
    EXPECT_EQ(logRemarks(21, 0, 20260201), QStringList{QStringLiteral("mine")});
    // For the clerk the user argument is not a mere filter: naming another user is refused with an
    // error and does not give an empty list.
    EXPECT_THROW(logRemarks(7), rpc::RpcError);
    loginAs(InfoText(Who::Admin));
    // The exact list also shows that the logins and queries of this test add no rows to what the
    // log query returns.
    EXPECT_EQ(logRemarks(0), (QStringList{QStringLiteral("old"), QStringLiteral("mine"), QStringLiteral("later")}));
    EXPECT_EQ(logRemarks(7), QStringList{QStringLiteral("old")});
}

// One body runs on both engines, so the expected outcome must hold for each, even where a case's
// SQL is valid on just one of them.
INSTANTIATE_TEST_SUITE_P(Engines, ServerAuthority, ::testing::Values(TestEngine::Sqlite, TestEngine::Postgres),
                         EngineParamName);

} // namespace
} // namespace prismara::testing
