#pragma once
// The new-connection wizard of the first start: the engine and the first
// administrator (page 1); an SQLite file to create or choose (page 2), or a
// PostgreSQL server and login (page 2) and a database on it to create,
// choose or fill from a local SQLite database (page 3).
#include "server/datasource/ConnectionSettings.h"

#include <QDialog>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QStackedWidget;

namespace prismara {

class Tx11Form;
class Tx60SpeedButton;

class TSelectNewConnectionForm : public QDialog {
    Q_OBJECT
public:
    enum Page { PageEngine, PageSqlite, PageServer, PageDatabase };

    explicit TSelectNewConnectionForm(QWidget* parent = nullptr);

    // The steps the buttons run; each check that fails shows its text and
    // keeps the page (they return false then).
    bool GoNext();
    void GoPrev();
    bool Finish();

    Page CurrentPage() const;
    const TMMConnectionSettings& Result() const { return ds_; }
    Tx11Form* Fx() const { return fx_; }

    // Page 1
    QRadioButton* rbPostgres = nullptr;
    QRadioButton* rbSqlite = nullptr;
    QRadioButton* rbServerComputer = nullptr;
    QRadioButton* rbClientComputer = nullptr;
    QLineEdit* xGroupName = nullptr;
    QLineEdit* xUserName = nullptr;
    QLineEdit* xPassword = nullptr;
    QLineEdit* xPassword2 = nullptr;
    // SQLite page
    QLineEdit* xSqliteDescription = nullptr;
    QRadioButton* rbSqliteCreate = nullptr;
    QRadioButton* rbSqliteChoose = nullptr;
    QLineEdit* xSqliteName = nullptr;
    QLineEdit* xSqliteFolder = nullptr;
    QLineEdit* xSqliteFile = nullptr;
    // Server page
    QComboBox* cbServer = nullptr;
    QRadioButton* rbPeerLogin = nullptr;
    QRadioButton* rbPasswordLogin = nullptr;
    QLineEdit* xLogin = nullptr;
    QLineEdit* xLoginPassword = nullptr;
    // Database page
    QLineEdit* xDescription = nullptr;
    QRadioButton* rbCreate = nullptr;
    QRadioButton* rbChoose = nullptr;
    QRadioButton* rbAttach = nullptr;
    QRadioButton* rbMigrate = nullptr;
    QLineEdit* xDbName = nullptr;
    QComboBox* cbDatabases = nullptr;
    QLineEdit* xMigFile = nullptr;
    QLineEdit* xMigPassword = nullptr;
    QCheckBox* chkMigUser = nullptr;
    QLineEdit* xMigUser = nullptr;
    QLineEdit* xMigDbName = nullptr;

    Tx60SpeedButton* btnPrev = nullptr;
    Tx60SpeedButton* btnNext = nullptr;
    Tx60SpeedButton* btnFinish = nullptr;
    Tx60SpeedButton* btnCancel = nullptr;

private:
    QWidget* BuildEnginePage();
    QWidget* BuildSqlitePage();
    QWidget* BuildServerPage();
    QWidget* BuildDatabasePage();
    void ShowPage(Page page);
    void EnterServerPage();
    void DatabaseChoiceChanged();
    void SqliteChoiceChanged();
    bool CheckFirstAdmin();
    bool FinishSqlite();
    bool FinishServer();
    [[nodiscard]] bool Fail(int text, QWidget* control);
    void ChooseFolder(QLineEdit* edit);
    void ChooseFile(QLineEdit* edit);
    void AddChooserKeys(QLineEdit* edit, std::function<void()> chooser);

    Tx11Form* fx_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    TMMConnectionSettings ds_;
};

// Runs the wizard modally; the filled data source on Finish, none on Cancel.
std::optional<TMMConnectionSettings> ConnectionWizard();
// ConnectionWizard, then stores the data source in Database.ini and names
// it in the INI file's Connection/DataSource.
std::optional<TMMConnectionSettings> RunConnectionWizard();

} // namespace prismara
