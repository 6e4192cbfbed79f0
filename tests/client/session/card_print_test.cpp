// The print rules decided on the server, on both engines: a table of cases
// (print right x count x expiry x password setting x typed password) gives
// the verdict of CheckCardPrint, and RecordCardPrint counts exactly the
// allowed prints, with their audit row, and leaves the database as it was
// on a refusal.
#include "tests/client/session/MethodServerFixture.h"
#include "common/wire/WireText.h"
#include "framework/core/UserInfo.h"
#include "platform/rpc/RpcError.h"
#include "server/core/DataModule.h"
#include "server/printing/PrintPasswordStore.h"
#include "server/security/PasswordHash.h"
#include "server/security/BoundSql.h"
#include "server/security/LoginThrottle.h"

#include <QDate>
#include <QSqlRecord>

#include <optional>

namespace prismara::testing {
namespace {

constexpr int kPrinter = 30;  // Print_Report only: no data rights
constexpr int kPlain = 31;    // no rights
constexpr int kAdmin = 32;    // GEditPerm

// Each id has its own name, so Test.SetUser, which deletes by id or name, replaces only that
// user's row. Parent 3 is the Staff row that SetUp inserts.
QString UserText(int id)
{
    TzSecUserInfo u;
    u.User_id = id;
    u.Parent_id = 3;
    u.User_name = QStringLiteral("user%1").arg(id);
    u.Print_Report = id == kPrinter;
    u.GEditPerm = id == kAdmin;
    return UserInfoToText(u);
}

// Packs a date as year, month and day digits, so that later dates are larger numbers: 5 March 2024
// is 2024 * 10000 + 3 * 100 + 5 = 20240305. The days are added to the date before packing, because
// adding them to the packed number would not carry over the end of a month.
qint64 DayNumber(int daysFromToday)
{
    const QDate d = QDate::currentDate().addDays(daysFromToday);
    return qint64(d.year()) * 10000 + d.month() * 100 + d.day();
}

// Adds to the server fixture one printable table with two cards and three users with different
// rights. The helpers prepare state and inspect it directly in the database, while the calls under
// test go through admin_ and depend on who is logged in at that moment.
class CardPrint : public MethodServerFixture {
protected:
    void SetUp() override
    {
        MethodServerFixture::SetUp();
        // Cards is registered as table 2, the number the audit row of a print is later checked
        // for. Both cards start with a null count and a null expiry date.
        sql(QStringLiteral(
            "CREATE TABLE Cards (AutoNo integer NOT NULL PRIMARY KEY, Name varchar(50), Exp_date integer, "
            "Print_count integer);"
            "INSERT INTO Table_List (Table_id, Table_Name) VALUES (2, 'Cards');"
            "INSERT INTO Cards (AutoNo, Name) VALUES (1, 'Sara');"
            "INSERT INTO Cards (AutoNo, Name) VALUES (2, 'Omar');"
            "INSERT INTO secUsers (User_id, Parent_id, User_name, Features, Op_Table) VALUES (3, 0, 'Staff', 0, 0)"));
        // Each login writes that user's row, so all three exist from here on. The session is left
        // with kAdmin, the last in the list, so a test logs in as the user it needs before it
        // makes a call.
        for (int id : {kPlain, kPrinter, kAdmin})
            loginAs(UserText(id));
        // The rules, not the guessing throttle, are under test here.
        SetLoginDelayLimits({0, 0});
        ResetLoginThrottle();
    }
    void TearDown() override
    {
        // These limits are not part of the fixture and would otherwise stay in force for later
        // tests in the same process.
        SetLoginDelayLimits({});
        ResetLoginThrottle();
        MethodServerFixture::TearDown();
    }

    // Counts exactly the rows that fingerprint() leaves out, so a wrong guess can be checked
    // without disturbing the comparison of everything else.
    int wrongPasswordRows()
    {
        return count(QStringLiteral("secLog"), QStringLiteral("OP_Remarks LIKE 'Wrong admin print password%'"));
    }

    // Deletes both rows before inserting them, so it can be called again for each case without
    // leaving duplicates. Both values are stored as text, the flag as True or False.
    void settings(bool needPassword, int maxCount)
    {
        sql(QStringLiteral("DELETE FROM Settings WHERE Setting_id IN (136, 137);"
                           "INSERT INTO Settings (Setting_id, Setting_name, Setting_value) VALUES (136, "
                           "'PrintNeedAdminPassword', '%1');"
                           "INSERT INTO Settings (Setting_id, Setting_name, Setting_value) VALUES (137, "
                           "'maxPrint_count', '%2')")
                .arg(needPassword ? QStringLiteral("True") : QStringLiteral("False"))
                .arg(maxCount));
    }

