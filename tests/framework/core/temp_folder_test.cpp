/*
 * Checks that emptying the temporary folder deletes the files and links directly inside it, yet
 * leaves subfolders and link targets alone. The tests build real folders with links, clear them
 * and look at what remains. They also cover the switch that gives each process its own subfolder,
 * and the folder names that clearing must refuse.
 */
#include "tests/support/AppFolderFixture.h"

#include "framework/core/TempFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace prismara;

namespace {

void touch(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
}

} // namespace

TEST_F(AppFolderTest, ClearTempFolderRemovesFilesAndLinksButNothingOutside)
{
    QTemporaryDir outside;
    touch(outside.path() + "/keep.txt");
    touch(outside.path() + "/target.txt");

    const QString temp = TempFolder();
    ASSERT_TRUE(QDir().mkpath(temp + "sub"));
    touch(temp + "a.tmp");
    touch(temp + ".hidden");
    touch(temp + "sub/inner.tmp");
    ASSERT_TRUE(QFile::link(outside.path(), temp + "dirlink"));
    ASSERT_TRUE(QFile::link(outside.path() + "/target.txt", temp + "filelink"));
    // The target does not exist, so a check that follows the link would take it for missing and
    // leave it behind.
    ASSERT_TRUE(QFile::link(outside.path() + "/gone", temp + "broken"));

    ClearTempFolder();

    // The System filter is needed for the list to include a broken link; without it a leftover one
    // would go unnoticed.
    EXPECT_EQ(QDir(temp).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{"sub"});
    EXPECT_TRUE(QFile::exists(temp + "sub/inner.tmp"));
    EXPECT_TRUE(QFile::exists(outside.path() + "/keep.txt"));
    EXPECT_TRUE(QFile::exists(outside.path() + "/target.txt"));
}

TEST_F(AppFolderTest, ClearTempFolderWithoutAFolderDoesNothing)
{
    ClearTempFolder();
    EXPECT_FALSE(QDir(TempFolder()).exists());
}

TEST_F(AppFolderTest, TempFilesKeptPerProcessStayOutOfOtherCopiesFolders)
{
    const QString root = folder() + "Temp/";
    // The process id names the subfolder, so copies of the program running at once do not clear
    // each other's files.
    const QString own = root + QString::number(QCoreApplication::applicationPid()) + "/";
    EXPECT_EQ(TempRootFolder(), root);
    EXPECT_EQ(ProcessTempFolder(), own);

    ASSERT_TRUE(QDir().mkpath(root + "4242"));
    touch(root + "4242/other-copy.tmp");
    KeepTempFilesPerProcess();
    EXPECT_EQ(TempFolder(), own);
    EXPECT_TRUE(QDir().mkpath(own));   // no early return while the switch is on
    touch(own + "mine.tmp");
    ClearTempFolder();
    // The switch is global to the process and has to be off again before later tests ask for the
    // folder.
    KeepTempFilesPerProcess(false);

    EXPECT_FALSE(QFile::exists(own + "mine.tmp"));
    EXPECT_TRUE(QFile::exists(root + "4242/other-copy.tmp"));
    EXPECT_EQ(TempFolder(), root);
}

TEST_F(AppFolderTest, ClearFolderRefusesAnEmptyNameAndTheRootFolder)
{
    // An empty name would mean the current folder: make it one with a file.
    QTemporaryDir current;
    touch(current.path() + "/keep.txt");
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(current.path()));
    // The results are stored and checked only after the old current folder is restored, so a
    // failed check cannot leave the process in a folder about to be deleted.
    const bool emptyCleared = ClearFolder(QString());
    const bool blankCleared = ClearFolder(QStringLiteral("  "));
    QDir::setCurrent(before);
    EXPECT_FALSE(emptyCleared);
    EXPECT_FALSE(blankCleared);
    EXPECT_TRUE(QFile::exists(current.path() + "/keep.txt"));

    // "/tmp/.." leads to the root only once the path is resolved, so comparing the plain text with
    // "/" would miss it.
    for (const QString& root : {QStringLiteral("/"), QStringLiteral("//"), QStringLiteral("/tmp/..")})
        EXPECT_FALSE(ClearFolder(root)) << root.toStdString();

    touch(current.path() + "/gone.txt");
    EXPECT_TRUE(ClearFolder(current.path()));
    EXPECT_FALSE(QFile::exists(current.path() + "/gone.txt"));
}
