#pragma once
// The backup options window: Settings rows 3 DoBackup, 4 BackupPath and
// 5 BackupCount of the open database.
#include <QDialog>

class QCheckBox;
class QLineEdit;
class QWidget;

namespace prismara {

class Tx11AdoConnection;
class Tx11Form;
class Tx60SpeedButton;

class TBackupOptions : public QDialog {
    Q_OBJECT
public:
    explicit TBackupOptions(Tx11AdoConnection& conn, QWidget* parent = nullptr);

    QCheckBox* DoBackup() const { return doBackup_; }
    QLineEdit* BackupPath() const { return backupPath_; }
    QLineEdit* BackupCount() const { return backupCount_; }
    Tx60SpeedButton* btnOk() const { return btnOk_; }
    Tx60SpeedButton* btnCancel() const { return btnCancel_; }

    // Reads the three rows (a failing read keeps that control as it is).
    void ReadOptions();
    // Writes the rows and closes with OK; a count below 1 is refused and the
    // window stays.
    void Ok();

private:
    void ChoosePath();

    Tx11AdoConnection& conn_;
    Tx11Form* fx_;
    QCheckBox* doBackup_;
    QWidget* fields_;
    QLineEdit* backupPath_;
    QLineEdit* backupCount_;
    Tx60SpeedButton* btnOk_;
    Tx60SpeedButton* btnCancel_;
};

// The chosen folder with a trailing '/', unless it already ends with one.
QString WithTrailingDelimiter(const QString& folder);

} // namespace prismara
