/*
 * Tests a grid whose columns can carry an Arabic and an English field and caption and show one of
 * them by direction. The first tests cover that switch, including a closed dataset and a direction
 * taken from the parent. Later ones check that typed text is posted before the cursor moves, how
 * Enter walks through the columns, when the cell colour event is called and what copying a column
 * takes along. The fixture leaves the grid unbound, so each test chooses when to attach the
 * dataset and add columns.
 */
#include "framework/older/grid/Tx60DBGrid.h"
#include "platform/dataset/ClientDataSet.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace prismara;
using namespace prismara::dataset;

namespace {

// Four records, with values that name their row: row 1 holds "a1", "e1" and 21. The dataset is
// declared first so that it outlives the grid.
struct GridFixture {
    ClientDataSet ds;
    Tx60DBGrid grid;
    GridFixture()
    {
        ds.setFields({{"NameA", FieldType::WideString, 20}, {"NameE", FieldType::WideString, 20},
                      {"Age", FieldType::Int32}});
        ds.createDataSet();
        for (int i = 0; i < 4; ++i) {
            ds.append();
            ds.setValue("NameA", QStringLiteral("a%1").arg(i));
            ds.setValue("NameE", QStringLiteral("e%1").arg(i));
            ds.setValue("Age", 20 + i);
            ds.post();
        }
        ds.first();
        grid.resize(400, 200);
    }
    // Sets the values for both sides without a plain field name, so what the column shows depends
    // on the grid's direction. The returned reference is to a column that the grid's collection
    // holds.
    Tx60Column& addBilingual()
    {
        Tx60Column& c = grid.Columns().Add();
        c.BiDiField().setFieldName_a("NameA");
        c.BiDiField().setFieldName_e("NameE");
        c.Title().setCaption_a(QString::fromUtf8("الاسم"));
        c.Title().setCaption_e("Name");
        return c;
    }
    // Opens an editor on a cell and types into it.
    void type(int row, int column, const QString& text)
    {
        const QModelIndex index = grid.model()->index(row, column);
        grid.setCurrentIndex(index);
        grid.edit(index);
        auto* editor = qobject_cast<QLineEdit*>(grid.indexWidget(index));
        ASSERT_NE(editor, nullptr);
        // Setting the text does not commit it. It stays in the open editor, and the move made by
        // the test has to bring it into the record.
        editor->setText(text);
    }
};

} // namespace

TEST(Tx60DBGrid, BilingualColumnsFollowTheDirection)
{
    const struct {
        TBiDiMode mode;
        const char* field;
        const char* caption; // after starting left to right
        bool titleBold;
        Qt::Alignment align;
    } cases[] = {
        {bdRightToLeft, "NameA", "الاسم", false, Qt::AlignRight | Qt::AlignVCenter},
        {bdLeftToRight, "NameE", "Name", true, Qt::AlignLeft | Qt::AlignVCenter},
        // The partial modes read as English; the title keeps what it shows.
        {bdRightToLeftNoAlign, "NameE", "Name", true, Qt::AlignLeft | Qt::AlignVCenter},
        {bdRightToLeftReadingOnly, "NameE", "Name", true, Qt::AlignLeft | Qt::AlignVCenter},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.mode));
        GridFixture f;
        f.grid.setDataSet(&f.ds);
        Tx60Column& col = f.addBilingual();
        // Starting left to right gives the title its English state first, so the partial modes
        // have something to keep.
        f.grid.setBiDiMode(bdLeftToRight);
        f.grid.setBiDiMode(c.mode);
        EXPECT_EQ(col.FieldName(), QString::fromLatin1(c.field));
        EXPECT_EQ(col.Title().Caption(), QString::fromUtf8(c.caption));
        EXPECT_EQ(col.Title().Font().bold(), c.titleBold);
        EXPECT_EQ(col.Alignment(), c.align);
        // Row 1 shows which field is really read: "a1" through NameA, "e1" through NameE.
        EXPECT_EQ(f.grid.cellText(1, 0), QString::fromLatin1(c.field).startsWith("NameA") ? "a1" : "e1");
    }
}

TEST(Tx60DBGrid, SettersBindOnlyTheSideShown)
{
    GridFixture f;
    f.grid.setDataSet(&f.ds);
    f.grid.setBiDiMode(bdRightToLeft);
    Tx60Column& col = f.grid.Columns().Add();
    col.BiDiField().setFieldName_a("NameA");
    // The grid is already right to left, so giving the Arabic field name binds the column at once.
    EXPECT_EQ(col.FieldName(), QStringLiteral("NameA"));
    col.BiDiField().setFieldName_e("NameE");
    EXPECT_EQ(col.FieldName(), QStringLiteral("NameA")) << "the English side is only stored";
    // A blank English caption keeps the Arabic caption after a switch;
    // an empty English field leaves the column without a field.
    col.Title().setCaption_a(QString::fromUtf8("عمر"));
    Tx60Column& other = f.grid.Columns().Add();
    other.BiDiField().setFieldName_a("Age");
    // One switch tests both gaps: col has an English field but no English caption, and other has
    // an Arabic field and no English one.
    f.grid.setBiDiMode(bdLeftToRight);
    EXPECT_EQ(col.Title().Caption(), QString::fromUtf8("عمر"));
    EXPECT_EQ(other.FieldName(), QString());
    EXPECT_FALSE(other.hasField());
}

