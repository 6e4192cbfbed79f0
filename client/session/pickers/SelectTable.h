#pragma once
#include "client/session/pickers/TableChoice.h"

#include <QDialog>
#include <QSet>

class QTimer;

namespace prismara {

namespace dataset { class ClientDataSet; }
class Tx11BitBtn;
class Tx11Edit;
class Tx11Form;
class Tx11Label;
class TsDBGridMod;

// The card-holder table picker: the rows of Table_List (id and name) whose
// name holds the typed text, tables missing from the database hidden unless
// allowMissing.
class TTableSearch : public QDialog {
    Q_OBJECT
public:
    explicit TTableSearch(bool allowMissing, QWidget* owner = nullptr);
    ~TTableSearch() override;

    Tx11Edit* TxtTable() const { return txtTable_; }
    TsDBGridMod* GValueList() const { return grid_; }
    Tx11BitBtn* BtnOk() const { return btnOk_; }
    Tx11BitBtn* BtnCancel() const { return btnCancel_; }
    dataset::ClientDataSet& Db() const { return *db_; }
    QTimer* FilterTimer() const { return filterTimer_; }
    // Names of the rows the list shows now, in order.
    QStringList ShownNames() const;

    int ChosenTableId() const { return tableId_; }
    QString ChosenTableName() const { return tableName_; }

    // Re-reads the list from the server now (typing waits for a pause).
    void RefreshList();

private:
    void applyFilter();
    void okClicked();

    Tx11Form* fx_ = nullptr;
    Tx11Label* formCap_ = nullptr;
    Tx11Edit* txtTable_ = nullptr;
    TsDBGridMod* grid_ = nullptr;
    Tx11BitBtn* btnOk_ = nullptr;
    Tx11BitBtn* btnCancel_ = nullptr;
    dataset::ClientDataSet* db_ = nullptr;
    QTimer* filterTimer_ = nullptr;
    QSet<QString> existing_;
    bool allowMissing_ = false;
    int tableId_ = 0;
    QString tableName_;
};

// Lets the operator choose a card-holder table. On OK: true, with the row's
// id, name, custom SQL, list fields and parent field; SchemaFile becomes a
// new file in this client's Temp folder holding the stored schema (left as
// passed when none is stored). On Cancel: false, nothing changed.
bool SelectTable(int& TableId, QString& TableName, QString& CustomSQL, QString& SchemaFile, QString& Lists,
                 QString& ParentField, bool AllowMissing);

} // namespace prismara
