#pragma once
// The restore window: lists the backup sets of one month and restores the
// chosen one into the server's database. A successful restore ends the
// server program; the next start opens the restored database.
#include <QDialog>
#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace prismara {

namespace dataset {
class ClientDataSet;
} // namespace dataset

class Tx11AdoConnection;
class Tx11dbGrid;
class Tx11Form;

class TRestoreDataBase : public QDialog {
    Q_OBJECT
public:
    // conn: the server's shared connection (DM().Conn when null).
    explicit TRestoreDataBase(QWidget* parent = nullptr, Tx11AdoConnection* conn = nullptr);

    // What a successful restore does after its message: ends the program.
    std::function<void()> EndProgram;

    QComboBox* cbMonth() const { return cbMonth_; }
    QLineEdit* TextYear() const { return textYear_; }
    QPushButton* btnGetBackup() const { return btnGetBackup_; }
    Tx11dbGrid* G() const { return grid_; }
    QPushButton* btnOk() const { return btnOk_; }
    QPushButton* btnCancel() const { return btnCancel_; }
    // The listed sets: Position, BackupType, BackupFinishDate (display text).
    dataset::ClientDataSet* dsBackupContent() const { return sets_; }
    Tx11Form* Fx() const { return fx_; }

    // The buttons' work (also reached by Enter and a double click).
    void GetBackup();
    void RestoreCurrent();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString backupFolder() const;

    Tx11AdoConnection& conn_;
    Tx11Form* fx_ = nullptr;
    QComboBox* cbMonth_ = nullptr;
    QLineEdit* textYear_ = nullptr;
    QPushButton* btnGetBackup_ = nullptr;
    Tx11dbGrid* grid_ = nullptr;
    dataset::ClientDataSet* sets_ = nullptr;
    QPushButton* btnOk_ = nullptr;
    QPushButton* btnCancel_ = nullptr;
    // The month and year the listed sets came from.
    int listedMonth_ = 0;
    QString listedYear_;
};

} // namespace prismara
