// The list editors and pickers driven as an operator would, against the real
// server program: items in both languages, an item an employee uses, the
// pickers' answers and the value list delete question.
#include "client/attendance/lists/GeneralSearch.h"
#include "client/attendance/lists/ListItems.h"
#include "client/attendance/lists/ListsSearch.h"
#include "client/attendance/lists/NumberedRows.h"
#include "client/attendance/lists/SetupList.h"
#include "client/attendance/lists/SetupValueList.h"
#include "client/attendance/lists/ValueLists.h"
#include "client/session/RemoteData.h"
#include "framework/controls/Tx11Buttons.h"
#include "framework/controls/Tx11Edit.h"
#include "framework/grid/TsDBGridMod.h"
#include "platform/dataset/ClientDataSet.h"
#include "tests/client/app/SecurityTestSupport.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

namespace prismara {
namespace {

using testing::OnNextDialog;
using testing::QueryInt;

// The two windows are members so that TearDown can remove them after a failed ASSERT as well. The
// counts are read from the database file, so they show what was stored and not what a window
// displays.
class ListsWindows : public testing::RealServerTest {
protected:
    void SetUp() override
    {
        RealServerTest::SetUp();
        ASSERT_TRUE(loginAs(QStringLiteral("Admin"), QStringLiteral("123")));
    }
    void TearDown() override
    {
        // The picker test switches to right to left and does not switch back, so it is undone here
        // for whichever test comes next.
        QApplication::setLayoutDirection(Qt::LeftToRight);
        // The windows are deleted before the base class is torn down; a pointer that was never set
        // is null and does no harm.
        delete lists_;
        delete values_;
        RealServerTest::TearDown();
    }
    // The text given here starts with a table name and may go on with a Where, as in "Lists Where
    // List_Id=2".
    int count(const QString& sql) const { return QueryInt(dbFile(), QStringLiteral("Select Count(*) From ") + sql); }
    TSetupList& openLists()
    {
        // The earlier window is destroyed here, so a reference from a previous call must not be
        // used any more. A new window also starts from the stored rows and not from what the old
        // one held.
        delete lists_;
        lists_ = new TSetupList;
        lists_->show();
        return *lists_;
    }
    int addItem(TSetupList& w, const QString& nameA, const QString& nameE)
    {
        // A list must have been chosen first. The code returned is that of the current row after
        // Save, so it means something only when the save was accepted.
        w.BtnAdd()->click();
        w.XName_a()->setText(nameA);
        w.XName_e()->setText(nameE);
        w.BtnSave()->click();
        return w.DB2().value(QStringLiteral("Item_Id")).toInt();
    }

    // Presses the mouse on a row of a grid, as the operator does.
    static void clickRow(QAbstractItemView* grid, int row)
    {
        // The click needs the row to be scrolled into view: visualRect is in viewport coordinates
        // and empty for a cell that is not shown.
        const QRect cell = grid->visualRect(grid->model()->index(row, 0));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    }