    // No count is written as NULL, which the rules treat differently from 0: with the password
    // setting on and a maximum of 0, a count of 0 asks for the password and NULL does not.
    void record(int autoNo, std::optional<int> count, qint64 expDate)
    {
        sql(QStringLiteral("UPDATE Cards SET Print_count = %1, Exp_date = %2 WHERE AutoNo = %3")
                .arg(count ? QString::number(*count) : QStringLiteral("NULL"))
                .arg(expDate)
                .arg(autoNo));
    }

    // Runs with the rights of the current session, so the caller must be logged in as kAdmin for
    // it to succeed. The text is encoded in the same way as the typed passwords in the print
    // calls.
    bool setPassword(const QString& password)
    {
        return admin_->SetPrintPassword(EncodeSqlText(password));
    }

    // Reads the table directly, since clients are refused it. An empty result is how the tests
    // recognise that nothing is stored.
    QString storedPassword()
    {
        QString value;
        OnWorkerThread([&] {
            value = BoundValue(DM().Conn, QStringLiteral("SELECT Secret_value FROM Server_Secrets WHERE Secret_id = 138"))
                        .toString();
        });
        return value;
    }

    // The rows a print may change, as text.
    QString fingerprint()
    {
        // Every column of every row goes in, with a mark after each value and a line end after
        // each table, so a value that moves to another column or table changes the text. Null and
        // empty values look alike. secUsers is not covered, so a login between two fingerprints
        // does not show through its user row.
        QString text;
        OnWorkerThread([&] {
            for (const char* table : {"Cards", "secLog", "Settings", "Employees", "Server_Secrets"}) {
                // The audit rows of wrong admin passwords are counted apart.
                const QString where = QLatin1String(table) == QLatin1String("secLog")
                                          ? QStringLiteral(" WHERE OP_Remarks NOT LIKE 'Wrong admin print password%'")
                                          : QString();
                // Sorting by the first column keeps the text equal when the database returns
                // unchanged rows in another order.
                QSqlQuery q = RunBound(DM().Conn, QStringLiteral("SELECT * FROM %1%2 ORDER BY 1").arg(QLatin1String(table), where));
                while (q.next())
                    for (int i = 0; i < q.record().count(); ++i)
                        text += q.value(i).toString() + u'|';
                text += u'\n';
            }
        });
        return text;
    }

