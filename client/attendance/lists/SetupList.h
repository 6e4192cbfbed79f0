#pragma once
// The editor of the program code lists: the lists on one side, the chosen
// list's items on the other, each item with an Arabic and an English name.
#include <QWidget>

namespace prismara {

namespace dataset { class ClientDataSet; }
class Tx11BitBtn;
class Tx11Edit;
class Tx11Form;
class Tx11Label;
class TsDBGridMod;

class TSetupList : public QWidget {
    Q_OBJECT
public:
    explicit TSetupList(QWidget* parent = nullptr);
    ~TSetupList() override;

    TsDBGridMod* G() const { return g_; }
    TsDBGridMod* G2() const { return g2_; }
    Tx11Edit* XName_a() const { return xNameA_; }
    Tx11Edit* XName_e() const { return xNameE_; }
    Tx11BitBtn* BtnAdd() const { return btnAdd_; }
    Tx11BitBtn* BtnDelete() const { return btnDelete_; }
    Tx11BitBtn* BtnSave() const { return btnSave_; }
    Tx11BitBtn* BtnUndo() const { return btnUndo_; }
    Tx11BitBtn* BtnExit() const { return btnExit_; }
    dataset::ClientDataSet& Db() const { return *db_; }
    dataset::ClientDataSet& DB2() const { return *db2_; }
    Tx11Form* Fx() const { return fx_; }

    // Moves to the list and shows its items.
    bool ChooseList(int listId);
    // An item being added (Add pressed, not yet saved or cancelled).
    bool Adding() const { return adding_; }

    void AddClick();
    void SaveClick();
    void UndoClick();
    void DeleteClick();
    // A name typed into the items' grid: the same rules and save as SaveClick.
    void RenameInGrid(const QString& field, const QString& text);

private:
    void openItems();
    void showCurrentItem();
    int currentListId() const;

    Tx11Form* fx_ = nullptr;
    Tx11Label* formCap_ = nullptr;
    TsDBGridMod* g_ = nullptr;
    TsDBGridMod* g2_ = nullptr;
    Tx11Label* lblNameA_ = nullptr;
    Tx11Label* lblNameE_ = nullptr;
    Tx11Edit* xNameA_ = nullptr;
    Tx11Edit* xNameE_ = nullptr;
    Tx11BitBtn* btnAdd_ = nullptr;
    Tx11BitBtn* btnDelete_ = nullptr;
    Tx11BitBtn* btnSave_ = nullptr;
    Tx11BitBtn* btnUndo_ = nullptr;
    Tx11BitBtn* btnExit_ = nullptr;
    dataset::ClientDataSet* db_ = nullptr;
    dataset::ClientDataSet* db2_ = nullptr;
    bool adding_ = false;
    int shownListId_ = -1;
};

// Opens the editor as a work window (or brings the open one forward).
void ShowSetupList();

} // namespace prismara
