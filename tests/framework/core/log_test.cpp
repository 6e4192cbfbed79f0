/*
 * Tests the append-only program log and the error hook that falls back to it. Lines go to a file
 * in the application folder, which the tests redirect to a temporary one and read back. Errors
 * reach the log while no reporter is installed, and only the reporter once there is one. A log
 * that cannot be written has to fail silently.
 */
#include "tests/support/AppFolderFixture.h"

#include "framework/core/ErrorHook.h"
#include "framework/core/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <thread>
#include <vector>

using namespace prismara;

namespace {

QStringList logLines()
{
    QFile f(LogFileName());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(f.readAll()).split('\n');
    // The text ends with a line break, so splitting leaves an empty last entry that is no line.
    lines.removeLast();
    return lines;
}

} // namespace

TEST_F(AppFolderTest, LogLinesAreAppendedWhole)
{
    WriteLogLine("GetVersion: started");
    WriteLogLine(QStringLiteral("خطأ: رسالة"));
    EXPECT_EQ(logLines(), (QStringList{"GetVersion: started", QStringLiteral("خطأ: رسالة")}));
}

TEST_F(AppFolderTest, LogFromManyThreadsKeepsEveryLine)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 50; ++i)
                WriteLogLine(QStringLiteral("thread %1 line %2 ").arg(t).arg(i) + QString(200, 'x'));
        });
    for (auto& th : threads)
        th.join();
    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 200);
    for (const QString& line : lines)
        EXPECT_TRUE(line.startsWith("thread ") && line.endsWith(QString(200, 'x')));
}

TEST(Log, UnwritableLogIsSilent)
{
    // The log's name is taken by a folder: the line cannot be written.
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    SetAppFolderForTesting(home.path());
    ASSERT_TRUE(QDir().mkpath(LogFileName()));
    QStringList reported;
    SetErrorReporter([&](const QString& text) { reported << text; });
    WriteLogLine("lost");
    // The reporter refers to a local list, so it is removed before that list goes out of scope.
    SetErrorReporter({});
    EXPECT_TRUE(reported.isEmpty()); // no box, no error
    EXPECT_TRUE(QFileInfo(LogFileName()).isDir());
    // Nothing stays locked: the next writable log takes its line at once.
    QTemporaryDir other;
    SetAppFolderForTesting(other.path());
    WriteLogLine("kept");
    EXPECT_EQ(logLines(), QStringList{"kept"});
    // The folder setting outlives the test, while both temporary folders are deleted at its end.
    SetAppFolderForTesting(QString());
}

TEST_F(AppFolderTest, ErrorsGoToTheLogUntilAReporterIsInstalled)
{
    ReportError("disk full");
    QString seen;
    SetErrorReporter([&](const QString& text) { seen = text; });
    ReportError("shown");
    SetErrorReporter({});
    EXPECT_EQ(seen, "shown");
    EXPECT_EQ(logLines(), QStringList{"Error: disk full"});
}
