/*
 * Drives a data-bound grid over an in-memory dataset and checks both sides after each step. The
 * fixture fills 30 records and binds them to four columns; the tests then act through clicks,
 * wheel events, the scroll bar or the grid's methods, and read the result from the dataset's
 * state, record number and values. Rows and record numbers describe the same position with
 * different bases: row 4 is record 5. Drawing is checked by grabbing widgets into images and
 * counting pixels, or by collecting the states that the paint hooks receive.
 */
#include "framework/grid/TsDBGridMod.h"
#include "platform/dataset/ClientDataSet.h"

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QWheelEvent>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace prismara;
using namespace prismara::dataset;

namespace {

class TsDBGridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ds.setFields({{"Name", FieldType::WideString, 40}, {"Active", FieldType::Boolean},
                      {"Level", FieldType::Int32}, {"Notes", FieldType::Memo}});
        ds.createDataSet();
        // The values follow from the row: Active is true on even rows, Level is 1 on rows 0, 3, 6
        // and so on. The number in Name is padded to two digits so that text order equals record
        // order, which the sorting test needs.
        for (int i = 0; i < 30; ++i) {
            ds.append();
            ds.setValue("Name", QStringLiteral("Person %1").arg(i, 2, 10, QLatin1Char('0')));
            ds.setValue("Active", i % 2 == 0);
            ds.setValue("Level", i % 3 == 0 ? 1 : 0);
            ds.setValue("Notes", "long text");
            ds.post();
        }
        ds.first();
        grid.resize(500, 300);
        grid.setDataSet(&ds);
        grid.addColumn("Name");
        grid.addColumn("Active").setBoolAsCheckbox(true);
        grid.addColumn("Level").setBoolAsCheckbox(true);
        grid.addColumn("Notes");
        grid.show();
    }
    void clickCell(int row, int column)
    {
        // The mouse event goes to the viewport because visualRect returns viewport coordinates.
        // The cell has to be scrolled into view for the click to land on it.
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                          grid.visualRect(grid.model()->index(row, column)).center());
    }
    void wheel(int delta)
    {
        const QPointF pos(50, 50);
        QWheelEvent event(pos, grid.viewport()->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(grid.viewport(), &event);
    }
    // Declared before the grid, so it is destroyed after it and the grid never outlives the
    // dataset it is bound to.
    ClientDataSet ds;
    TsDBGridMod grid;
};

TEST_F(TsDBGridTest, CurrentRowAndRecordFollowEachOther)
{
    ds.setRecNo(5);
    EXPECT_EQ(grid.currentRow(), 4);
    grid.moveToRow(9);
    EXPECT_EQ(ds.recNo(), 10);
}

TEST_F(TsDBGridTest, WheelMovesOneRecord)
{
    ds.setRecNo(3);
    wheel(-120);
    EXPECT_EQ(ds.recNo(), 4);
    // Four notches of 120 in one event still move a single record, from 4 to 5.
    wheel(-480);
    EXPECT_EQ(ds.recNo(), 5);
    wheel(120);
    EXPECT_EQ(ds.recNo(), 4);
}

TEST_F(TsDBGridTest, CheckBoxClickFollowsTheEditRules)
{
    // Browse state without immediate toggle: the first click only starts editing.
    clickCell(1, 1);
    EXPECT_EQ(ds.state(), DataSetState::Edit);
    EXPECT_EQ(ds.value("Active"), QVariant(false));
    clickCell(1, 1);
    EXPECT_EQ(ds.value("Active"), QVariant(true));
    ds.post();
    EXPECT_EQ(ds.valueAt(1, ds.fieldIndex("Active")), QVariant(true));

    // An integer check box writes 1 and 0.
    clickCell(0, 2);
    clickCell(0, 2);
    EXPECT_EQ(ds.value("Level").toInt(), 0);
    ds.post();

    // Immediate toggle: one click toggles.
    grid.column(1).setImmediateToggle(true);
    // Row 2 is even, so Active starts true and the single click makes it false. The cancel below
    // drops the change.
    clickCell(2, 1);
    EXPECT_EQ(ds.value("Active"), QVariant(false));
    ds.cancel();
}

TEST_F(TsDBGridTest, CellHooksAndMemoColumn)
{
    grid.OnGetCellText = [](TsDBGridMod&, const TsGridCell& cell, QString& text) {
        if (cell.fieldName == "Name")
            text = text.toUpper();
    };
    EXPECT_EQ(grid.cellText(0, 0), "PERSON 00");
    EXPECT_TRUE(grid.hasMemoButton(3));
    grid.column(3).setShowMemoBtn(false);
    EXPECT_FALSE(grid.hasMemoButton(3));
    // Name is a text field, so the check box setting does not take hold and reads back as false.
    grid.column(0).setBoolAsCheckbox(true);
    EXPECT_FALSE(grid.column(0).BoolAsCheckbox());
}