TEST(Tx60DBGrid, DirectionSetWhileClosedAppliesWhenTheDataSetOpens)
{
    GridFixture f;
    f.ds.close();
    f.grid.setDataSet(&f.ds);
    Tx60Column& col = f.addBilingual();
    f.grid.setBiDiMode(bdRightToLeft);
    // Opens the dataset again, now without records. Opening is what binds the column to NameA, the
    // side chosen while it was closed.
    f.ds.createDataSet();
    EXPECT_EQ(col.FieldName(), QStringLiteral("NameA"));
    EXPECT_TRUE(col.hasField());
    // A direction inherited from the parent reaches the columns too.
    QWidget parent;
    f.grid.setParent(&parent);
    // From here the grid takes its mode from the parent, so the parent's layout direction below
    // switches the column to NameE.
    f.grid.setParentBiDiMode(true);
    parent.setLayoutDirection(Qt::LeftToRight);
    EXPECT_EQ(f.grid.BiDiMode(), bdLeftToRight);
    EXPECT_EQ(col.FieldName(), QStringLiteral("NameE"));
    // The parent is destroyed before the fixture and would delete the grid as its child, although
    // the grid is a member of the fixture.
    f.grid.setParent(nullptr);
}

TEST(Tx60DBGrid, DefaultColumnsShowEveryFieldInBothDirections)
{
    GridFixture f;
    f.grid.setDataSet(&f.ds);
    // No column was added, so the grid makes one for each of the three fields. These have no
    // bilingual names, and a change of direction must not empty them.
    ASSERT_EQ(f.grid.Columns().Count(), 3);
    EXPECT_FALSE(f.grid.Columns().customised());
    f.grid.setBiDiMode(bdRightToLeft);
    EXPECT_EQ(f.grid.Columns()[2].FieldName(), QStringLiteral("Age"));
    EXPECT_EQ(f.grid.cellText(0, 2), QStringLiteral("20"));
}

