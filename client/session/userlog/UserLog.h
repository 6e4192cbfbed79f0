#pragma once
// The audit log viewer: one user's rows (or every user's) filtered by date
// range, record number and table, printed through the report window, and
// one user's rows of a date range cleared.
#include "client/session/userlog/UserLogData.h"

#include <QDialog>

namespace prismara {

namespace dataset { class ClientDataSet; }
class Tx11BitBtn;
class Tx11Edit;
class Tx11Form;
class TsDBGridMod;

class TUserLog : public QDialog {
    Q_OBJECT
public:
    explicit TUserLog(int userId, QWidget* owner = nullptr);

    // The filters as the edits hold them now.
    UserLogFilter Filter() const;
    void Search();
    void ClearLogClick();
    void PrintClick();

    dataset::ClientDataSet* List() const { return list_; }
    TsDBGridMod* Grid() const { return grid_; }
    Tx11Edit* EdtUserId() const { return edtUserId_; }
    Tx11Edit* EdtUserName() const { return edtUserName_; }
    Tx11Edit* EdtAutoNo() const { return edtAutoNo_; }
    Tx11Edit* EdtTableId() const { return edtTableId_; }
    Tx11Edit* EdtDateFrom() const { return edtFrom_; }
    Tx11Edit* EdtDateTo() const { return edtTo_; }
    void SetDates(int from, int to);
    // The last search's failure ("" when it worked).
    QString LastError() const { return lastError_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void pickDate(bool from);
    void pickUser();
    void pickTable();

    int userId_ = 0;
    int dateFrom_ = 0;
    int dateTo_ = 0;
    QString lastError_;
    Tx11Form* fx_ = nullptr;
    dataset::ClientDataSet* list_ = nullptr;
    TsDBGridMod* grid_ = nullptr;
    Tx11Edit* edtFrom_ = nullptr;
    Tx11Edit* edtTo_ = nullptr;
    Tx11Edit* edtUserName_ = nullptr;
    Tx11Edit* edtUserId_ = nullptr;
    Tx11Edit* edtAutoNo_ = nullptr;
    Tx11Edit* edtTableName_ = nullptr;
    Tx11Edit* edtTableId_ = nullptr;
    Tx11BitBtn* btnClose_ = nullptr;
    Tx11BitBtn* btnClear_ = nullptr;
    Tx11BitBtn* btnPrint_ = nullptr;
};

// Opens the viewer for one user (0: every user) and shows it modally.
void ShowUserLog(int UserId);

} // namespace prismara
