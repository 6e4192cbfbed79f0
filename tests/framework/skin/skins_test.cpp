/*
 * Checks how skins are listed, looked up by name and activated. The fixture writes one sheet into
 * the skins folder and another outside it, and the tests expect the built-in skin ahead of the one
 * found on disk. Activation changes the style sheet of the whole application, so it is cleared
 * after each test.
 */
#include "tests/support/AppFolderFixture.h"

#include "framework/core/AppPaths.h"
#include "framework/skin/Skins.h"

#include <QApplication>
#include <QDir>
#include <QFile>

using namespace prismara;

namespace {

class SkinsTest : public AppFolderTest {
protected:
    void SetUp() override
    {
        AppFolderTest::SetUp();
        ASSERT_TRUE(QDir().mkpath(SkinsFolder()));
        // The upper-case extension still has to be recognised, and it is cut from the listed name.
        QFile f(SkinsFolder() + "Midnight.QSS");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("QWidget { color: #010203; }");
        // Exists on disk, yet "../secret" must give an empty sheet.
        QFile outside(folder() + "secret.qss");
        ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
        outside.write("QWidget { color: red; }");
    }
    void TearDown() override
    {
        qApp->setStyleSheet(QString());
        AppFolderTest::TearDown();
    }
};

TEST_F(SkinsTest, BuiltInFirstThenFiles)
{
    EXPECT_EQ(AvailableSkins(), QStringList({"Air (internal)", "Midnight"}));
}

TEST_F(SkinsTest, SheetsByNameWithoutRegardToCase)
{
    EXPECT_TRUE(SkinStyleSheet("air (INTERNAL)").contains("BUTTON_HUGE"));
    EXPECT_EQ(SkinStyleSheet("midnight"), "QWidget { color: #010203; }");
    EXPECT_TRUE(SkinStyleSheet("../secret").isEmpty());
    EXPECT_TRUE(SkinStyleSheet("").isEmpty());
    EXPECT_TRUE(SkinStyleSheet("Nope").isEmpty());
}

TEST_F(SkinsTest, AnUnknownSkinKeepsTheActiveOne)
{
    EXPECT_TRUE(ActivateSkin("Midnight"));
    EXPECT_EQ(qApp->styleSheet(), "QWidget { color: #010203; }");
    EXPECT_EQ(ActiveSkinName(), "Midnight");
    // A failed activation returns false and changes neither name nor sheet.
    EXPECT_FALSE(ActivateSkin("Gone"));
    EXPECT_EQ(ActiveSkinName(), "Midnight");
    EXPECT_EQ(qApp->styleSheet(), "QWidget { color: #010203; }");
}

} // namespace
