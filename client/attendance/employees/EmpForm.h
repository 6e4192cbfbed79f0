#pragma once
// The employee window: one employee's names, badge, list codes, dates and
// two photos (from a file, the scanner or the camera), saved on the server.
#include "client/attendance/employees/EmployeeRecord.h"

#include <QMap>
#include <QWidget>
#include <memory>

class QGridLayout;

namespace prismara {

namespace dataset { class ClientDataSet; }
class TZSImage;
class Tx11BitBtn;
class Tx11CheckBox;
class Tx11Edit;
class Tx11Form;
class Tx11Label;

// The names of an employee's six list codes, as the list shows them.
struct EmployeeCodeNames {
    QString religion, idType, nationality, contract, firm, job;
};

class TEmpForm : public QWidget {
    Q_OBJECT
public:
    // Opens employee empId (0: a new employee). Throws when it cannot be read.
    TEmpForm(qlonglong empId, const EmployeeCodeNames& names, QWidget* parent = nullptr);
    ~TEmpForm() override;

    const EmployeeRecord& Record() const { return record_; }
    Tx11Form* Fx() const { return fx_; }
    Tx11Edit* Edit(const QString& column) const { return edits_.value(column); }
    Tx11Label* CodeName(const QString& column) const { return codeNames_.value(column); }
    Tx11BitBtn* Button(const QString& name) const;
    TZSImage* Photo(int index) const { return photos_[index]; }
    Tx11CheckBox* PrintBeforeExpire() const { return printBeforeExpire_; }

    // The toolbar and the field buttons, as clicks do them.
    void SaveClick();
    void UndoClick();
    // The employee's card through the shared print sequence (the server
    // judges and counts); the count on show follows.
    void PrintClick();
    void PickCode(const QString& column);
    void PickDateFor(const QString& column);
    // Stores a picture file in photo index (0 or 1) and saves the employee.
    void StorePhoto(int index, const QString& pictureFile);
    void BrowsePhoto(int index);
    void ScanPhoto(int index);
    void CameraPhoto(int index);

signals:
    // An employee was stored (a new one, or changes of one): lists reread.
    void saved(qlonglong empId);

private:
    void addTextField(QGridLayout* grid, int row, int column, const QString& field, const QString& arabic,
                      const QString& english, int maxLength, bool readOnly);
    void addCodeField(QGridLayout* grid, int row, const QString& field, const QString& arabic, const QString& english,
                      int listId, const QString& name);
    void addDateField(QGridLayout* grid, int row, int column, const QString& field, const QString& arabic,
                      const QString& english);
    QWidget* buildPhotoPane(int index);
    void showRecord();
    void showPhotos();
    // The values as typed and chosen now, and those that differ from what
    // was shown (every one for a new employee).
    QMap<QString, QVariant> typedColumns() const;
    QMap<QString, QVariant> changedColumns() const;
    // Text 5 and an abort unless the user may change this employee.
    void requireChangeRight();
    void saveColumns(const QMap<QString, QVariant>& columns);

    dataset::ClientDataSet* data_ = nullptr;
    QString provider_;
    EmployeeRecord record_;
    Tx11Form* fx_ = nullptr;
    QMap<QString, Tx11Edit*> edits_;
    QMap<QString, Tx11Label*> codeNames_;
    QMap<QString, int> codeLists_;
    // The codes and dates as chosen (the edits show them).
    QMap<QString, QVariant> picked_;
    QMap<QString, QVariant> shown_;
    Tx11CheckBox* printBeforeExpire_ = nullptr;
    Tx11CheckBox* useImage1_ = nullptr;
    TZSImage* photos_[2] = {nullptr, nullptr};
    Tx11Label* photoErrors_[2] = {nullptr, nullptr};
};

// Opens an employee window (several may be open, one per employee); empId 0
// opens a new employee. Failures to read the employee are shown.
TEmpForm* ShowEmployee(const EmployeeCodeNames& names, qlonglong empId);

} // namespace prismara