TEST(Tx60DBGrid, TypedTextIsPostedToItsRecordBeforeAMove)
{
    // The moves come from both sides, the grid and the dataset, since either one could leave the
    // editor's text behind or write it to the wrong record.
    const struct {
        const char* name;
        std::function<void(GridFixture&)> move;
        int recNoAfter;
    } cases[] = {
        {"grid moves to a row", [](GridFixture& f) { f.grid.moveToRow(3); }, 4},
        {"dataset moves by itself", [](GridFixture& f) { f.ds.next(); }, 3},
        {"dataset jumps to the end", [](GridFixture& f) { f.ds.last(); }, 4},
        {"cursor moves down",
         [](GridFixture& f) { f.grid.setCurrentIndex(f.grid.model()->index(2, 0)); }, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GridFixture f;
        f.grid.setDataSet(&f.ds);
        f.grid.show();
        // Opening the editor on row 1 also makes record 2 current, which is where the text has to
        // end up.
        f.type(1, 0, "typed");
        ASSERT_EQ(f.ds.recNo(), 2);
        c.move(f);
        EXPECT_EQ(f.ds.recNo(), c.recNoAfter);
        EXPECT_EQ(f.grid.currentRow(), c.recNoAfter - 1);
        EXPECT_EQ(f.ds.valueAt(1, 0).toString(), QStringLiteral("typed"));
        // The record moved to must keep its own value. After a jump to record 4, row 3 still reads
        // "a3".
        EXPECT_EQ(f.ds.valueAt(c.recNoAfter - 1, 0).toString(), QStringLiteral("a%1").arg(c.recNoAfter - 1));
        EXPECT_EQ(f.ds.state(), DataSetState::Browse);
    }
}

TEST(Tx60DBGrid, EnterMovesToTheNextColumnThenActsAsTab)
{
    GridFixture f;
    f.grid.setDataSet(&f.ds);
    f.grid.show();
    QStringList seen;
    // The handler gets the key by reference after the grid has dealt with it, so a key the grid
    // has used up arrives as 0.
    f.grid.OnKeyDown = [&](Tx60DBGrid&, int& key, Qt::KeyboardModifiers) { seen << QString::number(key); };
    // Column 1 is the middle one of three, so the first Enter reaches the last column and the
    // second has to leave the row.
    f.grid.setCurrentIndex(f.grid.model()->index(0, 1));
    QTest::keyClick(&f.grid, Qt::Key_Return);
    EXPECT_EQ(f.grid.currentIndex().column(), 2);
    EXPECT_EQ(seen, QStringList{"0"});
    seen.clear();
    QTest::keyClick(&f.grid, Qt::Key_Return); // last column: Tab to the next record
    EXPECT_EQ(f.grid.currentIndex().column(), 0);
    EXPECT_EQ(f.ds.recNo(), 2);
    EXPECT_EQ(seen, (QStringList{"9", "0"})) << "the form sees the Tab, then the taken Enter";
    // Shift+Enter is left to the grid.
    seen.clear();
    QTest::keyClick(&f.grid, Qt::Key_Return, Qt::ShiftModifier);
    // 13 is the unchanged Enter code, so the grid did not turn this key into a column move.
    EXPECT_EQ(seen, QStringList{"13"});
}

TEST(Tx60DBGrid, CellColorEventSkipsHighlightedAndClosed)
{
    GridFixture f;
    f.grid.setDataSet(&f.ds);
    int calls = 0;
    // The handler changes the cell colour through its reference, and a row that shows yellow
    // proves that the value was used.
    f.grid._OnCellColor = [&](Tx60DBGrid&, int column, QColor&, QColor& cell) {
        ++calls;
        EXPECT_GE(column, 0);
        cell = Qt::yellow;
    };
    f.grid.show();
    // Row 1 is highlighted: it keeps the selection colour, the others take the event's.
    f.grid.selectionModel()->select(f.grid.model()->index(1, 0),
                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    const QImage shown = f.grid.viewport()->grab().toImage();
    EXPECT_GT(calls, 0);
    const auto background = [&](int row) {
        const QRect cell = f.grid.visualRect(f.grid.model()->index(row, 0));
        // Samples near the right edge, clear of the short left-aligned text and of the cell's
        // border.
        return QColor(shown.pixel(cell.right() - 3, cell.top() + 2));
    };
    EXPECT_EQ(background(0), QColor(Qt::yellow));
    EXPECT_EQ(background(2), QColor(Qt::yellow));
    EXPECT_NE(background(1), QColor(Qt::yellow));
    // The count starts again so that calls from the first painting do not hide one made after
    // closing.
    calls = 0;
    f.ds.close();
    f.grid.grab();
    EXPECT_EQ(calls, 0);
}

TEST(Tx60DBGrid, CopiedColumnsKeepTheirTitleCaptions)
{
    GridFixture from;
    from.grid.setDataSet(&from.ds);
    Tx60Column& age = from.grid.Columns().Add();
    age.setFieldName("Age");
    age.Title().setCaption("Years");
    age.Title().setAlignment(Qt::AlignRight);
    Tx60Column& bilingual = from.addBilingual();
    GridFixture to;
    to.grid.setDataSet(&to.ds);
    to.grid.Columns().assign(from.grid.Columns());
    // The target had three default columns from its dataset, and the copy replaces them with the
    // two given ones.
    ASSERT_EQ(to.grid.Columns().Count(), 2);
    EXPECT_EQ(to.grid.Columns().Items(0).Title().Caption(), "Years");
    EXPECT_EQ(to.grid.Columns().Items(0).Title().Alignment(), Qt::AlignRight);
    EXPECT_EQ(to.grid.Columns().Items(1).Title().Caption(), bilingual.Title().Caption());
    // The bilingual values are not copied.
    EXPECT_EQ(to.grid.Columns().Items(1).Title().Caption_e(), "");
}

TEST(Tx60DBGrid, CopiedCaptionStaysWhenItEqualsTheFieldName)
{
    GridFixture from;
    from.grid.setDataSet(&from.ds);
    Tx60Column& age = from.grid.Columns().Add();
    // A caption set by hand must count as the column's own even when it happens to equal the field
    // name. Comparing the two texts could not tell the cases apart.
    age.Title().setCaption("Age"); // given before the field
    age.setFieldName("Age");
    GridFixture to;
    to.grid.setDataSet(&to.ds);
    Tx60Column& target = to.grid.Columns().Add();
    target.setFieldName("NameE");
    target.assign(age);
    // Changing the field after the copy is the real test: a caption derived from the field would
    // now read "NameA".
    target.setFieldName("NameA");
    EXPECT_EQ(target.Title().Caption(), "Age");
    // A source without a caption of its own leaves none on the target.
    Tx60Column& plain = from.grid.Columns().Add();
    plain.setFieldName("NameE");
    target.Title().setCaption("Old");
    // The copy also takes over the lack of a caption, so "Old" disappears and the title falls back
    // to the field name.
    target.assign(plain);
    EXPECT_EQ(target.Title().Caption(), "NameE");
}
