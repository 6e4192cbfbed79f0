#pragma once
// "Card Design Report": the wizard window over CardWizardLayout and
// CardWizardStore. Ticks columns per side, generates, previews with the
// table's first record, copies and deletes design rows.
#include "client/carddesign/wizard/CardWizardLayout.h"
#include "platform/dataset/ClientDataSet.h"

#include <QHash>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace prismara {
namespace report { class ReportPreview; }

class TCardDesignForm : public QWidget {
    Q_OBJECT
public:
    explicit TCardDesignForm(QWidget* parent = nullptr);

    // The steps the buttons take, callable without a click.
    void ChooseTable(int tableId, const QString& tableName);
    void CreateClick();
    void EditClick();
    void PreviewClick();
    void DeleteClick();
    void CopyCurrentClick();
    void CopyFromFileClick(const QString& fileName);
    CardWizardOptions Options() const;
    // Stores a picture file in the current design row's picture column
    // ("Logo_Pict", "Footer_Page1", "Footer_Page2") and shows it.
    void PictureClick(const QString& column, const QString& fileName);
    // The check box writing the given flag column of the design row.
    QCheckBox* flagBox(const QString& column) const;
    QLabel* pictureView(const QString& column) const;

    QListWidget* frontList() const { return front_; }
    QListWidget* backList() const { return back_; }
    QListWidget* qrList() const { return qr_; }
    report::ReportPreview* preview() const { return preview_; }
    const dataset::ClientDataSet& designRows() const { return rows_; }

private:
    void fillRowsGrid();
    void sideItemChanged(QListWidget* clicked, QListWidget* other, int row);
    void clearPreview();
    void requireReady();
    SideList sideOf(const QListWidget* list) const;
    QWidget* buildPhotosTab();
    void showRowState();
    void LoadImages(const QString& column);

    int tableId_ = 0;
    QString tableName_;
    QList<WizardColumn> columns_;
    dataset::ClientDataSet rows_;
    QLineEdit* tableName_Edit_ = nullptr;
    QTableWidget* grid_ = nullptr;
    QRadioButton* onePage_ = nullptr;
    QRadioButton* twoPages_ = nullptr;
    QListWidget* front_ = nullptr;
    QListWidget* back_ = nullptr;
    QListWidget* qr_ = nullptr;
    QLineEdit* width_ = nullptr;
    QLineEdit* height_ = nullptr;
    QRadioButton* landscape_ = nullptr;
    QLineEdit* header_ = nullptr;
    QRadioButton* horizontal_ = nullptr;
    QComboBox* duplex_ = nullptr;
    QRadioButton* qrBack_ = nullptr;
    QLineEdit* separator_ = nullptr;
    QCheckBox* printLogo_ = nullptr;
    QCheckBox* default_ = nullptr;
    QHash<QString, QCheckBox*> flags_;     // by flag column
    QHash<QString, QLabel*> pictures_;     // by picture column
    QPushButton* edit_ = nullptr;
    report::ReportPreview* preview_ = nullptr;
    bool syncing_ = false;
};

// Opens the wizard when the user holds the design right.
void ShowCardDesignWizard();

} // namespace prismara
