/*
 * Checks the grid's base behaviour over a plain Qt item model: title levels, widths, check boxes,
 * wheel steps, sorting and the shortening of cell text. The fixture fills a model with 20 rows and
 * attaches it, and each test then adds the columns it needs. Input is sent as real mouse and wheel
 * events, and the outcome is read from the column objects, the header or the model itself. Tests
 * that click cells or titles show the grid first, since the click positions come from its layout.
 */
#include "framework/grid/DataGridBase.h"
#include "framework/grid/GridCellText.h"

#include <QApplication>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QWheelEvent>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace prismara;

namespace {

// A small table: Name (text), Active (Boolean), Count (integer), Amount (number).
class GridBaseTest : public ::testing::Test {
protected:
    // The values follow from the row number i, so expectations can be worked out: Active is true
    // on even rows, Count is i modulo 3, and Amount is i times 1000.5.
    void SetUp() override
    {
        model.setHorizontalHeaderLabels({"Name", "Active", "Count", "Amount"});
        for (int i = 0; i < 20; ++i) {
            QList<QStandardItem*> row;
            row << new QStandardItem(QStringLiteral("Person %1").arg(i));
            for (const QVariant& v : {QVariant(i % 2 == 0), QVariant(i % 3), QVariant(double(i) * 1000.5)}) {
                auto* item = new QStandardItem;
                // Stored as typed variants under the edit role, so Boolean and integer columns can
                // be told apart. Plain text would lose that.
                item->setData(v, Qt::EditRole);
                row << item;
            }
            model.appendRow(row);
        }
        grid.resize(400, 300);
        grid.setSourceModel(&model);
    }
    // Sends one wheel event straight to the viewport, so it has been handled when the call
    // returns. In Qt a usual mouse notch is 120 units; a negative delta moves down the rows.
    void wheel(int delta)
    {
        const QPointF pos(50, 50);
        QWheelEvent event(pos, grid.viewport()->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(grid.viewport(), &event);
    }
    // The model is declared before the grid so that it is destroyed after it, and the grid never
    // holds a model that is gone.
    QStandardItemModel model;
    DataGridBase grid;
};

TEST_F(GridBaseTest, TitleLevelsFollowAssignedCaptions)
{
    GridColumn& name = grid.addColumn("Name");
    grid.addColumn("Count");
    const int h = grid.DefaultRowHeight();
    EXPECT_EQ(grid.titleLevels(), 1);
    EXPECT_EQ(grid.titleHeight(), h);

    name.title().setCaption("A|B");
    EXPECT_EQ(grid.titleLevels(), 2);
    // Each level takes a row height plus one line, and the last line is not counted. With h = 20,
    // two levels need 21 * 2 - 1 = 41 and one level needs 20.
    EXPECT_EQ(grid.titleHeight(), (h + 1) * 2 - 1);
    EXPECT_EQ(grid.horizontalHeader()->height(), (h + 1) * 2 - 1);
    EXPECT_EQ(grid.titleParts(name), QStringList({"A", "B"}));

    // The deepest caption sets the number of levels, although the Count column has a single one.
    // Shortening that caption must bring the number down again.
    name.title().setCaption("Group|Sub|Leaf");
    EXPECT_EQ(grid.titleLevels(), 3);
    name.title().setCaption("Plain");
    EXPECT_EQ(grid.titleLevels(), 1);

    // A field name holding the delimiter is never a caption that was assigned.
    GridColumn& odd = grid.addColumn("X|Y");
    EXPECT_FALSE(odd.title().captionAssigned());
    EXPECT_EQ(grid.titleLevels(), 1);

    // After the change the bar is ordinary text and the slash splits, so the same two parts again
    // give two levels.
    grid.setLevelDelimiterChar('/');
    name.title().setCaption("A/B");
    EXPECT_EQ(grid.titleLevels(), 2);
}

// Both captions are kept and the grid's direction picks one when it is read. The switch back shows
// that neither was overwritten.
TEST_F(GridBaseTest, TitlesFollowTheGridsDirection)
{
    GridColumn& c = grid.addColumn("Name");
    c.title().setCaption_a(QStringLiteral("الاسم"));
    c.title().setCaption_e("Name of person");
    EXPECT_EQ(c.title().caption(), "Name of person");
    grid.setLayoutDirection(Qt::RightToLeft);
    EXPECT_EQ(c.title().caption(), QStringLiteral("الاسم"));
    grid.setLayoutDirection(Qt::LeftToRight);
    EXPECT_EQ(c.title().caption(), "Name of person");
}

// The minimum applies on both paths to a width: setWidth on the column and a resize of the header
// section. Column and header must agree afterwards, so the 12 ends as 40 in both.
TEST_F(GridBaseTest, MinimumWidthHolds)
{
    GridColumn& c = grid.addColumn("Name");
    c.setMinWidth(40);
    c.setWidth(10);
    EXPECT_EQ(c.width(), 40);
    c.setWidth(90);
    EXPECT_EQ(grid.horizontalHeader()->sectionSize(0), 90);
    grid.horizontalHeader()->resizeSection(0, 12); // as a drag of the border would
    EXPECT_EQ(grid.horizontalHeader()->sectionSize(0), 40);
    EXPECT_EQ(c.width(), 40);
}

TEST_F(GridBaseTest, AutoSizeTakesTheWidestShownValue)
{
    // A wide value among the rows shown decides; a wider one further down,
    // out of sight, does not.
    const QString shownWide = QStringLiteral("WWWWWWWWWWWW");
    model.item(2, 0)->setText(shownWide);
    model.item(19, 0)->setText(QString(40, QLatin1Char('W')));
    GridColumn& c = grid.addColumn("Name");
    // Starts well below the expected result, so the final width can only come from the automatic
    // sizing.
    c.setWidth(20);
    grid.show();
    // Checks the premise of the test: the last row on screen comes before row 19, which holds the
    // widest text.
    ASSERT_LT(grid.rowAt(grid.viewport()->height() - 1), 19);
    grid.autoSizeColumn(0);
    // The width is the text's own plus 4 pixels.
    EXPECT_EQ(c.width(), QFontMetrics(c.font()).horizontalAdvance(shownWide) + 4);
}

// Both switches can be requested on any column, but they stay off where the field type does not
// fit. Check boxes work for Boolean and integer fields, immediate toggling for Boolean ones.
TEST_F(GridBaseTest, CheckBoxOnlyOnCapableFieldsAndToggleWritesTheValue)
{
    GridColumn& name = grid.addColumn("Name");
    GridColumn& active = grid.addColumn("Active");
    GridColumn& count = grid.addColumn("Count");
    name.setBoolAsCheckbox(true);
    active.setBoolAsCheckbox(true);
    count.setBoolAsCheckbox(true);
    EXPECT_FALSE(name.BoolAsCheckbox());
    EXPECT_TRUE(active.BoolAsCheckbox());
    EXPECT_TRUE(count.BoolAsCheckbox());
    count.setImmediateToggle(true);
    EXPECT_FALSE(count.ImmediateToggle()); // integer fields do not qualify
    active.setImmediateToggle(true);
    EXPECT_TRUE(active.ImmediateToggle());

    // Rows 1 and 0: Active false/true, Count 1/0.
    struct Case {
        int row;
        int column;
        QVariant expected;
    };
    // One click flips the stored value and keeps its type: true and false for Active, 1 and 0 for
    // Count. Count toggles on a single click too, although its ImmediateToggle stayed off. Grid
    // and model columns have the same order here, so one index serves both.
    const Case cases[] = {{1, 1, QVariant(true)}, {0, 1, QVariant(false)}, {1, 2, QVariant(0)}, {0, 2, QVariant(1)}};
    grid.show();
    for (const Case& c : cases) {
        const QRect cell = grid.visualRect(grid.model()->index(c.row, c.column));
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
        EXPECT_EQ(model.item(c.row, c.column)->data(Qt::EditRole), c.expected) << c.row << "," << c.column;
    }
    // A click on a text cell changes nothing.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(grid.model()->index(0, 0)).center());
    EXPECT_EQ(model.item(0, 0)->text(), "Person 0");
}

TEST_F(GridBaseTest, WheelMovesOneRowPerNotch)
{
    grid.addColumn("Name");
    grid.moveToRow(5);
    struct Step {
        int delta;
        int expectedRow;
    };
    // Starts on row 5, and each step builds on the one before. The -360 leaves nothing over, or
    // the first -40 after it would already move. Three times -40 reaches -120 and moves to row 8.
    // Then -60 is dropped by the turn, and 60 + 60 moves back to row 7.
    const Step steps[] = {
        {-120, 6}, {-120, 7}, {120, 6},
        {-360, 7},                       // a fast spin still moves one row
        {-40, 7}, {-40, 7}, {-40, 8},    // touchpad deltas add up to a notch
        {-60, 8}, {60, 8},               // a turn back drops the rest
        {60, 7},
    };
    for (const Step& s : steps) {
        wheel(s.delta);
        EXPECT_EQ(grid.currentRow(), s.expectedRow) << s.delta;
    }
    // At the top a further notch upwards has no row to go to and leaves the position alone.
    grid.moveToRow(0);
    wheel(120);
    EXPECT_EQ(grid.currentRow(), 0);
}

TEST_F(GridBaseTest, TitleClickSortsWithTheArrow)
{
    GridColumn& name = grid.addColumn("Name");
    GridColumn& count = grid.addColumn("Count");
    grid.show();
    const auto clickTitle = [&](int column) {
        // Five pixels into the section, clear of its border, where a press could start a resize
        // instead of a sort.
        const int x = grid.horizontalHeader()->sectionViewportPosition(column) + 5;
        QTest::mouseClick(grid.horizontalHeader()->viewport(), Qt::LeftButton, {}, QPoint(x, 5));
    };
    clickTitle(0);
    EXPECT_EQ(name.SortOrder(), csoAsc);
    clickTitle(0);
    EXPECT_EQ(name.SortOrder(), csoDesc);
    // The sort reorders the source model itself. Names compare as text, so in descending order
    // Person 9 comes before Person 19.
    EXPECT_EQ(model.item(0, 0)->text(), "Person 9");
    // Sorting by another title clears the first arrow, so one column at a time shows a sort order.
    // This is grid column 1, although Count is column 2 in the model.
    clickTitle(1);
    EXPECT_EQ(name.SortOrder(), csoNone);
    EXPECT_EQ(count.SortOrder(), csoAsc);
}

TEST(FitCellText, DigitsBecomeHashesOtherTextsAnEllipsis)
{
    const QFont font("DejaVu Sans", 9);
    const QFontMetrics fm(font);
    // Widths are worked out from the font's metrics and not written as fixed pixels, because the
    // platform may supply another font.
    const int digit = fm.horizontalAdvance('0');
    struct Case {
        QString text;
        int available;
        bool numeric;
        QString expected;
        bool cut;
    };
    const QString dots = "...";
    // The first text fits exactly, with 2 pixels of margin. When digits do not fit, each one
    // becomes a hash, so six digits give six hashes even where there is room for three. A dot or a
    // minus sign makes the text count as ordinary, and it is cut with an ellipsis.
    const Case cases[] = {
        {"123456", 6 * digit + 2, true, "123456", false},
        {"123456", 3 * digit, true, "######", true},
        {"12.5", 2, true, "1...", true},      // not digits only: an ellipsis
        {"-12", 2, true, "-...", true},
        {"Hello", 1, false, "H...", true},    // never fewer than one character
        {"", 0, false, "", false},
    };
    for (const Case& c : cases) {
        const FittedCellText f = FitCellText(c.text, fm, c.available, c.numeric, false);
        EXPECT_EQ(f.text, c.expected) << c.text.toStdString();
        EXPECT_EQ(f.cut, c.cut) << c.text.toStdString();
    }
    const QString longText = "A rather long value";
    // Just enough for "A rather", the dots and the margin, so the cut has to fall after the eighth
    // character.
    const int width = fm.horizontalAdvance("A rather") + fm.horizontalAdvance(dots) + 2;
    EXPECT_EQ(FitCellText(longText, fm, width, false, false).text, "A rather...");
    // Right-aligned texts need two more pixels.
    const int exact = fm.horizontalAdvance("abc") + 2;
    EXPECT_FALSE(FitCellText("abc", fm, exact, false, false).cut);
    EXPECT_TRUE(FitCellText("abc", fm, exact, false, true).cut);
}

} // namespace
