#pragma once
// The editor of user value lists: the lists on one side, the chosen list's
// rows on the other. The toolbar acts on whichever side was last entered.
#include <QWidget>

namespace prismara {

namespace dataset { class ClientDataSet; }
class Tx11BitBtn;
class Tx11Edit;
class Tx11Form;
class Tx11Label;
class TsDBGridMod;

class TSetupValueList : public QWidget {
    Q_OBJECT
public:
    explicit TSetupValueList(QWidget* parent = nullptr);
    ~TSetupValueList() override;

    TsDBGridMod* GValueList() const { return gLists_; }
    TsDBGridMod* GValueListD() const { return gRows_; }
    Tx11Edit* XList_name() const { return xListName_; }
    Tx11Edit* XRow_data() const { return xRowData_; }
    Tx11BitBtn* BtnAdd() const { return btnAdd_; }
    Tx11BitBtn* BtnDelete() const { return btnDelete_; }
    Tx11BitBtn* BtnSave() const { return btnSave_; }
    Tx11BitBtn* BtnUndo() const { return btnUndo_; }
    dataset::ClientDataSet& Db() const { return *db_; }
    dataset::ClientDataSet& DB2() const { return *db2_; }
    Tx11Form* Fx() const { return fx_; }

    // Points the toolbar at the lists (true) or at the rows of the chosen list.
    void PointAtLists(bool lists);
    bool PointsAtLists() const { return atLists_; }

    void AddClick();
    void SaveClick();
    void UndoClick();
    void DeleteClick();
    // A name or value typed into a grid: the same rules and save as SaveClick.
    void ChangeInGrid(const QString& field, const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void openRows();
    void showCurrent();

    Tx11Form* fx_ = nullptr;
    Tx11Label* formCap_ = nullptr;
    TsDBGridMod* gLists_ = nullptr;
    TsDBGridMod* gRows_ = nullptr;
    Tx11Edit* xListName_ = nullptr;
    Tx11Edit* xRowData_ = nullptr;
    Tx11BitBtn* btnAdd_ = nullptr;
    Tx11BitBtn* btnDelete_ = nullptr;
    Tx11BitBtn* btnSave_ = nullptr;
    Tx11BitBtn* btnUndo_ = nullptr;
    Tx11BitBtn* btnExit_ = nullptr;
    dataset::ClientDataSet* db_ = nullptr;
    dataset::ClientDataSet* db2_ = nullptr;
    bool atLists_ = true;
    bool adding_ = false;
    int shownListId_ = -1;
};

void ShowSetupValueList();

} // namespace prismara