    QPointer<TSetupList> lists_;
    QPointer<TSetupValueList> values_;
};

TEST_F(ListsWindows, ItemsInBothLanguagesAndAnItemInUse)
{
    TSetupList& w = openLists();
    ASSERT_TRUE(w.ChooseList(2));
    // Counting first keeps the test free of how many items the creation script puts into this
    // list.
    const int seeded = count(QStringLiteral("Lists Where List_Id=2"));
    const int arabicOnly = addItem(w, QStringLiteral("الإسلام"), QString());
    const int englishOnly = addItem(w, QString(), QStringLiteral("Christianity"));
    // Codes are given in sequence within the list, so the second item is the next number.
    EXPECT_EQ(englishOnly, arabicOnly + 1);
    EXPECT_TRUE(takeBoxes().isEmpty());
    // One given name fills the other.
    EXPECT_EQ(count(QStringLiteral("Lists Where List_Id=2 and Name_e = 'الإسلام' and Name_a = 'الإسلام'")), 1);
    EXPECT_EQ(count(QStringLiteral("Lists Where List_Id=2 and Name_a = 'Christianity'")), 1);

    // No name at all is refused and nothing is stored.
    addItem(w, QStringLiteral("  "), QString());
    EXPECT_EQ(takeBoxes(), QStringList{QStringLiteral(" Lis name  required")});
    // The two items added above are the only growth; the blanks count as no name.
    EXPECT_EQ(count(QStringLiteral("Lists Where List_Id=2")), seeded + 2);
    // Undo drops the refused new row, so that the steps below start from stored ones.
    w.BtnUndo()->click();

    // An employee of that religion keeps the item.
    ASSERT_TRUE(ExecRemoteSQL(QStringLiteral("Insert Into Employees (Emp_id, Name_e, Religion) Values (1, 'Sam', ")
                              + QString::number(englishOnly) + u')'));
    // Delete works on the current row, so the item with the employee is made current first.
    ASSERT_TRUE(w.DB2().locate(QStringLiteral("Item_Id"), {englishOnly}));
    w.BtnDelete()->click();
    EXPECT_EQ(takeBoxes(), QStringList{QStringLiteral(
                               "you can not delete this record beacause it has been used by another data.")});
    // From here on w refers to a deleted window. The new one reads the list again, so finding the
    // item shows that the server kept it.
    TSetupList& reopened = openLists();
    ASSERT_TRUE(reopened.ChooseList(2));
    // This check also makes the item the current row, which the Delete below relies on.
    EXPECT_TRUE(reopened.DB2().locate(QStringLiteral("Item_Id"), {englishOnly}));

    // There is no Where, so no employee is left with the other religion and its item is free.
    ASSERT_TRUE(ExecRemoteSQL(QStringLiteral("Update Employees Set Religion = ") + QString::number(arabicOnly)));
    reopened.BtnDelete()->click();
    // The toolbar's delete of an item asks no question, unlike Ctrl+Delete in the grid and the
    // delete of a value list.
    EXPECT_TRUE(takeBoxes().isEmpty());
    // Of the two items added, the Arabic one remains.
    EXPECT_EQ(count(QStringLiteral("Lists Where List_Id=2")), seeded + 1);
    EXPECT_FALSE(reopened.DB2().locate(QStringLiteral("Item_Id"), {englishOnly}));

    // The months list is the program's own.
    ASSERT_TRUE(reopened.ChooseList(1));
    reopened.BtnDelete()->click();
    EXPECT_EQ(takeBoxes(), QStringList{QStringLiteral("You do not have permission to do this task")});
    EXPECT_EQ(count(QStringLiteral("Lists Where List_Id=1")), 12);
}

TEST_F(ListsWindows, RenamingAnItemKeepsItsCode)
{
    TSetupList& w = openLists();
    ASSERT_TRUE(w.ChooseList(5));
    const int id = addItem(w, QStringLiteral("محاسب"), QStringLiteral("Acountant"));
    // Add is not pressed again, so this Save changes the current row and gives out no new code.
    w.XName_e()->setText(QStringLiteral("Accountant"));
    w.BtnSave()->click();
    // The query asks for the old code together with the new name, so a delete followed by an
    // insert under another code would count 0.
    EXPECT_EQ(count(QStringLiteral("Lists Where List_Id=5 and Item_Id=") + QString::number(id)
                    + QStringLiteral(" and Name_e='Accountant'")),
              1);
}

// Types into a grid cell as the operator does and presses Enter.
void TypeInCell(TsDBGridMod* grid, int row, int column, const QString& text)
{
    const QModelIndex cell = grid->model()->index(row, column);
    // The cell is made current before its editor is opened, so the edit goes to the matching row
    // of the dataset.
    grid->setCurrentIndex(cell);
    grid->edit(cell);
    QLineEdit* editor = nullptr;
    // The viewport can still hold editors that are closed but not yet deleted; only the visible
    // one is in use.
    for (QLineEdit* open : grid->viewport()->findChildren<QLineEdit*>())
        if (open->isVisible())
            editor = open;
    // An ASSERT in a helper leaves the helper only. The calling test goes on and fails at its own
    // checks.
    ASSERT_NE(editor, nullptr) << "no editor in the cell";
    editor->setText(text);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(editor, &enter);
    QApplication::processEvents();  // the commit is queued
    // processEvents does not carry out deferred deletes, so they are flushed here; otherwise the
    // closed editor could still be there for the next call.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(ListsWindows, NamesAreEditedInTheGridWithTheNameRules)
{
    TSetupList& w = openLists();
    ASSERT_TRUE(w.ChooseList(5));
    const int id = addItem(w, QStringLiteral("محاسب"), QStringLiteral("Acountant"));
    ASSERT_TRUE(w.DB2().locate(QStringLiteral("Item_Id"), {id}));
    // recNo counts from 1 and grid rows from 0, so record 3 is row 2. This holds while the grid
    // shows the rows in the dataset's order.
    const int row = w.DB2().recNo() - 1;
    const QString item = QStringLiteral("Lists Where List_Id=5 and Item_Id=") + QString::number(id);
    // In this grid column 0 is the code, 1 is Name_a and 2 is Name_e.
    TypeInCell(w.G2(), row, 2, QStringLiteral("Accountant"));
    EXPECT_TRUE(takeBoxes().isEmpty());
    EXPECT_EQ(count(item + QStringLiteral(" and Name_e='Accountant' and Name_a='محاسب'")), 1);
    // An emptied name takes the other one.
    TypeInCell(w.G2(), row, 1, QString());
    EXPECT_TRUE(takeBoxes().isEmpty());
    EXPECT_EQ(count(item + QStringLiteral(" and Name_a='Accountant' and Name_e='Accountant'")), 1);
    // The code column stays read-only.
    const QModelIndex code = w.G2()->model()->index(row, 0);
    w.G2()->setCurrentIndex(code);
    w.G2()->edit(code);
    // Editing may leave hidden line edits behind, so the check is that none is visible and not
    // that none exists.
    for (QLineEdit* open : w.G2()->viewport()->findChildren<QLineEdit*>())
        EXPECT_FALSE(open->isVisible());

    values_ = new TSetupValueList;
    values_->show();
    values_->AddClick();
    // The edit is found by its object name; findChild returns null when that name changes.
    values_->findChild<Tx11Edit*>(QStringLiteral("xList_name"))->setText(QStringLiteral("Sizes"));
    values_->SaveClick();
    TsDBGridMod* lists = values_->findChild<TsDBGridMod*>(QStringLiteral("GValueList"));
    ASSERT_NE(lists, nullptr);
    // The list just added is the only one, so it is row 0; column 1 holds its name.
    TypeInCell(lists, 0, 1, QStringLiteral("Shoe sizes"));
    EXPECT_TRUE(takeBoxes().isEmpty());
    EXPECT_EQ(count(QStringLiteral("ValueLists Where List_name='Shoe sizes'")), 1);
    // A list has one name only, so there is no other to take over as with the items: blanks are
    // refused and the stored name stays.
    TypeInCell(lists, 0, 1, QStringLiteral("  "));
    EXPECT_EQ(takeBoxes(), QStringList{QStringLiteral("List name required")});
    EXPECT_EQ(count(QStringLiteral("ValueLists Where List_name='Shoe sizes'")), 1);
}

// A new list has no values: a click into its empty values grid points the
// toolbar there, so "Add" adds the first value and not another list.
TEST_F(ListsWindows, TheFirstValueOfANewListIsAddedInItsEmptyGrid)
{
    values_ = new TSetupValueList;
    // The size is fixed and the events are processed so that the grids have their places before
    // the mouse is pressed at a fixed point.
    values_->resize(640, 420);
    values_->show();
    QApplication::processEvents();
    values_->BtnAdd()->click();
    values_->XList_name()->setText(QStringLiteral("Shirts"));
    values_->BtnSave()->click();
    ASSERT_EQ(count(QStringLiteral("ValueLists Where List_name='Shirts'")), 1);
    // Counted after the new list is stored; the second Add must leave this number as it is.
    const int lists = count(QStringLiteral("ValueLists"));
    // The second dataset follows the current list, so the new list has to be current before its
    // values are looked at.
    ASSERT_TRUE(values_->Db().locate(QStringLiteral("List_name"), {QStringLiteral("Shirts")}));
    ASSERT_TRUE(values_->DB2().isEmpty());

    // An empty grid has no row whose place could be asked for, so the click goes to a point near
    // the viewport's corner.
    QTest::mouseClick(values_->GValueListD()->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_FALSE(values_->PointsAtLists());
    values_->BtnAdd()->click();
    // An enabled value edit shows that Add began a value and not a list.
    ASSERT_TRUE(values_->XRow_data()->isEnabled());
    values_->XRow_data()->setText(QStringLiteral("Large"));
    values_->BtnSave()->click();
    EXPECT_TRUE(takeBoxes().isEmpty());
    EXPECT_EQ(count(QStringLiteral("ValueLists")), lists);
    // The id is read from the list's current row, so the query also proves that the value was tied
    // to this list.
    const int listId = values_->Db().value(QStringLiteral("List_id")).toInt();
    EXPECT_EQ(count(QStringLiteral("ValueListsD Where Row_data='Large' and List_id=") + QString::number(listId)), 1);

    // A click back on the lists' grid points the toolbar at the lists again.
    QTest::mouseClick(values_->GValueList()->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_TRUE(values_->PointsAtLists());
}

// Ctrl+Delete in the grid, as the operator presses it.
void CtrlDelete(QWidget* window, TsDBGridMod* grid)
{
    // A widget gets the keyboard focus only in the active window, so the window is activated
    // before setFocus.
    QApplication::setActiveWindow(window);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
}

TEST_F(ListsWindows, TheGridsOwnDeleteAsksFirstAndKeepsTheServersRefusal)
{
    TSetupList& w = openLists();
    ASSERT_TRUE(w.ChooseList(5));
    // The first item will have an employee and the second none, so the same key press can be
    // followed to a refusal and to a delete.
    const int used = addItem(w, QStringLiteral("سائق"), QStringLiteral("Driver"));
    const int unused = addItem(w, QStringLiteral("حارس"), QStringLiteral("Guard"));
    ASSERT_TRUE(ExecRemoteSQL(QStringLiteral("Insert Into Employees (Emp_id, Name_e, Job_id) Values (1, 'Ali', %1)").arg(used)));
    const QString item = QStringLiteral("Lists Where List_Id=5 and Item_Id=");

    ASSERT_TRUE(w.DB2().locate(QStringLiteral("Item_Id"), {unused}));
    // After No the row is still there and still current, so the second Ctrl+Delete needs no new
    // locate.
    answerYes_ = false;
    CtrlDelete(&w, w.G2());
    EXPECT_EQ(takeBoxes(), QStringList{QStringLiteral("Delete record?")});
    EXPECT_EQ(count(item + QString::number(unused)), 1);
    answerYes_ = true;
    CtrlDelete(&w, w.G2());
    EXPECT_EQ(takeBoxes(), QStringList{QStringLiteral("Delete record?")});
    EXPECT_EQ(count(item + QString::number(unused)), 0);

    ASSERT_TRUE(w.DB2().locate(QStringLiteral("Item_Id"), {used}));
    CtrlDelete(&w, w.G2());
    // The order counts: the question is put first, and the server's refusal appears only after
    // Yes.
    EXPECT_EQ(takeBoxes(), (QStringList{QStringLiteral("Delete record?"),
                                        QStringLiteral("you can not delete this record beacause it has been used by "
                                                       "another data.")}));
    EXPECT_EQ(count(item + QString::number(used)), 1);

    values_ = new TSetupValueList;
    values_->show();
    values_->AddClick();
    values_->XList_name()->setText(QStringLiteral("Sizes"));
    values_->SaveClick();
    // The new list's values grid is empty: a click into it points the toolbar there.
    QTest::mouseClick(values_->GValueListD()->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    ASSERT_FALSE(values_->PointsAtLists());
    values_->AddClick();
    values_->XRow_data()->setText(QStringLiteral("Small"));
    values_->SaveClick();
    ASSERT_EQ(count(QStringLiteral("ValueListsD Where Row_data='Small'")), 1);
    // The value just saved is the current row, so Ctrl+Delete applies to it.
    CtrlDelete(values_, values_->GValueListD());
    EXPECT_EQ(takeBoxes(), QStringList{QStringLiteral("Delete record?")});
    EXPECT_EQ(count(QStringLiteral("ValueListsD Where Row_data='Small'")), 0);
    // Deleting the last value leaves its list in place.
    EXPECT_EQ(count(QStringLiteral("ValueLists Where List_name='Sizes'")), 1);
}

TEST_F(ListsWindows, AnAddWhoseCodeWasTakenMeanwhileTakesTheNext)
{
    dataset::ClientDataSet items;
    OpenRemoteDataSet(items, QStringLiteral("Lists2"), ListItemsSelect(3), true);
    ASSERT_TRUE(items.isActive());
    // Counts how often the row is filled, which is once for each code tried.
    int fills = 0;
    int firstKey = 0;
    const int id = AddNumberedRow(items, QStringLiteral("Lists2"), QStringLiteral("Lists"), QStringLiteral("Item_Id"),
                                  QStringLiteral("List_Id=3"), [&] {
                                      // The code is already in the row when the callback runs, so
                                      // the callback can read it but does not choose it.
                                      const int key = items.value(QStringLiteral("Item_Id")).toInt();
                                      if (++fills == 1) {  // another client stores the same code first
                                          firstKey = key;
                                          // This insert falls between the choice of the code and
                                          // the storing of the row, the moment when another client
                                          // can take it. It is done on the first call only, so the
                                          // second attempt gets through.
                                          ASSERT_TRUE(ExecRemoteSQL(
                                              QStringLiteral("Insert Into Lists (List_Id, Item_Id, Name_a, Name_e) "
                                                             "Values (3, %1, 'x', 'Other client')")
                                                  .arg(key)));
                                      }
                                      // These fields are set on every call, because the row is
                                      // filled again for the next code.
                                      items.setValue(QStringLiteral("List_Id"), 3);
                                      items.setValue(QStringLiteral("Name_e"), QStringLiteral("Mine"));
                                  });
    EXPECT_EQ(fills, 2);
    // If the first code was 5, the other client keeps 5 and this row becomes 6.
    EXPECT_EQ(id, firstKey + 1);
    EXPECT_EQ(count(QStringLiteral("Lists Where List_Id=3 and Name_e='Other client' and Item_Id=")
                    + QString::number(firstKey)),
              1);
    EXPECT_EQ(count(QStringLiteral("Lists Where List_Id=3 and Name_e='Mine' and Item_Id=") + QString::number(id)), 1);
    // Two rows were added to the table but only one through this dataset, so equal counts show
    // that it also took in the other client's row and kept nothing of the failed attempt.
    EXPECT_EQ(items.recordCount(), count(QStringLiteral("Lists Where List_Id=3")));
}

TEST_F(ListsWindows, PickersAnswerInTheCurrentLanguage)
{
    ASSERT_TRUE(ExecRemoteSQL(QStringLiteral("Insert Into Lists (List_Id, Item_Id, Name_a, Name_e) "
                                             "Values (40, 4, 'دائم', 'Permanent')")));
    // The values are ones that no answer would give, so Cancel can be seen to leave both
    // untouched.
    int itemId = -1;
    QString name = QStringLiteral("untouched");
    // The handler is set before the call because PickListItem returns only when its dialog has
    // closed.
    OnNextDialog<TListsSearch>([](TListsSearch& d) { d.BtnCancel()->click(); });
    EXPECT_FALSE(PickListItem(40, itemId, name));
    EXPECT_EQ(itemId, -1);
    EXPECT_EQ(name, QStringLiteral("untouched"));

    // Ok is pressed without choosing a row, so it takes the current one, here the only one of list
    // 40.
    OnNextDialog<TListsSearch>([](TListsSearch& d) { d.BtnOk()->click(); });
    EXPECT_TRUE(PickListItem(40, itemId, name));
    EXPECT_EQ(itemId, 4);
    EXPECT_EQ(name, QStringLiteral("Permanent"));

    // The direction decides which name is answered: Name_a from right to left, Name_e from left to
    // right. TearDown puts it back.
    QApplication::setLayoutDirection(Qt::RightToLeft);
    OnNextDialog<TListsSearch>([](TListsSearch& d) { d.BtnOk()->click(); });
    EXPECT_TRUE(PickListItem(40, itemId, name));
    EXPECT_EQ(name, QStringLiteral("دائم"));
    // An empty list answers code 0 and no name.
    OnNextDialog<TListsSearch>([](TListsSearch& d) { d.BtnOk()->click(); });
    // Ok on an empty list still answers true, so a caller has to look at the code 0 to see that
    // nothing was picked. The 4 from before must not remain.
    EXPECT_TRUE(PickListItem(41, itemId, name));
    EXPECT_EQ(itemId, 0);
    EXPECT_EQ(name, QString());
}

TEST_F(ListsWindows, GeneralSearchTakesKeyAndDisplayOfTheRow)
{
    // Name_e is NULL here, so the same row can be asked for with and without a display text.
    ASSERT_TRUE(ExecRemoteSQL(QStringLiteral("Insert Into Lists (List_Id, Item_Id, Name_a, Name_e) "
                                             "Values (42, 9, 'مؤقت', NULL)")));
    const QString select = QStringLiteral("Select Item_Id, Name_a, Name_e From Lists Where List_Id = 42");
    int key = 5;
    QString text = QStringLiteral("before");
    OnNextDialog<TGeneralSearch>([](TGeneralSearch& d) { d.BtnCancel()->click(); });
    EXPECT_FALSE(PickFromQuery(select, QStringLiteral("Item_Id"), QStringLiteral("Name_e"), text, key));
    EXPECT_EQ(key, 5);
    EXPECT_EQ(text, QStringLiteral("before"));

    // A null display column gives an empty text and the row's key.
    OnNextDialog<TGeneralSearch>([](TGeneralSearch& d) { d.BtnOk()->click(); });
    // The old text "before" must be replaced by an empty one and not kept because the column is
    // null.
    EXPECT_TRUE(PickFromQuery(select, QStringLiteral("Item_Id"), QStringLiteral("Name_e"), text, key));
    EXPECT_EQ(key, 9);
    EXPECT_EQ(text, QString());
    OnNextDialog<TGeneralSearch>([](TGeneralSearch& d) { d.BtnOk()->click(); });
    EXPECT_TRUE(PickFromQuery(select, QStringLiteral("Item_Id"), QStringLiteral("Name_a"), text, key));
    EXPECT_EQ(text, QStringLiteral("مؤقت"));

    // No rows: Ok answers 0 and an empty text.
    OnNextDialog<TGeneralSearch>([](TGeneralSearch& d) { d.BtnOk()->click(); });
    // The addition continues the Where of the select, and no code in list 42 is above 100.
    EXPECT_TRUE(PickFromQuery(select + QStringLiteral(" and Item_Id > 100"), QStringLiteral("Item_Id"),
                              QStringLiteral("Name_e"), text, key));
    EXPECT_EQ(key, 0);
    EXPECT_EQ(text, QString());
}

TEST_F(ListsWindows, ValueListsAddRowsAndDeleteOnlyWhenConfirmed)
{
    // Each part is a column and the id of its list, parted by a semicolon, with | between the
    // parts: Colour is bound to list 1 and Size to list 2.
    ASSERT_TRUE(ExecRemoteSQL(QStringLiteral("Insert Into Table_List (Table_id, Table_Name, Lists) "
                                             "Values (20, 'Visitors', 'Colour;1|Size;2')")));
    values_ = new TSetupValueList;
    values_->show();
    TSetupValueList& w = *values_;
    EXPECT_TRUE(w.PointsAtLists());  // the window opens on the lists
    w.BtnAdd()->click();
    w.XList_name()->setText(QStringLiteral("Colours"));
    w.BtnSave()->click();
    // The first list gets the id 1, which is what binds it to the Colour column above.
    EXPECT_EQ(w.Db().value(QStringLiteral("List_id")).toInt(), 1);
    QTest::mouseClick(w.GValueListD()->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    ASSERT_FALSE(w.PointsAtLists());
    // The toolbar stays on the values after a save, so the next Add gives another value without a
    // new click.
    for (const QString& value : {QStringLiteral("Red"), QStringLiteral("أزرق")}) {
        w.BtnAdd()->click();
        w.XRow_data()->setText(value);
        w.BtnSave()->click();
    }
    // Rows are numbered within their list, so the second value is row 2.
    EXPECT_EQ(w.DB2().value(QStringLiteral("Row_id")).toInt(), 2);
    clickRow(w.GValueList(), 0);
    clickRow(w.GValueListD(), 0);
    ASSERT_FALSE(w.PointsAtLists());
    // A value with no text is refused at Save; Undo then drops the new row, and the two stored
    // ones remain.
    w.BtnAdd()->click();
    w.BtnSave()->click();
    EXPECT_EQ(takeBoxes(), QStringList{QStringLiteral("Field name required")});
    w.BtnUndo()->click();
    EXPECT_EQ(count(QStringLiteral("ValueListsD Where List_id=1")), 2);

    // The question names the list and the columns bound to it; No keeps all.
    // A click on the list's row points the toolbar back at the lists.
    clickRow(w.GValueList(), 0);
    ASSERT_TRUE(w.PointsAtLists());
    answerYes_ = false;
    w.BtnDelete()->click();
    // takeBoxes also empties the record of boxes, so the text is kept for the checks that follow.
    const QStringList asked = takeBoxes();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked.first().contains(QStringLiteral("Colours")));
    EXPECT_TRUE(asked.first().contains(QStringLiteral("Visitors.Colour")));
    // Size belongs to list 2, so the question must not name it.
    EXPECT_FALSE(asked.first().contains(QStringLiteral("Visitors.Size")));
    EXPECT_EQ(count(QStringLiteral("ValueLists")), 1);
    EXPECT_EQ(count(QStringLiteral("ValueListsD")), 2);

    answerYes_ = true;
    // The answer No left the list as the current row, so Delete can be pressed again straight
    // away.
    w.BtnDelete()->click();
    EXPECT_EQ(takeBoxes().size(), 1);
    EXPECT_EQ(count(QStringLiteral("ValueLists")), 0);
    // The list's values went with it, and the window's own dataset is emptied as well.
    EXPECT_EQ(count(QStringLiteral("ValueListsD")), 0);
    EXPECT_TRUE(w.Db().isEmpty());
}

TEST(ValueListBindings, ColumnsOfTheListOnly)
{
    // The texts hold the awkward cases: a blank before Size, a part without an id, an empty part
    // after the last |, and the ids 1 and 12, where one begins with the other.
    const QList<QPair<QString, QString>> tables = {{QStringLiteral("Visitors"), QStringLiteral("Colour;1| Size;12")},
                                                   {QStringLiteral("Staff"), QStringLiteral("Shirt;1|Plain|")}};
    // Ids are compared whole, so 1 does not find Size;12. The answer follows the order of the
    // tables.
    EXPECT_EQ(ColumnsBoundToValueList(tables, 1),
              (QStringList{QStringLiteral("Visitors.Colour"), QStringLiteral("Staff.Shirt")}));
    EXPECT_EQ(ColumnsBoundToValueList(tables, 12), QStringList{QStringLiteral("Visitors.Size")});
    // No column has the id 2, and the 2 within 12 must not count as one.
    EXPECT_TRUE(ColumnsBoundToValueList(tables, 2).isEmpty());
}

} // namespace
} // namespace prismara
