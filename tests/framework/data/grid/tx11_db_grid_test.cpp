/*
 * Drives a grid bound to a dataset, together with its footer, and checks what a user would see:
 * totals, record numbers, saved widths, titles, colours, keys and dropped files. The grid tests
 * build a GridForm, and where records are needed they are filled in before the dataset is
 * attached. Edits go through the dataset, and results are read back from the footer's labels, the
 * grid's columns or painted pixels. Tests that depend on painting or on shared-out widths show the
 * form first. The message presenter and the application folder live outside the form, so the tests
 * that replace them also reset them.
 */
#include "framework/core/AppPaths.h"
#include "framework/core/IniSettings.h"
#include "framework/data/grid/GridTextOps.h"
#include "framework/data/grid/Tx11dbGrid.h"
#include "framework/ui/Messages.h"
#include "framework/ui/Q11FormMsg.h"
#include "platform/dataset/ClientDataSet.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QUrl>
#include <QVBoxLayout>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <optional>

using namespace prismara;
using namespace prismara::dataset;

namespace {

// A form holding a grid over three records and a footer under it.
struct GridForm {
    // Members are destroyed in reverse order, so ds goes before form, and form still owns the grid
    // and footer as child widgets. The grid therefore has to cope with its dataset going away
    // first.
    QWidget form;
    ClientDataSet ds;
    Tx11dbGrid* grid;
    Tx11dbGridFooter* footer;
    GridForm()
    {
        // The two object names make up the ini section of the saved layout, Form1.Grid1, so
        // renaming either one breaks the layout test.
        form.setObjectName("Form1");
        auto* layout = new QVBoxLayout(&form);
        grid = new Tx11dbGrid(&form);
        grid->setObjectName("Grid1");
        footer = new Tx11dbGridFooter(&form);
        layout->addWidget(grid);
        layout->addWidget(footer);
        // The sizes 10 and 30 matter: the auto-size test expects the free width to be split in
        // that proportion.
        ds.setFields({{"Name", FieldType::WideString, 10}, {"Amount", FieldType::Double},
                      {"Note", FieldType::WideString, 30}});
        form.resize(600, 300);
    }
    // Opens the dataset and posts one record per amount, named n1, n2 and so on. A nullopt amount
    // leaves the field unset, so the record exists but adds nothing to a total. It ends on the
    // first record, which the footer test checks as record 1.
    void fill(std::initializer_list<std::optional<double>> amounts)
    {
        ds.createDataSet();
        int i = 0;
        for (const auto& a : amounts) {
            ds.append();
            ds.setValue("Name", QStringLiteral("n%1").arg(++i));
            if (a)
                ds.setValue("Amount", *a);
            ds.post();
        }
        ds.first();
    }
    // Gives each column the same field on its _a and _e side, so a change of direction does not
    // change the field shown. Column indexes follow the field order: 0 Name, 1 Amount, 2 Note.
    void addColumns()
    {
        for (const char* name : {"Name", "Amount", "Note"}) {
            Tx60Column& c = grid->Columns().Add();
            c.BiDiField().setFieldName_a(name);
            c.BiDiField().setFieldName_e(name);
        }
    }
    // Reads the text on the label, so a test sees the formatted total and not the raw sum. The
    // footer must already have a label for the column.
    QString total(int column) const { return footer->label(column)->text(); }
};

} // namespace

