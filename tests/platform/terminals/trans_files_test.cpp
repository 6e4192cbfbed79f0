/*
 * Tests for transaction text files and for running other programs. A record becomes one
 * comma-separated CRLF line and is parsed back; such lines go into files named after a date and
 * minute, and a count of lines is taken from the file afterwards. The program test runs a real
 * /bin/sh, so it needs a Unix system. The file and program tests each work in a temporary folder
 * of their own.
 */
#include "platform/terminals/OutsideProgram.h"
#include "platform/terminals/TerminalError.h"
#include "platform/terminals/TransFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace prismara::terminals;

namespace {

// The marker for a file that cannot be opened keeps a missing file from comparing equal to an
// empty one.
QByteArray Read(const QString& name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

TEST(TransLine, FollowsTheTransactionLayout)
{
    TEmp_Trans_Rec r;
    r.TransDate = 20240305;
    r.SetBadge(QStringLiteral("00417"));
    r.Minutes = 1022;
    r.State = 1;
    r.ClockId = 3;
    EXPECT_EQ(TransLine(r), QByteArray("20240305,00417,1022,1,3,\r\n"));
    r.Text = QStringLiteral("صورة1");
    EXPECT_EQ(TransLine(r), QByteArray("20240305,00417,1022,1,3,") + QStringLiteral("صورة1").toUtf8() + "\r\n");
    // 25 digits go in and the first 20 stay, so the round trip below compares against the
    // shortened badge.
    r.SetBadge(QStringLiteral("1234567890123456789012345"));
    EXPECT_EQ(r.Badge, QStringLiteral("12345678901234567890"));

    TEmp_Trans_Rec back;
    ASSERT_TRUE(ParseTransLine(QString::fromUtf8(TransLine(r)), back));
    EXPECT_EQ(back.Badge, r.Badge);
    EXPECT_EQ(back.Minutes, 1022);
    EXPECT_EQ(back.State, 1);
    EXPECT_EQ(back.Text, r.Text);
    EXPECT_FALSE(ParseTransLine(QStringLiteral("2024,1,2"), back));
}

TEST(TransLine, DigitsOnly)
{
    EXPECT_TRUE(IsDigitsOnly(QStringLiteral("0123")));
    EXPECT_FALSE(IsDigitsOnly(QString()));
    EXPECT_FALSE(IsDigitsOnly(QStringLiteral("  ")));
    EXPECT_FALSE(IsDigitsOnly(QStringLiteral("12a")));
    EXPECT_FALSE(IsDigitsOnly(QStringLiteral("١٢"))); // Arabic-Indic digits are not 0-9
}

TEST(TransFiles, NamesAreCreatedExclusivelyAndFollowTheMinute)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/Trans/");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QDateTime midnight(QDate(2025, 1, 1), QTime(0, 0));
    const auto clock = [&] { return midnight; };
    EXPECT_EQ(NewTransFileNameIn(folder, QString(), clock), folder + QStringLiteral("20250101_0.Tmp"));
    // The first call created 20250101_0.Tmp, so the same minute now needs a counter: _0 here, then
    // _1. A name that was only returned and not created would come back twice.
    EXPECT_EQ(NewTransFileNameIn(folder, QString(), clock), folder + QStringLiteral("20250101_0_0.Tmp"));
    EXPECT_EQ(NewTransFileNameIn(folder, QString(), clock), folder + QStringLiteral("20250101_0_1.Tmp"));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("20250101_0_1.Tmp")));
    // 9:05 gives 905 and midnight gives 0, as hour * 100 + minute without leading zeros.
    const QDateTime nineOFive(QDate(2025, 1, 1), QTime(9, 5));
    EXPECT_EQ(NewTransFileNameIn(folder, QString(), [&] { return nineOFive; }), folder + QStringLiteral("20250101_905.Tmp"));
    // a free base is taken as it is, a taken one is not
    const QString base = folder + QStringLiteral("mine.Tmp");
    EXPECT_EQ(NewTransFileNameIn(folder, base, clock), base);
    // The base exists since the call before, so the clock's names are tried; the plain one, _0 and
    // _1 are taken, which leaves _2.
    EXPECT_EQ(NewTransFileNameIn(folder, base, clock), folder + QStringLiteral("20250101_0_2.Tmp"));
}

TEST(TransFiles, WritingAppendsAndCountingCountsLines)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("t.Tmp"));
    TEmp_Trans_Rec r;
    r.TransDate = 20240101;
    r.SetBadge(QStringLiteral("1"));
    EXPECT_TRUE(WriteTransLine(name, r));
    EXPECT_TRUE(AppendTransLines(name, {r, r}));
    EXPECT_EQ(CountFileLines(name), 3);
    EXPECT_EQ(Read(name), QByteArray("20240101,1,0,0,0,\r\n").repeated(3));
    EXPECT_FALSE(WriteTransLine(dir.filePath(QStringLiteral("no/such/folder.Tmp")), r));
    QString error;
    EXPECT_FALSE(AppendTransLines(dir.filePath(QStringLiteral("no/such/folder.Tmp")), {r}, &error));
    EXPECT_FALSE(error.isEmpty());

    QFile partial(dir.filePath(QStringLiteral("p.txt")));
    ASSERT_TRUE(partial.open(QIODevice::WriteOnly));
    // The last line has no line end and still counts, so this is 2 and not 1.
    partial.write("a\nb");
    partial.close();
    EXPECT_EQ(CountFileLines(partial.fileName()), 2);
    QFile empty(dir.filePath(QStringLiteral("e.txt")));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    EXPECT_EQ(CountFileLines(empty.fileName()), 0);
    EXPECT_THROW(CountFileLines(dir.filePath(QStringLiteral("missing.txt"))), TerminalError);
}

TEST(OutsideProgram, ArgumentsArriveLiterallyAndTheTimeLimitHolds)
{
    QTemporaryDir dir;
    ProgramRun run;
    run.program = QStringLiteral("/bin/sh");
    // After -c and the script, sh takes the next word as $0 and the one after it as $1. Exit code
    // 7 shows that ran() is about the program having run to its end, not about success.
    run.arguments = {QStringLiteral("-c"), QStringLiteral("printf '%s' \"$1\" > out; exit 7"), QStringLiteral("sh"),
                     QStringLiteral("a b;$(rm -rf /)\n`x`")};
    run.workingFolder = dir.path();
    run.timeLimitMs = 10000;
    ProgramResult r = RunOutsideProgram(run);
    EXPECT_TRUE(r.ran());
    EXPECT_EQ(r.exitCode, 7);
    EXPECT_EQ(Read(dir.filePath(QStringLiteral("out"))), QByteArray("a b;$(rm -rf /)\n`x`"));

    run.arguments = {QStringLiteral("-c"), QStringLiteral("sleep 30")};
    run.timeLimitMs = 300;
    QElapsedTimer t;
    t.start();
    r = RunOutsideProgram(run);
    EXPECT_TRUE(r.timedOut);
    EXPECT_FALSE(r.ran());
    // Far below the 30 seconds of the sleep, so this holds only if the call returned because of
    // the limit.
    EXPECT_LT(t.elapsed(), 10000);

    run.program = dir.filePath(QStringLiteral("missing-program"));
    r = RunOutsideProgram(run);
    EXPECT_FALSE(r.started);
    EXPECT_FALSE(r.error.isEmpty());
}
