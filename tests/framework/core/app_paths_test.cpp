/*
 * Checks where the program looks for its files: a base folder, taken from PRISMARA_HOME or else
 * from the executable's folder, and the names built on it. The folder is cached, so a change to
 * the variable counts only after SetAppFolderForTesting has been called with a null string.
 */
#include "tests/support/AppFolderFixture.h"

#include <QCoreApplication>
#include <QFileInfo>

using namespace prismara;

TEST(AppPaths, DefaultIsTheExecutablesFolderOrPrismaraHome)
{
    SetAppFolderForTesting(QString());
    const QString home = qEnvironmentVariable("PRISMARA_HOME");
    const QString expected = home.isEmpty() ? QCoreApplication::applicationDirPath() + '/' : QFileInfo(home).absoluteFilePath() + '/';
    EXPECT_EQ(AppFolder(), expected);
    EXPECT_EQ(ExeBaseName(), QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
}

TEST(AppPaths, PrismaraHomeNamesTheFolder)
{
    const QByteArray saved = qgetenv("PRISMARA_HOME");
    qputenv("PRISMARA_HOME", "/opt/prismara/home");
    SetAppFolderForTesting(QString()); // forget the cached folder
    EXPECT_EQ(AppFolder(), "/opt/prismara/home/");
    // A null value means the variable was not set, while an empty one was set to nothing; isNull
    // keeps the two apart. The environment belongs to the whole process, so later tests would see
    // a value left behind.
    if (saved.isNull())
        qunsetenv("PRISMARA_HOME");
    else
        qputenv("PRISMARA_HOME", saved);
    SetAppFolderForTesting(QString());
}

TEST_F(AppFolderTest, FilesAndFoldersHangOffTheAppFolder)
{
    InitAppPaths();
    const QString base = ExeBaseName();
    EXPECT_EQ(AppFolder(), folder());
    EXPECT_EQ(IniFileName(), folder() + base + ".ini");
    EXPECT_EQ(LogFileName(), folder() + base + ".LOG");
    EXPECT_EQ(ReportsFolder(), folder() + "Reports/");
    EXPECT_EQ(TempFolder(), folder() + "Temp/");
    EXPECT_EQ(SkinsFolder(), folder() + "Skins/");
    EXPECT_EQ(ButtonsFolder(), folder() + "Graphics/Buttons/");
}
