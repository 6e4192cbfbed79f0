#pragma once
// `TSetupClock`, "Clock Settings": the rows of `Clocks` with their Settings
// text edited through a key/value grid that shows the keys of the chosen
// connection type. Changes go to the server as soon as a row is saved or
// deleted (the server refuses them without GEditPerm).

#include "platform/dataset/ClientDataSet.h"
#include "platform/terminals/vendors/VendorInterfaces.h"

#include <functional>

#include <QDialog>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace prismara {

class TSetupClock : public QDialog {
    Q_OBJECT
public:
    explicit TSetupClock(QWidget* parent = nullptr);
    ~TSetupClock() override;

    // Opens the rows from the server; false (error shown) when it cannot.
    bool Open();

    // The data-action buttons, callable by tests.
    void AddRow();
    bool SaveRow();
    void CancelRow();
    bool DeleteRow();
    // True while a row is being added or the shown row differs from the stored one.
    bool HasChanges() const;
    // F12: saves what HasChanges() sees, else adds a row.
    void DataActionKey();
    void SelectRow(int index);

    QLineEdit* ClockIdEdit() const { return m_clockId; }
    QLineEdit* TerminalIdEdit() const { return m_terminalId; }
    QLineEdit* ClockNameEdit() const { return m_clockName; }
    QComboBox* ConnectionList() const { return m_connection; }
    QComboBox* KindList() const { return m_kind; }
    // Shown when the chosen kind cannot be read on this platform.
    QLabel* KindNote() const { return m_kindNote; }
    QComboBox* ConfigList() const { return m_config; }
    QTableWidget* SettingsGridView() const { return m_settings; }
    QTableWidget* ClockGrid() const { return m_clocks; }
    QPushButton* AmanoButton(int i) const { return m_amano[i]; }
    // Sets a value of the settings grid by key; false when the key is not shown.
    bool SetSetting(const QString& key, const QString& value);
    QString GridText() const;
    // The three Amano transfers (0 download employees, 1 fingers to, 2
    // fingers from); the control comes from the factory (tests script it).
    bool RunAmanoTransfer(int which);
    void SetAmanoFactory(std::function<std::unique_ptr<terminals::IAmanoControl>()> factory);
    // Picks the Amano employee table and its columns without the picker.
    bool SetAmanoTable(const QString& table, const QString& badgeField, const QString& nameField);
    dataset::ClientDataSet& Db() { return m_db; }

private:
    void buildUi();
    void fillClockGrid();
    void showRow();
    void rebuildSettings(const QString& settingsText);
    void kindChanged();
    void connectionChanged();
    void pickTable();

    dataset::ClientDataSet m_db;
    dataset::ClientDataSet m_lookup;
    bool m_inserting = false;
    bool m_loading = false;

    QLineEdit* m_clockId = nullptr;
    QLineEdit* m_terminalId = nullptr;
    QLineEdit* m_clockName = nullptr;
    QComboBox* m_connection = nullptr;
    QComboBox* m_kind = nullptr;
    QLabel* m_kindNote = nullptr;
    QComboBox* m_config = nullptr;
    QCheckBox* m_autopoll = nullptr;
    QTableWidget* m_settings = nullptr;
    QTableWidget* m_clocks = nullptr;
    QLineEdit* m_tableName = nullptr;
    QPushButton* m_tableButton = nullptr;
    QComboBox* m_badgeField = nullptr;
    QComboBox* m_nameField = nullptr;
    QPushButton* m_amano[3] = {};
    std::function<std::unique_ptr<terminals::IAmanoControl>()> m_amanoFactory;
};

// Shows the setup modally.
void ShowSetupClock();

} // namespace prismara
