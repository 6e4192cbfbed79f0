/*
 * Runs real programs and checks the exit code handed back, with -1 for one that cannot start or is
 * killed by a signal. Arguments may come as a list or as one quoted string.
 */
#include "framework/core/Process.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

using namespace prismara;

TEST(RunProcess, ReturnsTheExitCode)
{
    EXPECT_EQ(RunProcess("/bin/sh", QStringList{"-c", "exit 3"}), 3);
    EXPECT_EQ(RunProcess("/bin/sh", QString("-c \"exit 4\"")), 4);
    EXPECT_EQ(RunProcess("true", QString()), 0);
}

TEST(RunProcess, ArgumentsReachTheProgramLiterally)
{
    // $1 must arrive as the exact text, never interpreted by a shell.
    const QString tricky = "a; exit 9 $(false) `x` > /dev/null";
    // The extra "sh" fills $0, so the two copies of the text land in $1 and $2.
    EXPECT_EQ(RunProcess("/bin/sh", QStringList{"-c", "[ \"$1\" = \"$2\" ] && exit 0 || exit 1", "sh", tricky, tricky}), 0);
}

TEST(RunProcess, MissingOrKilledProgramGivesMinusOne)
{
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(RunProcess("/no/such/program", QString()), -1);
    EXPECT_EQ(RunProcess("no-such-program-prismara", QStringList{}), -1);
    EXPECT_EQ(RunProcess(QString(), QString()), -1);
    EXPECT_LT(timer.elapsed(), 5000);
    EXPECT_EQ(RunProcess("/bin/sh", QStringList{"-c", "kill -9 $$"}), -1);
}