    // Works on the server's own connection, so the result does not depend on the rights of the
    // logged-in user. Both arguments are pasted into the SQL as they are.
    int count(const QString& table, const QString& condition)
    {
        int n = -1;
        OnWorkerThread([&] {
            n = BoundValue(DM().Conn, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, condition)).toInt();
        });
        return n;
    }
};

// Nothing becomes an empty text, Right the password s3cret and Wrong the text guess. Right is sent
// even in the case where no password has been set, which must still be refused.
enum class Typed { Nothing, Right, Wrong };

// One row of the decision table: the state to prepare, the text to type and the answer expected.
// RecordCardPrint must succeed for verdict '1' only; both 'P' and '0' count as refusals there.
struct PrintCase {
    const char* what;
    int user;
    std::optional<int> count;
    int expiryFromToday;  // days; 0 is today
    bool needPassword;
    int maxCount;
    bool passwordSet;
    Typed typed;
    char verdict;  // '1' printed, 'P' asks for the admin password, '0' refused
};

// The maximum is reached when the stored count equals it: with maximum 2, a count of 1 still
// prints and a count of 2 asks for the password. A count of 1 with 30 days left is refused without
// the print right, while the same count on the expiry day is allowed.
const PrintCase kCases[] = {
    // The expiry rule.
    {"re-print before expiry without the right", kPlain, 1, 30, false, 0, true, Typed::Nothing, '0'},
    {"re-print on the expiry day", kPlain, 1, 0, false, 0, true, Typed::Nothing, '1'},
    {"re-print after expiry", kPlain, 1, -1, false, 0, true, Typed::Nothing, '1'},
    {"re-print before expiry with the right", kPrinter, 1, 30, false, 0, true, Typed::Nothing, '1'},
    {"first print before expiry", kPlain, 0, 30, false, 0, true, Typed::Nothing, '1'},
    {"empty count before expiry", kPlain, std::nullopt, 30, false, 0, true, Typed::Nothing, '1'},
    {"setting off ignores the maximum", kPlain, 9, -1, false, 2, true, Typed::Wrong, '1'},
    // The maximum count and the admin print password.
    {"maximum 0 asks even the first time", kPrinter, 0, -1, true, 0, true, Typed::Nothing, 'P'},
    {"maximum 0 with the password", kPrinter, 0, -1, true, 0, true, Typed::Right, '1'},
    {"maximum 0 with a wrong password", kPrinter, 0, -1, true, 0, true, Typed::Wrong, '0'},
    {"second print under maximum 2", kPrinter, 1, -1, true, 2, true, Typed::Nothing, '1'},
    {"third print past maximum 2", kPrinter, 2, -1, true, 2, true, Typed::Nothing, 'P'},
    {"third print with the password", kPrinter, 2, -1, true, 2, true, Typed::Right, '1'},
    {"empty count is past no maximum", kPrinter, std::nullopt, 30, true, 0, true, Typed::Nothing, '1'},
    {"no password set", kPrinter, 0, -1, true, 0, false, Typed::Right, '0'},
    // With the setting on every print needs the print right.
    {"setting on without the right", kPlain, std::nullopt, -1, true, 5, true, Typed::Nothing, '0'},
    {"setting on, under the maximum, without the right", kPlain, 0, -1, true, 5, true, Typed::Nothing, '0'},
    {"password does not stand in for the right", kPlain, 0, -1, true, 0, true, Typed::Right, '0'},
};

TEST_P(CardPrint, TheRulesDecideAndOnlyAllowedPrintsAreCounted)
{
    // All cases share one database, so each pass sets the password, the settings and card 1
    // afresh. The trace text names the failing case.
    for (const PrintCase& c : kCases) {
        SCOPED_TRACE(c.what);
        // Removes the password of the previous case, which would otherwise still be there in the
        // case that needs none.
        sql(QStringLiteral("DELETE FROM Server_Secrets"));
        if (c.passwordSet) {
            loginAs(UserText(kAdmin));
            ASSERT_TRUE(setPassword(QStringLiteral("s3cret")));
        }
        settings(c.needPassword, c.maxCount);
        record(1, c.count, DayNumber(c.expiryFromToday));
        // Must follow the password step, which needed kAdmin; from here the calls carry the rights
        // of the case's user.
        loginAs(UserText(c.user));
        const QString typed = c.typed == Typed::Nothing ? QString()
                              : c.typed == Typed::Right ? EncodeSqlText(QStringLiteral("s3cret"))
                                                        : EncodeSqlText(QStringLiteral("guess"));
        // Taken after all preparation, so any difference found later comes from the calls under
        // test.
        const QString before = fingerprint();
        // A wrong admin password that was checked leaves an audit row per call.
        const bool guessed = c.typed == Typed::Wrong && c.needPassword && c.passwordSet && c.user == kPrinter;
        const int wrongRows = wrongPasswordRows();
        EXPECT_EQ(admin_->CheckCardPrint(QStringLiteral("Cards"), QStringLiteral("1"), typed), QString(QChar(c.verdict)));
        EXPECT_EQ(fingerprint(), before);  // asking changes nothing else
        // One row after the check and two after the record call below, for the one case where a
        // wrong text is really compared. The other case with a wrong text has the setting off, so
        // it adds none.
        EXPECT_EQ(wrongPasswordRows(), wrongRows + (guessed ? 1 : 0));

        const int logRows = count(QStringLiteral("secLog"), QStringLiteral("Op_Table = 64"));
        const bool recorded = admin_->RecordCardPrint(QStringLiteral("Cards"), 1, typed);
        EXPECT_EQ(recorded, c.verdict == '1');
        EXPECT_EQ(wrongPasswordRows(), wrongRows + (guessed ? 2 : 0));
        if (!recorded) {
            EXPECT_EQ(fingerprint(), before);
            EXPECT_EQ(admin_->ErrorMessage(), QStringLiteral("You don't have permision to act this task"));
            continue;
        }
        // An empty count is taken as 0, so its first print stores 1; a count of 9 becomes 10.
        EXPECT_EQ(count(QStringLiteral("Cards"),
                        QStringLiteral("AutoNo = 1 AND Print_count = %1").arg(c.count.value_or(0) + 1)),
                  1);
        EXPECT_EQ(count(QStringLiteral("secLog"), QStringLiteral("Op_Table = 64")), logRows + 1);
        // Expects exactly one such row in the whole table, which holds only because the log is
        // emptied after each recorded print. Without that, the second allowed print by the same
        // user would find two.
        EXPECT_EQ(count(QStringLiteral("secLog"),
                        QStringLiteral("Op_Table = 64 AND Op_security = 0 AND User_id = %1 AND Auto_No = 1 "
                                       "AND Table_ID = 2 AND OP_Remarks = 'Cards'")
                            .arg(c.user)),
                  1);
        sql(QStringLiteral("DELETE FROM secLog"));
    }
}

TEST_P(CardPrint, EachRecordOfAListHasItsVerdict)
{
    settings(false, 0);
    record(1, 1, DayNumber(30));
    record(2, 0, DayNumber(30));
    loginAs(UserText(kPlain));
    // One verdict for each position asked, in the order asked and with repeats kept. Card 2 has
    // count 0 and may print; card 1 has been printed once and has 30 days left, so it may not: 1,
    // 0, 1.
    EXPECT_EQ(admin_->CheckCardPrint(QStringLiteral("Cards"), QStringLiteral("2,1,2"), {}), QStringLiteral("101"));
    // A key no record has is refused, and a text that is no key is an error.
    EXPECT_EQ(admin_->CheckCardPrint(QStringLiteral("Cards"), QStringLiteral("2,77"), {}), QStringLiteral("10"));
    EXPECT_THROW(admin_->CheckCardPrint(QStringLiteral("Cards"), QStringLiteral("1 OR 1=1"), {}), rpc::RpcError);
    // Only card-holder tables and Employees are printed.
    EXPECT_THROW(admin_->CheckCardPrint(QStringLiteral("Settings"), QStringLiteral("136"), {}), rpc::RpcError);
    // User 3 does exist, so the error comes from the table and not from a missing record.
    EXPECT_THROW(admin_->RecordCardPrint(QStringLiteral("secUsers"), 3, {}), rpc::RpcError);
}

TEST_P(CardPrint, EmployeesFollowTheExpiryRule)
{
    settings(true, 0);  // the password setting is not an employee rule
    sql(QStringLiteral("INSERT INTO Employees (Emp_id, Exp_date, Print_count) VALUES (5, %1, 1);"
                       "INSERT INTO Employees (Emp_id, Exp_date, Print_count) VALUES (6, %2, 1)")
            .arg(DayNumber(30))
            .arg(DayNumber(-1)));
    loginAs(UserText(kPlain));
    // Both have been printed once. Employee 5 has 30 days left and is refused, employee 6 expired
    // yesterday and is allowed. On a card, kPlain would be refused both times with the password
    // setting on.
    EXPECT_EQ(admin_->CheckCardPrint(QStringLiteral("Employees"), QStringLiteral("5,6"), {}), QStringLiteral("01"));
    const QString before = fingerprint();
    EXPECT_FALSE(admin_->RecordCardPrint(QStringLiteral("Employees"), 5, {}));
    EXPECT_EQ(fingerprint(), before);
    EXPECT_TRUE(admin_->RecordCardPrint(QStringLiteral("Employees"), 6, {}));
    EXPECT_EQ(count(QStringLiteral("Employees"), QStringLiteral("Emp_id = 6 AND Print_count = 2")), 1);
    // The remark is a fixed text here, whereas the audit row of a card carries the table name.
    EXPECT_EQ(count(QStringLiteral("secLog"), QStringLiteral("Op_Table = 64 AND Auto_No = 6 AND User_id = %1 AND "
                                                             "OP_Remarks = 'Employee Printed'")
                                                  .arg(kPlain)),
              1);
}

TEST_P(CardPrint, ThePrintPasswordIsKeptAsAHashSetByAnAdministrator)
{
    loginAs(UserText(kPrinter));
    // kPrinter may print but lacks GEditPerm; the check below shows that the refused call stored
    // nothing.
    EXPECT_THROW(setPassword(QStringLiteral("mine")), rpc::RpcError);
    EXPECT_TRUE(storedPassword().isEmpty());

    loginAs(UserText(kAdmin));
    ASSERT_TRUE(setPassword(QStringLiteral("s3cret")));
    const QString hash = storedPassword();
    EXPECT_TRUE(hash.startsWith(QStringLiteral("$argon2id$")));
    EXPECT_FALSE(hash.contains(QStringLiteral("s3cret")));
    // An empty text keeps the password set.
    ASSERT_TRUE(setPassword(QString()));
    // Compares the whole string, so even a fresh hash of the same password with another salt would
    // fail.
    EXPECT_EQ(storedPassword(), hash);

    // The verdicts carry no trace of it.
    settings(true, 0);
    // Count 0 against maximum 0 is the state that asks for the password, so the answer comes from
    // a check that involves it.
    record(1, 0, DayNumber(-1));
    loginAs(UserText(kPrinter));
    const QString verdict = admin_->CheckCardPrint(QStringLiteral("Cards"), QStringLiteral("1"), {});
    EXPECT_EQ(verdict, QStringLiteral("P"));
    EXPECT_FALSE(admin_->ErrorMessage().contains(QStringLiteral("argon2")));
}

TEST_P(CardPrint, AHashStillInTheSharedSettingsMovesToTheServerOnStart)
{
    // A database from before: no Server_Secrets, the hash in Settings row 138
    // where every client's settings load reads it.
    QString oldHash;
    OnWorkerThread([&] { oldHash = HashPassword(QStringLiteral("older")); });
    // Two rows share id 138: the shared one with a real hash, and one belonging to user 5 with
    // plain text. The move must keep the first value and remove both rows.
    sql(QStringLiteral("DROP TABLE Server_Secrets;"
                       "INSERT INTO Settings (Setting_id, Setting_name, Setting_value) VALUES (138, 'PrintPassword', '%1');"
                       "INSERT INTO Settings (Setting_id, Setting_name, Setting_value, User_ID) VALUES (138, "
                       "'PrintPassword', 'plain', 5)")
            .arg(oldHash));
    // Runs only the moving step, on a worker thread because it uses DM().
    const auto start = [] { OnWorkerThread([] { KeepPrintPasswordOnServer(DM().Conn); }); };
    start();
    EXPECT_EQ(storedPassword(), oldHash);
    EXPECT_EQ(count(QStringLiteral("Settings"), QStringLiteral("Setting_id = 138")), 0);
    const QString after = fingerprint();
    start();  // the next start finds nothing to do
    // The fingerprint covers both Settings and Server_Secrets, so a second move, a rewritten value
    // or a returned row would show.
    EXPECT_EQ(fingerprint(), after);

    // The moved hash is the one the print check uses, and no client reads it.
    settings(true, 0);
    record(1, 0, DayNumber(-1));
    loginAs(UserText(kPrinter));
    // The old password is accepted although it was never set through SetPrintPassword in this
    // test, so the moved hash still verifies.
    EXPECT_EQ(admin_->CheckCardPrint(QStringLiteral("Cards"), QStringLiteral("1"), EncodeSqlText(QStringLiteral("older"))),
              QStringLiteral("1"));
    EXPECT_EQ(admin_->CheckCardPrint(QStringLiteral("Cards"), QStringLiteral("1"), EncodeSqlText(QStringLiteral("guess"))),
              QStringLiteral("0"));
    // The refused lookup answers 0, which could also be a value, so the error message is checked
    // as well.
    EXPECT_EQ(admin_->DLookup(QStringLiteral("Server_Secrets"), QStringLiteral("Secret_value"), {}), QStringLiteral("0"));
    EXPECT_FALSE(admin_->ErrorMessage().isEmpty());

    // A value that was never a hash is not carried over.
    sql(QStringLiteral("DELETE FROM Server_Secrets;"
                       "INSERT INTO Settings (Setting_id, Setting_name, Setting_value) VALUES (138, 'PrintPassword', 'plain')"));
    start();
    EXPECT_TRUE(storedPassword().isEmpty());
    // The plain text is dropped from Settings too, not just left out of the secrets.
    EXPECT_EQ(count(QStringLiteral("Settings"), QStringLiteral("Setting_id = 138")), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, CardPrint, ::testing::Values(TestEngine::Sqlite, TestEngine::Postgres),
                         EngineParamName);

} // namespace
} // namespace prismara::testing
