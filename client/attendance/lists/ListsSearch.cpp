/*
 * Lets the operator pick one item of a given program list. PickListItem builds a TListsSearch,
 * which sets up a number and a name column and loads the list's items, then runs it modally.
 * takeChoice stores the current row, and the caller's variables change only when the dialog is
 * accepted.
 */
#include "client/attendance/lists/ListsSearch.h"

#include "client/attendance/lists/ListItems.h"
#include "framework/grid/GridColumn.h"
#include "framework/grid/TsDBGridMod.h"
#include "framework/ui/Tx11Form.h"
#include "platform/dataset/ClientDataSet.h"

#include <QApplication>

namespace prismara {

namespace {
// The column shown and the value takeChoice reads both come from here, so the name returned is the
// one the operator saw.
QString NameField()
{
    return QApplication::layoutDirection() == Qt::RightToLeft ? QStringLiteral("Name_a") : QStringLiteral("Name_e");
}
} // namespace

TListsSearch::TListsSearch(int listId, QWidget* owner)
    : TPickDialogBase(QStringLiteral("ListsSearch"), QStringLiteral("Lists1"), QStringLiteral("بحث في قوائم البرنامج"),
                      QStringLiteral("Search program lists"), owner),
      listId_(listId)
{
    Fx()->SetCaption_a(QStringLiteral("بحث في قوائم البرنامج"));
    Fx()->SetCaption_e(QStringLiteral("Setup program lists search"));
    // The query also returns columns such as Can_Del, so the two to show are added by hand.
    GridColumn& idColumn = GValueList()->addColumn(QStringLiteral("Item_Id"));
    idColumn.title().setCaption_a(QStringLiteral("#"));
    idColumn.title().setCaption_e(QStringLiteral("#"));
    idColumn.title().setAlignment(Qt::AlignCenter);
    idColumn.setAlignment(Qt::AlignCenter);
    idColumn.setWidth(64);
    GridColumn& nameColumn = GValueList()->addColumn(NameField());
    nameColumn.title().setCaption_a(QStringLiteral("الاسم"));
    nameColumn.title().setCaption_e(QStringLiteral("Name"));
    nameColumn.setWidth(280);
    GValueList()->setDataSet(&Db());
    finish(400, 360);
    openRows(ListItemsSelect(listId_));
}

void TListsSearch::takeChoice()
{
    dataset::ClientDataSet& db = Db();
    if (!db.isActive() || db.isEmpty()) {
        // Accepting an empty list is still a choice: PickListItem then answers true with item 0
        // and an empty name.
        itemId_ = 0;
        name_.clear();
        return;
    }
    itemId_ = db.value(QStringLiteral("Item_Id")).toInt();
    name_ = db.value(NameField()).toString();
}

bool PickListItem(int ListId, int& ItemId, QString& Name)
{
    TListsSearch form(ListId, QApplication::activeWindow());
    if (form.exec() != QDialog::Accepted)
        return false;
    ItemId = form.ChosenItemId();
    Name = form.ChosenName();
    return true;
}

} // namespace prismara
