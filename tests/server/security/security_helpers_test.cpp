/*
 * Checks the helpers behind login and auditing without a database: log times, the text form of a
 * user's rights, password hashes, the delays after failed logins, and the guard that closes calls
 * until someone has logged in. The delay tests share counters and limits that belong to the whole
 * process. They therefore set their own limits and reset the counters before they start, and put
 * the defaults back when done. Several of them measure real time, so their bounds leave room for a
 * slow machine. The last test points the settings at a temporary folder.
 */
#include "server/security/LoginGuard.h"
#include "server/security/LoginThrottle.h"
#include "server/security/PasswordHash.h"
#include "server/security/SecLog.h"

#include "framework/core/LetterPairs.h"
#include "framework/core/UserInfo.h"
#include "platform/rpc/Session.h"
#include "server/core/SessionUser.h"

#include "framework/core/AppPaths.h"
#include "framework/core/IniSettings.h"

#include <QElapsedTimer>
#include <atomic>
#include <thread>
#include <vector>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace prismara;

// A time becomes one integer of hour, minute, second and hundredth: 9:05:07.250 gives 9 * 1000000
// + 5 * 10000 + 7 * 100 + 25 = 9050725. Milliseconds are cut, not rounded, so 999 gives 99 and
// never spills into the next second, and 9 gives 0.
TEST(SecLogTime, HundredthsOfTheClock)
{
    EXPECT_EQ(LogTimeOf(QTime(9, 5, 7, 250)), 9050725);
    EXPECT_EQ(LogTimeOf(QTime(23, 59, 59, 999)), 23595999);
    EXPECT_EQ(LogTimeOf(QTime(0, 0, 0, 9)), 0);
}

// Goes from masks to flags to text and all the way back, so a flag moved on one side only would
// fail here.
TEST(UserInfoText, RoundTripsTheDocumentedExample)
{
    const QString text = QStringLiteral(
        "7|ali|3|TRUE|FALSE|TRUE|FALSE|FALSE|FALSE|TRUE|FALSE|FALSE|FALSE|FALSE|FALSE|FALSE|FALSE");
    TzSecUserInfo user;
    user.User_id = 7;
    user.User_name = QStringLiteral("ali");
    user.Parent_id = 3;
    // The 5 sets bits 1 and 4 of the features, the first and third flags in the text; the 1 for
    // the table rights sets the seventh.
    RightsFromMasks(5, 1, user);
    EXPECT_EQ(UserInfoToText(user), text);
    EXPECT_EQ(ParseUserInfo(text), user);
    int features = 0, opTable = 0;
    RightsToMasks(ParseUserInfo(text), features, opTable);
    EXPECT_EQ(features, 5);
    EXPECT_EQ(opTable, 1);
}

TEST(PasswordHash, HashesAndOlderLetterPairs)
{
    const QString hash = HashPassword(QStringLiteral("Secret ü"));
    EXPECT_TRUE(IsPasswordHash(hash));
    EXPECT_NE(hash, HashPassword(QStringLiteral("Secret ü")));  // salted
    EXPECT_EQ(VerifyPassword(QStringLiteral("Secret ü"), hash), PasswordCheck::Right);
    EXPECT_EQ(VerifyPassword(QStringLiteral("secret ü"), hash), PasswordCheck::Wrong);

    // The older stored form is recognised by not being a hash. A match is reported as
    // RightButLegacy, which tells the caller that the stored value can be replaced.
    const QString legacy = EncodeLetterPairs(QStringLiteral("Pass1"));
    EXPECT_FALSE(IsPasswordHash(legacy));
    EXPECT_EQ(VerifyPassword(QStringLiteral("Pass1"), legacy), PasswordCheck::RightButLegacy);
    EXPECT_EQ(VerifyPassword(QStringLiteral("pass1"), legacy), PasswordCheck::Wrong);
    // A stored letter-pair text can be turned into a hash without knowing the password; the plain
    // password then matches it as Right, no longer as legacy.
    EXPECT_EQ(VerifyPassword(QStringLiteral("Pass1"), HashLetterPairPassword(legacy)), PasswordCheck::Right);
}