// The amounts 1.5 and 2.0 sum to 3.5 and the third record has none, so a missing amount must not
// spoil the total. With the format 0.00 the same sum reads 3.50.
TEST(Tx11dbGrid, FooterSumsTheMarkedColumnOverAllRecords)
{
    const struct {
        const char* format;
        const char* expected;
    } cases[] = {{"", "3.5"}, {"0.00", "3.50"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        GridForm f;
        f.addColumns();
        f.fill({1.5, 2.0, std::nullopt});
        f.grid->set_Footer(f.footer);
        f.grid->setDataSet(&f.ds);
        f.grid->setTotalFormat(1, c.format);
        f.grid->set_TotalValue(1, true);
        EXPECT_TRUE(f.grid->_TotalValue(1));
        // There is a label for each of the three columns, with or without a total, so label and
        // column indexes agree. The ASSERT ends the test on a wrong count, before labels are
        // fetched by index.
        ASSERT_EQ(f.footer->labelCount(), 3);
        EXPECT_EQ(f.total(1), c.expected);
        EXPECT_EQ(f.total(0), "");
        EXPECT_EQ(f.ds.recNo(), 1); // the sum does not move the record
    }
}

// Here setTotalFormat is not called, so the decimals have to come from the field's own definition.
TEST(Tx11dbGrid, FooterTotalTakesTheFieldsDisplayFormat)
{
    const struct {
        const char* format;
        const char* expected;
    } cases[] = {{"", "3.5"}, {"0.00", "3.50"}, {"0.000", "3.500"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        GridForm f;
        // The definitions are changed in a copy and handed back before fill() opens the dataset,
        // so the format is in place when the records are made. Index 1 is Amount.
        QList<FieldDef> fields = f.ds.fields();
        fields[1].displayFormat = c.format;
        f.ds.setFields(fields);
        f.addColumns();
        f.fill({1.5, 2.0, std::nullopt});
        f.grid->set_Footer(f.footer);
        f.grid->setDataSet(&f.ds);
        f.grid->set_TotalValue(1, true);
        EXPECT_EQ(f.total(1), c.expected);
    }
}

// The total starts at 1 + 2 + 3 = 6. Setting record 2 to 10 gives 1 + 10 + 3 = 14 once posted, an
// appended 1 makes 15, and deleting that record returns to 14.
TEST(Tx11dbGrid, FooterFollowsEditsOnlyAfterThePost)
{
    GridForm f;
    f.addColumns();
    f.fill({1, 2, 3});
    f.grid->set_Footer(f.footer);
    f.grid->setDataSet(&f.ds);
    f.grid->set_TotalValue(1, true);
    EXPECT_EQ(f.total(1), "6");
    f.ds.setRecNo(2);
    f.ds.edit();
    f.ds.setValue("Amount", 10.0);
    EXPECT_EQ(f.total(1), "6"); // no totals while editing
    f.ds.post();
    EXPECT_EQ(f.total(1), "14");
    f.ds.append();
    f.ds.setValue("Amount", 1.0);
    f.ds.post();
    EXPECT_EQ(f.total(1), "15");
    // The appended record is still the current one after its post, so this removes the 1 and not
    // one of the first three.
    f.ds.deleteRecord();
    EXPECT_EQ(f.total(1), "14");
}

// The same call has three outcomes: it is ignored without a footer, throws for a text field, and
// stores the flag unchecked while the grid is loading.
TEST(Tx11dbGrid, TotalFlagNeedsANumericFieldAndAFooter)
{
    GridForm f;
    f.addColumns();
    f.fill({1});
    f.grid->setDataSet(&f.ds);
    f.grid->set_TotalValue(1, true); // no footer: nothing stored, no error
    EXPECT_FALSE(f.grid->_TotalValue(1));
    f.grid->set_Footer(f.footer);
    // A refusal may show a message box, which would hold up an unattended run, so the presenter is
    // replaced by one that returns at once.
    SetMessageBoxPresenterForTesting([](TQ11FormMsg&) { return 1; });
    EXPECT_ANY_THROW(f.grid->set_TotalValue(0, true)); // a text field
    SetMessageBoxPresenterForTesting({});
    EXPECT_FALSE(f.grid->_TotalValue(0));
    f.grid->setLoading(true);
    f.grid->set_TotalValue(0, true); // while loading anything is stored
    EXPECT_TRUE(f.grid->_TotalValue(0));
}

namespace {

// Pixels of a widget's area that differ from the colour at its top-left corner.
int InkIn(QWidget& widget, const QRect& area)
{
    // The whole widget is grabbed, not just the area, so the area is given in the widget's own
    // coordinates.
    const QImage image = widget.grab().toImage();
    const QColor background = image.pixelColor(area.left() + 1, area.top() + 1);
    int ink = 0;
    // The edges are left out so that border lines do not count as ink. For an area of 30 by 20
    // pixels at 0,0 the loops cover x from 1 to 27 and y from 1 to 18.
    for (int y = area.top() + 1; y < area.bottom(); ++y)
        for (int x = area.left() + 1; x < area.right() - 1; ++x)
            if (image.pixelColor(x, y) != background)
                ++ink;
    return ink;
}

} // namespace

// Switching record numbers on also switches the indicator column on, because the numbers are
// painted there. Switching them off leaves the indicator in place.
TEST(Tx11dbGrid, RecordNumbers)
{
    GridForm f;
    f.addColumns();
    f.fill({1, 2, 3});
    f.grid->setDataSet(&f.ds);
    f.grid->setOptions(f.grid->Options() & ~dgIndicator);
    f.grid->set_ViewRecordNo(true);
    EXPECT_TRUE(f.grid->Options() & dgIndicator);
    // The number is the row index plus one. Row 3 lies past the three records and still gets a
    // number.
    EXPECT_EQ(f.grid->recordNoText(0), "1");
    EXPECT_EQ(f.grid->recordNoText(2), "3");
    EXPECT_EQ(f.grid->recordNoText(3), "4"); // a record being appended
    EXPECT_EQ(f.grid->recordNoTitle(), "No.");

    // What the row header and its corner paint.
    f.form.show();
    QHeaderView& rows = *f.grid->verticalHeader();
    // Qt has no public accessor for a table's corner button, so it is looked up among the grid's
    // direct children. Searching deeper could find a button that belongs to another child widget.
    auto* corner = f.grid->findChild<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(corner, nullptr);
    ASSERT_GT(rows.width(), 20);
    // Row 2 is not current: beside the empty indicator only its number shows.
    const QRect numberOfRow2(0, rows.sectionViewportPosition(1), rows.width(), rows.sectionSize(1));
    EXPECT_GT(InkIn(rows, numberOfRow2), 0);
    EXPECT_GT(InkIn(*corner, corner->rect()), 0); // the column's title
    // Kept for comparison after the direction changes: the title text differs then, so the painted
    // corner must differ as well.
    const QImage english = corner->grab().toImage();

    f.grid->setBiDiMode(bdRightToLeft);
    EXPECT_EQ(f.grid->recordNoTitle(), QString(QChar(0x0645)));
    EXPECT_NE(corner->grab().toImage(), english);

    f.grid->set_ViewRecordNo(false);
    EXPECT_TRUE(f.grid->Options() & dgIndicator);
    // Measured again, since the header's width may have changed when the numbers went away.
    const QRect indicatorOfRow2(0, rows.sectionViewportPosition(1), rows.width(), rows.sectionSize(1));
    EXPECT_EQ(InkIn(rows, indicatorOfRow2), 0);
    // The width is held between 20 and 200: 10 becomes 20, 500 becomes 200, and 60 is kept.
    const struct {
        int set, expected;
    } widths[] = {{10, 20}, {500, 200}, {60, 60}};
    for (const auto& w : widths) {
        f.grid->set_ViewRecNoWidth(w.set);
        EXPECT_EQ(f.grid->_ViewRecNoWidth(), w.expected);
    }
}

// A round trip: save on close, change the widths in memory, reopen and expect the saved ones. The
// temporary folder gives the test an ini file of its own.
TEST(Tx11dbGrid, LayoutIsSavedAndLoadedThroughTheIniFile)
{
    QTemporaryDir dir;
    SetAppFolderForTesting(dir.path() + "/");
    {
        // The inner block destroys the form before the folder is reset, so anything written during
        // destruction still goes to the temporary folder.
        GridForm f;
        f.addColumns();
        f.grid->set_SaveLayout(true);
        f.fill({1});
        f.grid->setDataSet(&f.ds);
        EXPECT_EQ(f.grid->layoutSection(), "Form1.Grid1");
        f.grid->Columns().Items(0).setWidth(77);
        f.grid->Columns().Items(1).setWidth(88);
        // Hiding the column makes the saved entry -1 in place of a width, so a reader must treat
        // that value as a mark and not as a size.
        f.grid->Columns().Items(2).setVisible(false);
        f.ds.close(); // the widths are written here
        const IniFile ini(IniFileName());
        EXPECT_EQ(ini.readInteger("Form1.Grid1", "Column_0", 0), 77);
        EXPECT_EQ(ini.readInteger("Form1.Grid1", "Column_1", 0), 88);
        EXPECT_EQ(ini.readInteger("Form1.Grid1", "Column_2", 0), -1);
        // These widths differ from the saved state to make the reload visible: column 0 returns
        // from 30 to 77, while column 2 keeps its 55.
        f.grid->Columns().Items(0).setWidth(30);
        f.grid->Columns().Items(2).setWidth(55);
        f.ds.createDataSet(); // and read back when it reopens
        EXPECT_EQ(f.grid->Columns().Items(0).Width(), 77);
        EXPECT_EQ(f.grid->Columns().Items(1).Width(), 88);
        EXPECT_EQ(f.grid->Columns().Items(2).Width(), 55); // -1 changes nothing
    }
    SetAppFolderForTesting({});
}

TEST(Tx11dbGrid, AutoSizedColumnsShareTheFreeWidth)
{
    GridForm f;
    f.addColumns();
    f.fill({1});
    f.grid->setDataSet(&f.ds);
    // The form has to be laid out before the widths are measured, as the free width follows from
    // the grid's real size.
    f.form.show();
    f.grid->Columns().Items(1).setWidth(100);
    f.grid->set_AutoSize(0, true);
    f.grid->set_AutoSize(2, true);
    const int client = f.grid->contentsRect().width()
        - (f.grid->verticalScrollBar()->isVisible() ? f.grid->verticalScrollBar()->width() : 0);
    // What remains after the fixed column, the lines and the indicator is shared by field size, 10
    // to 30. With a client width of 518, free is 518 - 100 - 7 - 11 = 400, and the two columns get
    // 100 and 300. Integer division drops any fraction.
    const int free = client - 100 - (3 + 4) - 11; // column lines, indicator
    EXPECT_EQ(f.grid->Columns().Items(0).Width(), 10 * free / 40);
    EXPECT_EQ(f.grid->Columns().Items(2).Width(), 30 * free / 40);
    EXPECT_EQ(f.grid->Columns().Items(1).Width(), 100);
}

// DataGridBase adds a title level for each delimiter in an assigned caption. This grid stays at
// one level, returns the caption with its delimiters, and keeps the height it was given.
TEST(Tx11dbGrid, TitleHeightIsFixedWhateverTheTitleLines)
{
    GridForm f;
    f.addColumns();
    f.grid->Columns().Items(0).Title().setCaption_e("Two|Lines");
    f.grid->Columns().Items(1).Title().setCaption_e("Three;Short;Lines");
    f.fill({1});
    f.grid->setDataSet(&f.ds);
    f.form.show();
    EXPECT_EQ(f.grid->titleLevels(), 1); // lines inside each cell, not levels
    EXPECT_EQ(f.grid->Columns().Items(1).Title().Caption_e(), "Three;Short;Lines");
    EXPECT_EQ(f.grid->Columns().Items(1).Title().Caption(), "Three;Short;Lines");
    // The heights go down as well as up, so a minimum derived from the three-line caption would
    // fail at 18.
    for (int h : {40, 18, 60}) {
        f.grid->set_TitleHeight(h);
        EXPECT_EQ(f.grid->horizontalHeader()->height(), h);
    }
}

TEST(Tx11dbGrid, TitleLinesStayInsideTheirOwnColumn)
{
    // Two neighbouring titles with the same first line: each column keeps
    // its own cell, with the line between them from top to bottom.
    GridForm f;
    f.addColumns();
    f.grid->Columns().Items(0).Title().setCaption_e("Total|Name");
    f.grid->Columns().Items(1).Title().setCaption_e("Total;Amount");
    f.fill({1});
    f.grid->setDataSet(&f.ds);
    // Two default rows of height leave room for both lines of each title.
    f.grid->set_TitleHeight(2 * f.grid->DefaultRowHeight());
    f.form.show();
    QHeaderView& titles = *f.grid->horizontalHeader();
    const QImage image = titles.viewport()->grab().toImage();
    // The last pixel column of the first title, where the dividing line is painted. A cell merged
    // across both titles would leave a gap in it.
    const int boundary = titles.sectionViewportPosition(1) - 1;
    const QColor line = titles.palette().color(QPalette::Mid);
    for (int y = 2; y < image.height() - 2; ++y)
        EXPECT_EQ(image.pixelColor(boundary, y).rgb(), line.rgb()) << "y " << y;
    // Both lines of the first title show: ink in its upper and lower half.
    const int half = image.height() / 2;
    // Ink is counted per half because one total could not tell two lines from a single one: a lone
    // line in the upper half would leave lower at zero.
    int upper = 0, lower = 0;
    const QColor background = image.pixelColor(5, 2);
    for (int y = 2; y < image.height() - 2; ++y)
        for (int x = 4; x < boundary - 4; ++x)
            if (image.pixelColor(x, y) != background)
                ++(y < half ? upper : lower);
    EXPECT_GT(upper, 0);
    EXPECT_GT(lower, 0);
}

TEST(Tx11dbGrid, EmptySideKeepsTheFieldAndFieldNamesFillEmptyCaptions)
{
    GridForm f;
    f.fill({1});
    f.grid->setDataSet(&f.ds);
    // Both references are still used after the next Add, so the column list must not move its
    // columns in memory as it grows.
    Tx60Column& name = f.grid->Columns().Add();
    name.BiDiField().setFieldName_e("Name"); // no Arabic field
    Tx60Column& note = f.grid->Columns().Add();
    // The caption is set before the field on purpose: assigning the field name fills an empty
    // caption but must not replace this one.
    note.Title().setCaption_a(QString::fromUtf8("ملاحظة"));
    note.BiDiField().setFieldName_a("Note");
    note.BiDiField().setFieldName_e("Amount");
    EXPECT_EQ(name.Title().Caption_e(), "Name");             // filled: it was empty
    EXPECT_EQ(note.Title().Caption_a(), QString::fromUtf8("ملاحظة")); // kept
    EXPECT_EQ(note.Title().Caption_e(), "Amount");
    EXPECT_EQ(name.Title().Caption_a(), "");
    // The direction picks the side. The column note has a field on both and switches from Amount
    // to Note, while name has one field and falls back to it.
    f.grid->setBiDiMode(bdRightToLeft);
    EXPECT_EQ(name.FieldName(), "Name"); // the empty Arabic side keeps the field
    EXPECT_EQ(note.FieldName(), "Note");
    f.grid->setBiDiMode(bdLeftToRight);
    EXPECT_EQ(name.FieldName(), "Name");
    EXPECT_EQ(note.FieldName(), "Amount");
}

TEST(Tx11dbGrid, EnterMovesToTheNextColumnThenTheNextRow)
{
    GridForm f;
    f.addColumns();
    f.fill({1, 2});
    f.grid->setDataSet(&f.ds);
    f.form.show();
    // Return goes from column 0 to 1 in the same row, and from the last column, 2, to column 0 of
    // the next row. With Shift held in the first cell the position does not change.
    const struct {
        int row, column;
        Qt::KeyboardModifiers mods;
        int row2, column2;
    } cases[] = {{0, 0, Qt::NoModifier, 0, 1}, {0, 2, Qt::NoModifier, 1, 0}, {0, 0, Qt::ShiftModifier, 0, 0}};
    for (const auto& c : cases) {
        f.grid->setCurrentIndex(f.grid->model()->index(c.row, c.column));
        QTest::keyClick(f.grid, Qt::Key_Return, c.mods);
        EXPECT_EQ(f.grid->currentIndex().row(), c.row2);
        EXPECT_EQ(f.grid->currentIndex().column(), c.column2);
    }
}

TEST(Tx11dbGrid, DroppedFilesReachTheHandler)
{
    GridForm f;
    int count = 0;
    QString names;
    // The handler gets the number of files and one string with the local paths joined by a bar.
    // The space in the first path arrives as a space, not percent-encoded.
    f.grid->_OnDropFile = [&](Tx11dbGrid&, int n, const QString& files) {
        count = n;
        names = files;
    };
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile("/tmp/a b.txt"), QUrl::fromLocalFile("/tmp/c.jpg")});
    f.form.show();
    // Drag and drop events reach a scroll area through its viewport, so both are sent there. A
    // real drop follows an accepted enter event, hence the order.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(f.grid->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(f.grid->viewport(), &drop);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(names, "/tmp/a b.txt|/tmp/c.jpg");
}