TEST_F(TsDBGridTest, TitleClickSortsTheDataSet)
{
    const auto clickTitle = [&](int column) {
        const int x = grid.horizontalHeader()->sectionViewportPosition(column) + 5;
        QTest::mouseClick(grid.horizontalHeader()->viewport(), Qt::LeftButton, {}, QPoint(x, 5));
    };
    // The second click on the same title turns the order to descending, so the highest name,
    // "Person 29", becomes the first record.
    clickTitle(0);
    clickTitle(0);
    EXPECT_EQ(grid.column(0).SortOrder(), csoDesc);
    ds.first();
    EXPECT_EQ(ds.value("Name").toString(), "Person 29");
}

} // namespace

namespace {

// Pixels in a row header section that differ from its background.
int InkIn(QWidget& header, const QRect& section)
{
    // The whole header is grabbed and section coordinates are used directly as image pixels, which
    // relies on a device pixel ratio of 1. The loops skip the section's edges so that border lines
    // do not count as ink.
    const QImage image = header.grab().toImage();
    const QColor background = image.pixelColor(section.left() + 1, section.top() + 1);
    int ink = 0;
    for (int y = section.top() + 1; y < section.bottom(); ++y)
        for (int x = section.left() + 1; x < section.right() - 1; ++x)
            if (image.pixelColor(x, y) != background)
                ++ink;
    return ink;
}

QRect SectionRect(QHeaderView& rows, int row)
{
    return QRect(0, rows.sectionViewportPosition(row), rows.width(), rows.sectionSize(row));
}

} // namespace

TEST_F(TsDBGridTest, IndicatorColumnMarksTheCurrentRecordNotRowNumbers)
{
    QHeaderView& rows = *grid.verticalHeader();
    ds.setRecNo(2);
    // Pending updates are handled before each grab, so the header has taken in the record change.
    QApplication::processEvents();
    EXPECT_EQ(InkIn(rows, SectionRect(rows, 0)), 0); // no row number
    EXPECT_EQ(InkIn(rows, SectionRect(rows, 2)), 0);
    const QImage browse = rows.grab(SectionRect(rows, 1)).toImage();
    EXPECT_GT(InkIn(rows, SectionRect(rows, 1)), 0);  // the arrow
    ds.edit();
    QApplication::processEvents();
    const QImage editing = rows.grab(SectionRect(rows, 1)).toImage();
    EXPECT_GT(InkIn(rows, SectionRect(rows, 1)), 0);
    EXPECT_NE(browse, editing); // the edit mark differs from the arrow
    ds.cancel();

    // Multi-selection puts a mark at each selected record.
    grid.setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Select adds to the selection without moving the current record, so row 3 can be marked while
    // record 2 stays current.
    grid.selectionModel()->select(grid.model()->index(3, 0), QItemSelectionModel::Select);
    QApplication::processEvents();
    EXPECT_GT(InkIn(rows, SectionRect(rows, 3)), 0);
    EXPECT_EQ(InkIn(rows, SectionRect(rows, 4)), 0);
}

TEST_F(TsDBGridTest, CellParamsTellSelectedRowsFromTheActiveOne)
{
    grid.setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid.moveToRow(0);
    ASSERT_EQ(grid.currentRow(), 0);
    grid.selectionModel()->select(grid.model()->index(0, 0), QItemSelectionModel::Select);
    grid.selectionModel()->select(grid.model()->index(2, 0), QItemSelectionModel::Select);
    // Filled while the viewport paints, one entry per row, taken from the Name cell.
    QMap<int, TGridDrawStateEx> states;
    grid.OnGetCellParams = [&](TsDBGridMod&, const TsGridCell& cell, QFont&, QColor&, QColor&, TGridDrawStateEx state) {
        if (cell.fieldName == "Name")
            states[cell.row] = state;
    };
    grid.viewport()->grab();
    // Row 0 is both selected and current. It reports the active flag and not the multi-selection
    // flag, which row 2 gets.
    EXPECT_EQ(states.value(0), geHighlight | geActiveRow);
    EXPECT_EQ(states.value(2), geHighlight | geMultiSelected);
    EXPECT_EQ(states.value(1), 0);
}

TEST_F(TsDBGridTest, DraggingTheScrollBoxMovesToTheMatchingRecord)
{
    int scrolled = 0;
    grid.OnScrollData = [&](TsDBGridMod&) { ++scrolled; };
    QScrollBar* bar = grid.verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    // With the slider down, setting its position emits sliderMoved as a real drag does. The two
    // ends of the bar must map to records 30 and 1, with one scroll event for each move.
    bar->setSliderDown(true);
    bar->setSliderPosition(bar->maximum());
    EXPECT_EQ(ds.recNo(), 30);
    EXPECT_EQ(scrolled, 1);
    bar->setSliderPosition(bar->minimum());
    EXPECT_EQ(ds.recNo(), 1);
    EXPECT_EQ(scrolled, 2);
    bar->setSliderDown(false);
}