TEST(LoginThrottle, DoublesPerNameUpToTheCapAndClearsOnSuccess)
{
    // The first delay is 20 ms and the cap 70, so four failures give 20, 40, 70 (instead of 80)
    // and 70. The differing spellings of ali show that one counter serves them all.
    SetLoginDelayLimits({20, 70});
    ResetLoginThrottle();
    const int expected[] = {20, 40, 70, 70};
    for (int wait : expected) {
        RecordLoginFailure(QStringLiteral("Ali"));
        EXPECT_EQ(LoginDelayMs(QStringLiteral("aLI")), wait);
    }
    EXPECT_EQ(LoginDelayMs(QStringLiteral("sara")), 0);
    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(WaitBeforeLoginAttempt(QStringLiteral("ali")));
    // The delay is 70 ms; 10 ms of slack are left for the clock.
    EXPECT_GE(timer.elapsed(), 60);
    RecordLoginSuccess(QStringLiteral("ALI"));
    EXPECT_EQ(LoginDelayMs(QStringLiteral("ali")), 0);
    // Empty braces bring back the default limits, which later tests in this process would
    // otherwise not have.
    SetLoginDelayLimits({});
    ResetLoginThrottle();
}

TEST(LoginThrottle, AddressesCountTooAndTheProcessHasACap)
{
    // The third limit is the number of failures per second for the whole process.
    SetLoginDelayLimits({20, 70, 5});
    ResetLoginThrottle();
    // One address guessing many names slows itself, not the names' owners elsewhere.
    for (const char* name : {"a", "b", "c"})
        RecordLoginFailure(QString::fromLatin1(name), QStringLiteral("10.0.0.9"));
    // Name "d" has no failures of its own, so the 70 comes from the address: three failures make
    // 20, 40, then 80 cut to 70. These three checks must come before the next failures, because
    // once the process cap is reached everyone waits.
    EXPECT_EQ(LoginDelayMs(QStringLiteral("d"), QStringLiteral("10.0.0.9")), 70);
    EXPECT_EQ(LoginDelayMs(QStringLiteral("d"), QStringLiteral("10.0.0.1")), 0);
    EXPECT_EQ(LoginDelayMs(QStringLiteral("a"), QStringLiteral("10.0.0.1")), 20);
    // Five failures within a second make every attempt wait out the second.
    for (const char* name : {"e", "f"})
        RecordLoginFailure(QString::fromLatin1(name), QStringLiteral("10.0.0.8"));
    // Both name and address are new, so only the process-wide count, now 3 + 2 = 5, can cause this
    // delay.
    const int delay = LoginDelayMs(QStringLiteral("g"), QStringLiteral("10.0.0.2"));
    EXPECT_GT(delay, 0);
    EXPECT_LE(delay, 1000);
    // A success clears its name only: the address keeps what was guessed from it.
    RecordLoginSuccess(QStringLiteral("a"), QStringLiteral("10.0.0.9"));
    // At least 70 rather than exactly, as the process-wide wait may still be the longer one.
    EXPECT_GE(LoginDelayMs(QStringLiteral("a"), QStringLiteral("10.0.0.9")), 70);
    ResetLoginThrottle();
    EXPECT_EQ(LoginDelayMs(QStringLiteral("d"), QStringLiteral("10.0.0.9")), 0);
    SetLoginDelayLimits({});
}

// Attempts running at once for one address take turns one delay apart, and
// one whose turn lies past the bound is refused at once instead of waiting.
TEST(LoginThrottle, ParallelAttemptsQueueWithinTheBoundOrAreRefused)
{
    SetLoginDelayLimits({40, 100, 0});
    ResetLoginThrottle();
    // Three failures raise the address to its cap: 40, 80, then 160 cut to 100. The attempts below
    // use other names, so only the address holds them back.
    for (int i = 0; i < 3; ++i)
        RecordLoginFailure(QStringLiteral("x%1").arg(i), QStringLiteral("10.0.0.5"));
    EXPECT_EQ(LoginWaitBoundMs(), 100);
    QElapsedTimer timer;
    timer.start();
    // The first takes its 100 ms turn; the next would have to wait 200 ms.
    std::atomic<int> refused{0}, admitted{0};
    std::vector<std::thread> attempts;
    for (int i = 0; i < 4; ++i)
        attempts.emplace_back([&, i] {
            if (WaitBeforeLoginAttempt(QStringLiteral("y%1").arg(i), QStringLiteral("10.0.0.5")))
                ++admitted;
            else
                ++refused;
        });
    // The counters are final only after the joins.
    for (std::thread& t : attempts)
        t.join();
    EXPECT_EQ(admitted, 1);
    EXPECT_EQ(refused, 3);
    EXPECT_LT(timer.elapsed(), 1000);
    SetLoginDelayLimits({});
    ResetLoginThrottle();
}