// Covers the text and colour helpers without a grid. A shift is added to each channel and stops at
// 0 and 255, so 236, 232, 224 shifted by -16 gives 220, 216, 208, while black stays black.
TEST(GridTextOps, ShiftReplaceAndLines)
{
    EXPECT_EQ(ShiftColor(QColor(236, 232, 224), -16), QColor(220, 216, 208));
    EXPECT_EQ(ShiftColor(Qt::black, -16), QColor(0, 0, 0));
    EXPECT_EQ(ShiftColor(Qt::white, 16), QColor(255, 255, 255));
    // The two lists are matched by position: the semicolon becomes a minus and the bar a plus.
    EXPECT_EQ(Replace("a;b|c", {";", "|"}, {"-", "+"}), "a-b+c");
    EXPECT_EQ(CellTextLines("A;B|C\nD"), QStringList({"A", "B", "C", "D"}));
    // Two separators in a row keep the gap between them as a line, so later lines hold their
    // position.
    EXPECT_EQ(CellTextLines("A;;B"), QStringList({"A", "", "B"}));
}

// Two patterns combine: the column chooses the base colour and the record chooses whether it is
// darkened by 16. White turns into 239, 239, 239 in row 2, and 236, 232, 224 turns into 220, 216,
// 208.
TEST(Tx11dbGrid, ColumnsAlternateTheirColoursAndRecordsTheirShade)
{
    GridForm f;
    f.addColumns();
    f.fill({1, 2, 3});
    f.grid->setDataSet(&f.ds);
    f.grid->set_RowBiColor(true);
    f.grid->set_Footer(f.footer);
    f.form.show();
    f.grid->setCurrentIndex(f.grid->model()->index(0, 2)); // keep the sampled cells unselected
    const QImage image = f.grid->viewport()->grab().toImage();
    const struct {
        int row, column;
        QColor expected;
    } cases[] = {{1, 0, QColor(255, 255, 255)}, {2, 0, QColor(239, 239, 239)},
                 {1, 1, QColor(236, 232, 224)}, {2, 1, QColor(220, 216, 208)}};
    // One pixel is compared exactly, so it must fall on the cell's background. The point near the
    // top right corner keeps clear of the grid line and the text.
    for (const auto& c : cases) {
        const QRect cell = f.grid->visualRect(f.grid->model()->index(c.row, c.column));
        EXPECT_EQ(QColor(image.pixel(cell.right() - 3, cell.top() + 2)), c.expected) << c.row << "," << c.column;
    }
    // The second title's colour is the first one's with 20 taken off each channel.
    EXPECT_EQ(f.grid->Columns().Items(0).Title().Color(), QColor(250, 240, 200));
    EXPECT_EQ(f.grid->Columns().Items(1).Title().Color(), QColor(230, 220, 180));
    // The footer's labels sit under their columns.
    f.grid->Columns().Items(1).setWidth(120);
    ASSERT_EQ(f.footer->labelCount(), 3);
    // The label is 4 pixels narrower than its column: 120 - 4 = 116.
    EXPECT_EQ(f.footer->label(1)->width(), 116);
    EXPECT_LT(f.footer->label(0)->x(), f.footer->label(1)->x());
    EXPECT_LT(f.footer->label(1)->x(), f.footer->label(2)->x());
}
