#pragma once
// "Card Print": the list of one user's records of a card-holder table,
// filtered by card date and by filter controls built from the table's
// columns, printed through a report built at run time.
#include "client/carddesign/cardreport/CardReportQuery.h"
#include "client/carddesign/cardreport/CardReportRun.h"
#include "client/carddesign/cardreport/CardTableFields.h"

#include <QWidget>
#include <memory>

class QLabel;
class QLineEdit;
class QListWidget;
class QScrollArea;
class QToolButton;

namespace prismara {

class TRepUserTable : public QWidget {
    Q_OBJECT
public:
    // ownRecords: the logged-in user's list, the user cannot be changed.
    explicit TRepUserTable(bool ownRecords, QWidget* parent = nullptr);

    void ChooseUser(int userId, const QString& userName);
    // schemaFile: the table picker's schema copy; empty downloads it.
    void ChooseCardTable(int tableId, const QString& tableName, const QString& schemaFile = {});
    void SetDates(int from, int to);   // YYYYMMDD, 0 for none
    // Builds the filter controls from the table's columns ("*": all).
    void CreateTableControls(const QString& columnFilter);
    // The query "Print" runs; throws through ShowErrorAbort without a user or table.
    QString PrintQuery();
    // Prepares the report and returns it; null when it cannot be built.
    std::shared_ptr<report::PreparedReport> PrepareReport();

    QListWidget* columnChooser() const { return columns_; }
    QWidget* filterArea() const { return filters_; }
    int userId() const { return userId_; }

private:
    struct FilterControl {
        QString Column;
        int DataType = kFilterText;
        QWidget* Control = nullptr;
        QLabel* OtherDate = nullptr;   // a date's other calendar
        bool Hijri = false;
    };
    FilterControl buildFilterControl(const CardTableField& field, const CardFilterPlace& place, bool rtl,
                                     const QFont& font);
    QList<CardFilterValue> filterValues() const;
    void printClick();
    void freeFilterControls();

    int userId_ = 0;
    int tableId_ = 0;
    int dateFrom_ = 0;
    int dateTo_ = 0;
    QString tableName_;
    QString schemaFile_;
    QLineEdit* userName_ = nullptr;
    QToolButton* userButton_ = nullptr;
    QLineEdit* tableNameEdit_ = nullptr;
    QLineEdit* dateFromEdit_ = nullptr;
    QLineEdit* dateToEdit_ = nullptr;
    QListWidget* columns_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* filters_ = nullptr;
    QList<FilterControl> controls_;
    std::unique_ptr<CardReportFile> reportFile_;
};

void ShowCardReport();
void ShowUserCardReport();

} // namespace prismara
