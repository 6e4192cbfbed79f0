#pragma once
// The record log: the audit rows of one record of one card-holder table,
// read through the server's log query with typed values (no WHERE text), and
// printed through the report "RecordLog.fr3" ("eRecordLog.fr3" in English).
#include <QDialog>
#include <memory>

class QLabel;
class QLineEdit;

namespace prismara {

namespace dataset { class ClientDataSet; }
namespace report { struct PreparedReport; }
class Tx11BitBtn;
class TsDBGridMod;

// Fills rows with the log of one record (dates YYYYMMDD, 0 = no bound) and
// adds the calculated "Operation" column. Throws with the server's text.
void LoadRecordLog(dataset::ClientDataSet& rows, int autoNo, int tableId, int dateFrom, int dateTo);

// The log list as its report ("RecordLog.fr3", "eRecordLog.fr3" left to
// right, from the Reports folder); false when the file is missing.
bool PrepareRecordLogReport(const dataset::ClientDataSet& rows, bool rightToLeft, report::PreparedReport& out);

class TUserLogHistory : public QDialog {
    Q_OBJECT
public:
    TUserLogHistory(int autoNo, int tableId, const QString& caption, QWidget* owner = nullptr);
    ~TUserLogHistory() override;

    dataset::ClientDataSet& Rows() const { return *rows_; }
    TsDBGridMod* Grid() const { return grid_; }
    QLineEdit* FromEdit() const { return from_; }
    QLineEdit* ToEdit() const { return to_; }
    Tx11BitBtn* BtnPrint() const { return btnPrint_; }
    void setFromDate(int ymd);
    void setToDate(int ymd);
    // Reads the log again for the chosen period; failures leave it empty.
    void Search();
    // Prints the list to a PDF file (the report module's output); answers the file.
    QString PrintToPdf(const QString& pdfFile);

private:
    void pickDate(QLineEdit* edit, int& ymd);
    void print();
    bool eventFilter(QObject* watched, QEvent* event) override;

    int autoNo_;
    int tableId_;
    int dateFrom_ = 0;
    int dateTo_ = 0;
    std::unique_ptr<dataset::ClientDataSet> rows_;
    TsDBGridMod* grid_ = nullptr;
    QLineEdit* from_ = nullptr;
    QLineEdit* to_ = nullptr;
    Tx11BitBtn* btnPrint_ = nullptr;
};

// Shows the record log of a record modally.
void ShowRecordLog(int AutoNo, int TableId, const QString& Caption);

} // namespace prismara