// Once failures come in at the cap's rate, attempts in progress count
// towards it: a crowd of parallel guesses from many addresses gets no more
// than the cap a second, and nobody waits past a second for a turn. A
// crowd of logins with no failures about passes at once.
TEST(LoginThrottle, TheProcessWideCapHoldsForParallelAttempts)
{
    SetLoginDelayLimits({20, 70, 10});
    ResetLoginThrottle();
    // Starts 40 attempts at once, each with its own name and address, so neither of those delays
    // applies. The prefix length goes into the address (10.1.2.x for "ok", 10.1.5.x for "guess"),
    // which keeps the two crowds apart.
    const auto crowd = [](const QString& prefix, std::atomic<int>& early, std::atomic<int>& refused,
                          std::atomic<qint64>& longestWait, bool fail) {
        QElapsedTimer timer;
        timer.start();
        std::vector<std::thread> attempts;
        for (int i = 0; i < 40; ++i)
            attempts.emplace_back([&, i] {
                QElapsedTimer own;
                own.start();
                const QString name = prefix + QString::number(i);
                const QString address = QStringLiteral("10.1.%1.%2").arg(prefix.size()).arg(i);
                if (!WaitBeforeLoginAttempt(name, address)) {
                    ++refused;
                    return;
                }
                // Counts attempts let through within 900 ms of the crowd's start, well before a
                // one-second wait would end.
                if (timer.elapsed() < 900)
                    ++early;
                longestWait = std::max<qint64>(longestWait, own.elapsed());
                if (fail)
                    RecordLoginFailure(name, address);
                else
                    RecordLoginSuccess(name, address);
            });
        for (std::thread& t : attempts)
            t.join();
    };
    std::atomic<int> early{0}, refused{0};
    std::atomic<qint64> longestWait{0};
    crowd(QStringLiteral("ok"), early, refused, longestWait, false);
    EXPECT_EQ(early, 40);
    EXPECT_EQ(refused, 0);

    // Ten failures under ten names and addresses reach the cap of 10 without slowing any single
    // name or address in the crowd.
    for (int i = 0; i < 10; ++i)
        RecordLoginFailure(QStringLiteral("g%1").arg(i), QStringLiteral("10.2.0.%1").arg(i));
    early = 0;
    longestWait = 0;
    crowd(QStringLiteral("guess"), early, refused, longestWait, true);
    EXPECT_EQ(early, 0);
    // With about 10 turns a second and no wait beyond one second, roughly 30 of the 40 are turned
    // away; 20 is the cautious bound.
    EXPECT_GT(refused, 20);
    EXPECT_LE(longestWait, 1000 + 200);
    SetLoginDelayLimits({});
    ResetLoginThrottle();
}

// The guard answers with an empty text to let a call through and with the refusal message
// otherwise. Method names match in any letter case, as the lower-case login_user shows.
// IsAccountValid stays closed although it also checks a password.
TEST(LoginGuard, OnlyTheLoginCallsBeforeLogin)
{
    rpc::Session session(rpc::Session::Transport::Tcp, QStringLiteral("127.0.0.1"));
    for (const char* open : {"TMethodAdmin.GetVersion", "TMethodAdmin.GetConnectionType", "TMethodAdmin.ErrorMessage",
                             "TUserSecurity.ErrorMessage", "tusersecurity.login_user"})
        EXPECT_TRUE(LoginGuard(session, QString::fromLatin1(open)).isEmpty()) << open;
    for (const char* closed : {"TUserSecurity.GetAccountInfo", "TMethodAdmin.Exec", "Provider.Open",
                               "TUserSecurity.IsAccountValid"})
        EXPECT_EQ(LoginGuard(session, QString::fromLatin1(closed)), u"Please log in first.") << closed;
    TzSecUserInfo user;
    user.User_id = 7;
    SetSessionUser(session, user);
    EXPECT_TRUE(LoginGuard(session, QStringLiteral("TMethodAdmin.Exec")).isEmpty());
}

TEST(LoginThrottle, LimitsComeFromTheIniFile)
{
    QTemporaryDir dir;
    // The folder is empty at first, so the first two reads show the defaults.
    SetAppFolderForTesting(dir.path());
    EXPECT_EQ(ReadLoginDelayLimits().firstMs, 500);
    EXPECT_EQ(ReadLoginDelayLimits().maxMs, 8000);
    WriteIniSetting("Security", "LoginDelayFirstMs", 0);
    // A stored 0 is kept as a real value and not replaced by the default 500.
    EXPECT_EQ(ReadLoginDelayLimits().firstMs, 0);
    // Undone before the temporary folder is deleted at the end of the test.
    SetAppFolderForTesting({});
}
