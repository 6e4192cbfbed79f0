#pragma once
// The "Tables" window: a table designer page ("New (Edit) data") and a data
// migration page ("Migrate Data"), chosen with two radio buttons. The work
// is done by TTableDesigner and the migration services; the window shows
// their lists and passes the operator's edits and clicks to them.
#include "client/records/tabledesign/TableDesigner.h"

#include <QDialog>
#include <memory>

class QComboBox;
class QLineEdit;
class QProgressBar;
class QStackedWidget;
class QTableWidget;

namespace prismara {

class TMethodAdminClient;
class TMigrationPage;
class Tx11BitBtn;
class Tx11Form;
class Tx11RadioButton;

class TMigrateDb : public QDialog {
    Q_OBJECT
public:
    TMigrateDb(TMethodAdminClient& admin, int userId, bool showAllTableFields, QWidget* owner = nullptr);
    ~TMigrateDb() override;

    TTableDesigner& designer() { return designer_; }
    QLineEdit* xTableName() const { return xTableName_; }
    QTableWidget* G() const { return grid_; }
    Tx11RadioButton* rbNewTable() const { return rbNewTable_; }
    Tx11RadioButton* rbMigrateData() const { return rbMigrateData_; }
    TMigrationPage* migrationPage() const { return migration_; }
    QProgressBar* Bar() const { return bar_; }
    // The buttons by their English caption ("Create Table", "Update table", ...).
    Tx11BitBtn* button(const QString& englishCaption) const;

    // The designer's actions, as the buttons run them. "Select Table" asks
    // the table picker, then opens the chosen table as openTable does.
    void selectTableClick();
    // storedSchemaFile: the table's stored field list, when the picker gave one.
    void openTable(const QString& name, const QString& storedSchemaFile = {});
    void createTableClick();
    void updateTableClick();
    void imageToArchiveClick();
    void resetOrderClick();
    void fixAutoClick();
    void addFieldClick();
    void deleteFieldClick();
    void rbNewTableClick();
    void rbMigrateDataClick();
    // After a migration: the new table opens in the designer, in edit mode.
    void showMigratedTable(const QString& table);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FxBeforeOpen();
    void fillValueLists();
    void rebuildGrid();
    void cellChanged(int row, int column);
    void setEditButtons(bool editing);
    bool report(const QString& error);
    rpc::CallbackPtr barCallback(bool steps);

    TMethodAdminClient& admin_;
    TTableDesigner designer_;
    Tx11Form* fx_ = nullptr;
    QLineEdit* xTableName_ = nullptr;
    Tx11RadioButton* rbMigrateData_ = nullptr;
    Tx11RadioButton* rbNewTable_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QTableWidget* grid_ = nullptr;
    TMigrationPage* migration_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QList<Tx11BitBtn*> buttons_;
    QList<QPair<int, QString>> valueLists_;
    bool filling_ = false;
};

// Main menu "Tables": creates the window, shows it modally, frees it.
bool ShowMigrateDb(QWidget* owner = nullptr);

} // namespace prismara
