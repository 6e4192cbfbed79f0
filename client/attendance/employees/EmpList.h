#pragma once
// The employee list: filters by list codes, name and contract dates, the
// joined rows, and deleting an employee on the server.
#include "client/attendance/employees/EmpForm.h"
#include "client/attendance/employees/EmployeeQuery.h"

#include <QWidget>

class QGridLayout;

namespace prismara {

namespace dataset { class ClientDataSet; }
class Tx11BitBtn;
class Tx11Edit;
class Tx11Form;
class Tx11Label;
class TsDBGridMod;
class TEmpForm;

class TEmpList : public QWidget {
    Q_OBJECT
public:
    explicit TEmpList(QWidget* parent = nullptr);
    ~TEmpList() override;

    TsDBGridMod* G() const { return g_; }
    dataset::ClientDataSet& Db() const { return *db_; }
    Tx11Edit* XEMpName() const { return xEmpName_; }
    Tx11Edit* XReligionID() const { return xReligion_; }
    Tx11Edit* XNationID() const { return xNation_; }
    Tx11BitBtn* BtnSearch() const { return btnSearch_; }
    Tx11BitBtn* BtnClear() const { return btnClear_; }
    Tx11BitBtn* BtnAdd() const { return btnAdd_; }
    Tx11BitBtn* BtnDelete() const { return btnDelete_; }
    Tx11BitBtn* BtnPrint() const { return btnPrint_; }
    Tx11Form* Fx() const { return fx_; }

    // The filters as typed now.
    EmployeeFilters Filters() const;
    void SearchClick();
    void ClearClick();
    void DeleteClick();
    // Opens a new employee, or the one of the current row.
    void AddClick();
    void OpenCurrentClick();
    // The shown rows through the list report, in the report window.
    void PrintClick();

private:
    struct CodeFilter {
        Tx11Edit* edit;
        Tx11Label* name;
    };
    CodeFilter addCodeFilter(QGridLayout* grid, int row, int column, const char* name, const QString& arabic,
                             const QString& english, int listId);
    Tx11Edit* addDateFilter(QGridLayout* grid, int row, int column, const char* name, const QString& arabic,
                            const QString& english);
    void openRows(const QString& condition);
    // The rows again under the last condition, on the given employee when shown.
    void refreshRows(qlonglong empId);
    void followSaves(TEmpForm* form);
    EmployeeCodeNames CurrentCodeNames() const;

    Tx11Form* fx_ = nullptr;
    TsDBGridMod* g_ = nullptr;
    dataset::ClientDataSet* db_ = nullptr;
    Tx11Edit* xNation_ = nullptr;
    Tx11Edit* xReligion_ = nullptr;
    Tx11Edit* xIdType_ = nullptr;
    Tx11Edit* xJob_ = nullptr;
    Tx11Edit* xFirm_ = nullptr;
    Tx11Edit* xContract_ = nullptr;
    Tx11Edit* xEmpName_ = nullptr;
    Tx11Edit* xStartDate_ = nullptr;
    Tx11Edit* xEndDate_ = nullptr;
    Tx11Edit* xTransDate_ = nullptr;
    QList<Tx11Label*> nameLabels_;
    Tx11BitBtn* btnSearch_ = nullptr;
    Tx11BitBtn* btnClear_ = nullptr;
    Tx11BitBtn* btnAdd_ = nullptr;
    Tx11BitBtn* btnDelete_ = nullptr;
    Tx11BitBtn* btnPrint_ = nullptr;
    Tx11BitBtn* btnExit_ = nullptr;
    QString lastCondition_ = QStringLiteral("1=1");
};

// Opens the employee list when the server has the Employees table.
void ShowEmpList();

} // namespace prismara
