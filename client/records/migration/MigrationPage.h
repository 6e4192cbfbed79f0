#pragma once
// The "Migrate Data" page: opens a source (a database or a workbook), lets
// the operator tick one table and its columns, shows a preview and the
// column names the new table will have (editable), and runs the migration.
#include "client/records/migration/DataMigration.h"

#include <QDialog>
#include <QWidget>
#include <functional>
#include <memory>

class QComboBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QProgressBar;
class QSpinBox;
class QTableWidget;

namespace prismara {

class TMethodAdminClient;
class Tx11CheckBox;

// "Open Source DB": the kind of database and where it is.
class TSourceDialog : public QDialog {
    Q_OBJECT
public:
    explicit TSourceDialog(QWidget* owner = nullptr);
    DatabaseSourceParams params() const;
    QComboBox* kind() const { return kind_; }
    QLineEdit* database() const { return database_; }
    QLineEdit* host() const { return host_; }
    QSpinBox* port() const { return port_; }
    QLineEdit* user() const { return user_; }
    QLineEdit* password() const { return password_; }

private:
    void browse();
    QComboBox* kind_;
    QLineEdit* database_;
    QLineEdit* host_;
    QSpinBox* port_;
    QLineEdit* user_;
    QLineEdit* password_;
};

class TMigrationPage : public QWidget {
    Q_OBJECT
public:
    TMigrationPage(TMethodAdminClient& admin, int userId, QWidget* parent = nullptr);
    ~TMigrationPage() override;

    void setProgressBar(QProgressBar* bar) { bar_ = bar; }
    // The target table's name comes from the window's name box.
    void setTableNameSource(std::function<QString()> name) { tableName_ = std::move(name); }

    // Opening a source; false after the error box.
    bool ConnectSource(const DatabaseSourceParams& params);
    bool ConnectExcel(const QString& fileName);
    void ClearMigrationSelection();
    // "Migrate Selected Fields"; false after the refusal or error box.
    bool migrateSelectedFields();

    QListWidget* cbTabName2() const { return tables_; }
    QListWidget* cbFieldName2() const { return columns_; }
    QTableWidget* mapping() const { return mapping_; }
    QTableWidget* preview() const { return preview_; }
    Tx11CheckBox* copyData() const { return copyData_; }
    Tx11CheckBox* checkAll() const { return checkAll_; }

signals:
    void migrated(const QString& table);

private:
    void openSourceClick();
    void openExcelClick();
    void tableTicked(QListWidgetItem* item);
    void columnTicked();
    void checkAllClick();
    bool replaceSource(const std::function<std::unique_ptr<MigrationSource>()>& open);
    void showSource();
    void showColumns(const QString& table);
    void RefreshPreview();
    void FillColumnMapping();
    QString tickedTable() const;
    MigrationPlan buildPlan() const;

    TMethodAdminClient& admin_;
    int userId_;
    std::unique_ptr<MigrationSource> source_;
    QList<SourceColumn> sourceColumns_;   // of the current table, names conformed
    QString currentTable_;
    std::function<QString()> tableName_;
    QListWidget* tables_;
    QListWidget* columns_;
    QTableWidget* mapping_;
    QTableWidget* preview_;
    Tx11CheckBox* copyData_;
    Tx11CheckBox* checkAll_;
    QProgressBar* bar_ = nullptr;
    bool filling_ = false;
};

} // namespace prismara
