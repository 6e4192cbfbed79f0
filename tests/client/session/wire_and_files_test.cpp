#include "client/session/ClientFiles.h"
#include "client/session/GeneralSettings.h"
#include "client/session/WireText.h"
#include "framework/core/AppPaths.h"
#include "framework/core/LetterPairs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace prismara {
namespace {

QString ServerSideDecode(const QString& wire)
{
    QString form = DecodeLetterPairs(wire);
    form.replace(QLatin1Char('+'), QLatin1Char(' '));
    return QUrl::fromPercentEncoding(form.toLatin1());
}

TEST(WireText, FormEncodingKeepsTheSafeSetAndEscapesTheRest)
{
    struct Case { QString in; QString out; };
    const Case cases[] = {
        {QString(), QString()},
        {QStringLiteral("Select * from T"), QStringLiteral("Select+*+from+T")},
        {QStringLiteral("a@b!$'()-._"), QStringLiteral("a@b!$'()-._")},
        {QStringLiteral("x=1&y;%"), QStringLiteral("x%3d1%26y%3b%25")},
        {QStringLiteral("ع"), QStringLiteral("%d8%b9")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UrlFormEncode(c.in.toUtf8()), c.out) << c.in.toStdString();
}

TEST(WireText, SqlTextSurvivesTheRoundTripAndNamesAreLetterPairsOnly)
{
    const QString sql = QStringLiteral("select * from T where Name_a = 'علي بن أحمد' and x like '%a+b%'");
    const QString wire = EncodeSqlText(sql);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-P]*$")).match(wire).hasMatch());
    EXPECT_EQ(ServerSideDecode(wire), sql);
    EXPECT_EQ(EncodeSqlText(QString()), QString());
    EXPECT_EQ(DecodeLetterPairs(EncodeNameText(QStringLiteral("Settingdb_"))), QStringLiteral("Settingdb_"));
}

class ClientFilesTest : public ::testing::Test {
protected:
    void SetUp() override { SetAppFolderForTesting(dir_.path()); }
    void TearDown() override { SetAppFolderForTesting(QString()); }
    QTemporaryDir dir_;
};

TEST_F(ClientFilesTest, TempNamesLiveInThisClientsOwnFolder)
{
    const QString name = NewTempFileName(QStringLiteral(".gif"), true);
    const QString folder = ClientTempFolder();
    EXPECT_TRUE(folder.endsWith(QString::number(QCoreApplication::applicationPid()) + QLatin1Char('/')));
    EXPECT_TRUE(name.startsWith(folder));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("/[0-9A-F]{32}\\.gif$")).match(name).hasMatch()) << name.toStdString();
    EXPECT_TRUE(QDir(folder).exists());
    EXPECT_EQ(NewTempFileName(QString(), false).size(), 32);
    EXPECT_NE(NewTempFileName(QString(), false), NewTempFileName(QString(), false));
}

TEST_F(ClientFilesTest, ClearingRemovesFilesAndLinksButNotFoldersOrLinkTargets)
{
    const QString folder = ClientTempFolder();
    QDir().mkpath(folder + QStringLiteral("sub"));
    QFile f(folder + QStringLiteral("a.tmp"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const QString outside = dir_.filePath(QStringLiteral("keep.txt"));
    QFile o(outside);
    ASSERT_TRUE(o.open(QIODevice::WriteOnly));
    o.close();
    ASSERT_TRUE(QFile::link(outside, folder + QStringLiteral("link")));
    ClearClientTempFolder();
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("a.tmp")));
    EXPECT_FALSE(QFileInfo(folder + QStringLiteral("link")).isSymLink());
    EXPECT_TRUE(QFile::exists(outside));
    EXPECT_TRUE(QDir(folder + QStringLiteral("sub")).exists());
}

TEST_F(ClientFilesTest, StaleFoldersOfEndedClientsGoAndOthersStay)
{
    const QString stale = TempFolder() + QStringLiteral("999999999/");
    const QString foreign = TempFolder() + QStringLiteral("keepme/");
    QDir().mkpath(stale);
    QDir().mkpath(foreign);
    QDir().mkpath(ClientTempFolder());
    RemoveStaleClientTempFolders();
    EXPECT_FALSE(QDir(stale).exists());
    EXPECT_TRUE(QDir(foreign).exists());
    EXPECT_TRUE(QDir(ClientTempFolder()).exists());
}

TEST(ClientDates, DayMonthYearTextHasLeadingZeros)
{
    EXPECT_EQ(YMDToDMYText(20240305), QStringLiteral("05/03/2024"));
    EXPECT_EQ(YMDToDMYText(14450101), QStringLiteral("01/01/1445"));
}

TEST(ClientDates, DateFormatUsesTheSeparatorAndAsciiDigitsInBothLanguages)
{
    const TSetupDataRec_ saved = GeneralSetup;
    GeneralSetup.DateFormat = QStringLiteral("dd/mm/yyyy");
    GeneralSetup.DateSeparator = QStringLiteral("/");
    ApplyDateFormat();
    for (Qt::LayoutDirection dir : {Qt::RightToLeft, Qt::LeftToRight}) {
        QApplication::setLayoutDirection(dir);
        EXPECT_EQ(FormatDateText(QDate(2024, 12, 25)), QStringLiteral("25/12/2024"));
    }
    GeneralSetup.DateSeparator = QStringLiteral("-");
    ApplyDateFormat();
    EXPECT_EQ(FormatDateText(QDate(2024, 12, 25)), QStringLiteral("25-12-2024"));
    QApplication::setLayoutDirection(Qt::LeftToRight);
    GeneralSetup = saved;
    ApplyDateFormat();
}

TEST(SettingValues, NumbersAreStoredWithAPoint)
{
    EXPECT_EQ(SettingDoubleText(1.5), QStringLiteral("1.5"));
    EXPECT_EQ(SettingDoubleText(0), QStringLiteral("0"));
    EXPECT_DOUBLE_EQ(SettingTextToDouble(QStringLiteral("1.25"), 9), 1.25);
    EXPECT_DOUBLE_EQ(SettingTextToDouble(QStringLiteral("1,25"), 9), 1.25);
    EXPECT_DOUBLE_EQ(SettingTextToDouble(QStringLiteral("x"), 9), 9);
}

} // namespace
} // namespace prismara
