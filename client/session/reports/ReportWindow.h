#pragma once
// The one report window of the client: a preview with zoom and page moves,
// Print through the system's print dialog, Print straight to the printer
// the settings name, and Save as PDF. Every list and card of the client
// that is printed shows here.
#include "platform/report/ReportLayout.h"

#include <QDialog>
#include <memory>

class QLabel;

namespace prismara {

namespace report { class ReportPreview; }
class Tx11BitBtn;
class Tx11Form;

class TReportWindow : public QDialog {
    Q_OBJECT
public:
    TReportWindow(std::shared_ptr<const report::PreparedReport> report, const QString& title,
                  QWidget* owner = nullptr);

    report::ReportPreview* Preview() const { return preview_; }
    int CurrentPage() const { return page_; }
    void ShowPage(int index);
    QString PageText() const;

    // The commands behind the buttons, once the file or printer is known;
    // each shows its failure and answers whether it worked.
    bool SaveAsPdf(const QString& path);
    bool PrintToPrinter(const QString& printerName);
    // Print with the settings' printer (by name, then by index).
    bool PrintDirect();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void printWithDialog();
    void saveWithDialog();
    void updatePageText();

    std::shared_ptr<const report::PreparedReport> report_;
    QString title_;
    Tx11Form* fx_ = nullptr;
    report::ReportPreview* preview_ = nullptr;
    QLabel* pageLabel_ = nullptr;
    QLabel* zoomLabel_ = nullptr;
    int page_ = 0;
    bool fitted_ = false;
};

// Shows a prepared report in the report window (modal). Nothing happens for
// a report without pages.
void ShowReport(std::shared_ptr<const report::PreparedReport> report, const QString& title);

} // namespace prismara
