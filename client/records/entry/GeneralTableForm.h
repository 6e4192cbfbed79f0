#pragma once
// The data-entry window of a card-holder table: one label and editor per
// field of the table's schema, laid out in three columns the operator can
// move, the record grid below and, for a table with a parent field, the
// parent list beside. The records themselves are kept by RecordStore.
#include "client/records/entry/EntryFields.h"
#include "client/records/entry/RecordStore.h"

#include <QHash>
#include <QKeySequence>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <span>

class QCheckBox;
class QComboBox;
class QLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QScrollArea;
class QSplitter;

namespace prismara {

class EntryCardPrinting;
class EntryDataSource;
class EntryPictures;
class TFormComponent_Fitting;
class Tx11BitBtn;
class Tx11dbEdit;
class TsDBGridMod;

class TGeneralTableForm : public QWidget {
    Q_OBJECT
public:
    // Keeps the four values; the table loads on the first showing.
    static TGeneralTableForm* CreateForTable(int tableId, const QString& tableName, const QString& schemaFile,
                                             const QString& parentField);
    ~TGeneralTableForm() override;

    // Loads the schema, builds the controls and opens the records (once).
    void LoadTableData();

    RecordStore& Store() const { return *store_; }
    QWidget* ScrollBox() const { return scrollContent_; }
    TsDBGridMod* RecordGrid() const { return grid_; }
    TsDBGridMod* ParentGrid() const { return parentGrid_; }
    TFormComponent_Fitting* Fitting() const { return fitting_; }
    QLabel* RecordCountLabel() const { return lblRecordCount_; }
    QLabel* TitleLabel() const { return title_; }
    QCheckBox* LockControls() const { return cbLockControl_; }
    Tx11BitBtn* Button(const QString& name) const { return buttons_.value(name); }
    // The generated editor of a field (null when it has none).
    QWidget* EditorOf(const QString& fieldName) const { return editors_.value(fieldName.toLower()); }
    // The other-calendar panel beside a date field.
    QLabel* OtherDateOf(const QString& fieldName) const { return otherDates_.value(fieldName.toLower()); }
    QStringList ShownColumns() const { return shownColumns_; }

    // Search panel.
    QWidget* SearchPanel() const { return searchPanel_; }
    QComboBox* SearchField() const { return searchField_; }
    QComboBox* SearchOperator() const { return searchOperator_; }
    QLineEdit* SearchValue() const { return searchValue_; }
    QLabel* CriteriaLabel() const { return criteriaLabel_; }
    QString Criteria() const { return criteria_; }
    // Bulk-update panel.
    QWidget* BulkPanel() const { return bulkPanel_; }
    QComboBox* BulkField() const { return bulkField_; }
    QLineEdit* BulkValue() const { return bulkValue_; }
    // "Select all data in grid" of the search and of the bulk-update panel.
    QCheckBox* SearchSelectAll() const { return cbCheckAll2_; }
    QCheckBox* BulkSelectAll() const { return cbCheckAll_; }

    // Toolbar actions (the buttons and hot keys call these).
    void AddRecord();
    void SaveRecord();
    void CancelRecord();
    void DeleteRecord();
    void ShowBulkPanel();
    void ShowSearchPanel();
    void AddToCriteria();
    void RunSearch();
    void ResetRecords();
    void UpdateSelectedRows();
    void CustomizeColumns();
    void ShowHistory();
    // AutoNo values of the grid's selected rows, in row order.
    QList<QVariant> SelectedAutoNos() const;
    // Shows the other calendar's date of every date field.
    void RefreshOtherCalendarDates();
    // Opens the calendar for a date field and stores the chosen day.
    void DateButtonClick(const QString& fieldName);
    // Selects every record of the grid, or none.
    void SelectAllRows(bool all);
    // Backspace or Delete that leaves a date editor's bare mask empties the
    // field; answers whether the key was taken.
    bool ClearEmptyDateKey(Tx11dbEdit& edit, int key);

    // Pictures and card printing (their logic lives in their own services).
    EntryPictures* PictureBoxes() const { return pictures_; }
    EntryCardPrinting* CardPrinting() const { return cardPrinting_; }
    void PrintClick();      // the design chooser, then Print
    void PreviewClick();    // the current record's card in the report window
    void DesignClick();     // the card designer on this table
    // Pictures and the card preview of the record now current; a new
    // record or no record shows empty boxes and an empty preview.
    void ShowRecordCard();
    QList<double> selectedKeys() const;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TGeneralTableForm(int tableId, const QString& tableName, const QString& schemaFile, const QString& parentField);
    void buildWindow();
    void buildToolbar(QWidget* bar);
    // A toolbar button: its name, captions, hot key (may be empty) and action.
    struct ToolbarButton {
        const char* name;
        const char* arabic;
        const char* english;
        QKeySequence key;
        void (TGeneralTableForm::*action)();
    };
    void addToolbarButtons(QLayout* row, QWidget* bar, std::span<const ToolbarButton> specs);
    void buildSearchPanel();
    void buildBulkPanel();
    void buildCardButtons(QLayout* row, QWidget* bar);
    void CreateTableControls(const QStringList& chosen, bool& hasParent);
    void ClearTableControls();
    void SetupGridColumns();
    void FillListCombo(class Tx11dbFixedDropList* list, const QString& text);
    void ShowOtherCalendarDate(const QString& fieldName);
    void lockControlsClicked();
    void showCount(bool found);
    void parentScrolled();
    void fieldChosenForSearch();
    bool commitFocusedEditor();
    // Runs an action; a RecordError is shown and focuses its field.
    template <class F> void guarded(F&& action);

    int tableId_;
    QString tableName_;
    QString schemaFile_;
    QString parentField_;
    int parentListId_ = 0;
    bool loaded_ = false;
    bool scrollHandling_ = false;
    QStringList shownColumns_;
    QStringList colorFields_;
    QString criteria_;

    std::unique_ptr<RecordStore> store_;
    EntryDataSource* source_ = nullptr;
    std::unique_ptr<dataset::ClientDataSet> parentList_;
    TFormComponent_Fitting* fitting_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* xmessage_ = nullptr;
    QLabel* lblRecordCount_ = nullptr;
    QCheckBox* cbLockControl_ = nullptr;
    QProgressBar* pb1_ = nullptr;
    QScrollArea* scrollBox_ = nullptr;
    QWidget* scrollContent_ = nullptr;
    TsDBGridMod* grid_ = nullptr;
    TsDBGridMod* parentGrid_ = nullptr;
    QSplitter* splitter_ = nullptr;
    QHash<QString, Tx11BitBtn*> buttons_;
    QHash<QString, QWidget*> editors_;
    QHash<QString, QLabel*> otherDates_;
    EntryPictures* pictures_ = nullptr;
    EntryCardPrinting* cardPrinting_ = nullptr;

    QWidget* searchPanel_ = nullptr;
    QComboBox* searchField_ = nullptr;
    QComboBox* searchOperator_ = nullptr;
    QLineEdit* searchValue_ = nullptr;
    QLabel* criteriaLabel_ = nullptr;
    QWidget* bulkPanel_ = nullptr;
    QComboBox* bulkField_ = nullptr;
    QLineEdit* bulkValue_ = nullptr;
    QCheckBox* cbCheckAll2_ = nullptr;
    QCheckBox* cbCheckAll_ = nullptr;
};

// Main menu "General Data Entry": the table picker, then the form.
void ShowGeneralDataEntry();

} // namespace prismara
