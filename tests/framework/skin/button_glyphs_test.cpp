/*
 * Tests how a button finds its picture file. A data action with a standard glyph decides first;
 * otherwise the button's name is matched against an ordered table of fragments, and the file is
 * then sought in the buttons folder whatever its letter case. The fixture fills that folder with
 * empty files in a temporary program folder. Right-to-left layout swaps the navigation arrows, so
 * the direction is restored after each test.
 */
#include "tests/support/AppFolderFixture.h"

#include "framework/core/AppPaths.h"
#include "framework/skin/ButtonGlyphs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

using namespace prismara;

namespace {

// Actions are passed on as plain integers, so this order has to agree with the numbering the
// look-up uses.
enum { atUserOnClick, atSave, atCancel, atAdd, atEdit, atDelete, atCloseForm, atFirst, atPrior, atNext, atLast,
       atRefresh, atApplyUpdates };

class ButtonGlyphsTest : public AppFolderTest {
protected:
    void SetUp() override
    {
        AppFolderTest::SetUp();
        ASSERT_TRUE(QDir().mkpath(ButtonsFolder()));
        // Files as installed: some letter cases differ from the table's.
        for (const char* name : {"save.bmp", "cancel2.bmp", "ADD.BMP", "Delete2.bmp", "exit.bmp", "First.bmp",
                                 "Last.bmp", "left.bmp", "Next.bmp", "Refresh2.bmp", "Ok2.bmp", "Edit.bmp"}) {
            // Empty files are enough, since the look-up returns a path and does not load the
            // picture.
            QFile f(ButtonsFolder() + QString::fromLatin1(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
    }
    void TearDown() override
    {
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        AppFolderTest::TearDown();
    }
    // File name of a look-up, empty when none.
    static QString glyph(const char* name, int action, bool withAction)
    {
        // Only the file name is compared, because the folder differs from run to run.
        const QString path = FindButtonGlyph(QString::fromLatin1(name), action, withAction, BuildButtonGlyphTable());
        return path.isEmpty() ? QString() : QFileInfo(path).fileName();
    }
};

TEST_F(ButtonGlyphsTest, LookUpByActionThenByName)
{
    struct Case {
        const char* name;
        int action;
        bool withAction;
        const char* expected;
    };
    // The first matching row is final, even when its file is missing. The exclusion ignores letter
    // case but needs the whole name: one more character, as in btnDelivery_Receipt2, and the name
    // is matched as usual.
    const Case cases[] = {
        {"btnOK", atSave, true, "save.bmp"},          // the action wins over the name
        {"btnOK", atSave, false, "Ok2.bmp"},
        {"btnAddress", atUserOnClick, false, "ADD.BMP"}, // row 7, file found whatever its case
        {"SaveAndExit", atUserOnClick, false, "exit.bmp"},
        {"btn_Cancel", atUserOnClick, false, "cancel2.bmp"}, // row 11 before row 19
        {"btnDelivery_Receipt", atUserOnClick, false, ""},   // excluded by whole name
        {"BTNDELIVERY_RECEIPT", atUserOnClick, false, ""},
        {"btnDelivery_Receipt2", atUserOnClick, false, "Delete2.bmp"},
        {"btnEditRow", atEdit, true, "Edit.bmp"},       // no standard glyph: the name decides
        {"btnWhatever", atRefresh, true, "Refresh2.bmp"},
        {"btnRun", atUserOnClick, false, ""},
        {"btnPrintCard", atUserOnClick, false, ""},     // row 16 matches, Print.bmp missing: no later row
        {"btnFirst", atFirst, true, "First.bmp"},
        {"btnPrior", atPrior, true, "left.bmp"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(glyph(c.name, c.action, c.withAction), QString::fromLatin1(c.expected)) << c.name;
}

TEST_F(ButtonGlyphsTest, NavigationArrowsSwapRightToLeft)
{
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    struct Case {
        int action;
        const char* expected;
    };
    // First trades with Last and Prior with Next; Save has no direction and keeps its file.
    const Case cases[] = {{atFirst, "Last.bmp"}, {atPrior, "Next.bmp"}, {atNext, "left.bmp"}, {atLast, "First.bmp"},
                          {atSave, "save.bmp"}};
    for (const Case& c : cases)
        EXPECT_EQ(glyph("btnX", c.action, true), QString::fromLatin1(c.expected)) << c.action;
    // Having no standard glyph is what lets an edit button fall back on its name.
    EXPECT_TRUE(StandardButtonGlyph(atEdit).isEmpty());
    EXPECT_TRUE(StandardButtonGlyph(99).isEmpty());
}

TEST_F(ButtonGlyphsTest, MissingFolderGivesNothing)
{
    ASSERT_TRUE(QDir(ButtonsFolder()).removeRecursively());
    EXPECT_EQ(glyph("btnOK", atSave, true), QString());
    EXPECT_EQ(glyph("btnAdd", atUserOnClick, false), QString());
}

// Needs no files, as the table lists paths without checking that they exist. Rows are tried from
// the top, so their positions matter as much as their content.
TEST(ButtonGlyphTable, RowsInOrder)
{
    const TarrButtonImgs table = BuildButtonGlyphTable();
    ASSERT_EQ(table.size(), 44);
    EXPECT_EQ(table.first().fragment, "btnpay");
    EXPECT_TRUE(table.first().path.endsWith("Graphics/Buttons/payment.bmp"));
    EXPECT_EQ(table.at(13).fragment, "Exit");
    EXPECT_EQ(table.last().fragment, "btnChangeAll");
}

} // namespace
