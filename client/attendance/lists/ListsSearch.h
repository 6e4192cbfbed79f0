#pragma once
#include "client/attendance/lists/PickDialogBase.h"

namespace prismara {

// The items of one program code list; Ok takes the item's code (0 on an
// empty list) and its name in the current language.
class TListsSearch : public TPickDialogBase {
    Q_OBJECT
public:
    explicit TListsSearch(int listId, QWidget* owner = nullptr);

    int ChosenItemId() const { return itemId_; }
    QString ChosenName() const { return name_; }

protected:
    void takeChoice() override;

private:
    int listId_ = 0;
    int itemId_ = 0;
    QString name_;
};

// Lets the operator choose one item of the list: true with its code and name
// on Ok; false and nothing set on Cancel.
bool PickListItem(int ListId, int& ItemId, QString& Name);

} // namespace prismara
