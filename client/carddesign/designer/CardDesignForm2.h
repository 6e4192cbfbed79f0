#pragma once
// The card designer work window: the designs of one card-holder table, the
// front and back surfaces with their rulers and movable elements, and the
// commands that add, edit, save, preview and delete designs. The stored
// format and the element widgets come from client/carddesign.
#include "client/carddesign/CardDesign.h"

#include <QImage>
#include <QWidget>

#include <array>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QCheckBox;
class QStackedWidget;
class QTableWidget;

namespace prismara {

namespace dataset { class ClientDataSet; }
class TDesignSidePanel;
class TFormComponent_Fitting;

enum class CardSideId { Front = 0, Back = 1 };

class TCardDesignForm2 : public QWidget {
    Q_OBJECT
public:
    explicit TCardDesignForm2(QWidget* parent = nullptr);
    ~TCardDesignForm2() override;

    // ---- The table and its designs
    // Shows the table's design rows; false (with the message) when the table cannot be read.
    bool LoadTableDesigns(int tableId, const QString& tableName);
    void ChooseTableClick();
    int tableId() const { return tableId_; }
    QString tableName() const { return tableName_; }
    dataset::ClientDataSet& designRows() const { return *rows_; }
    QTableWidget* designList() const { return list_; }
    // Moves to a design row, asking first when the surfaces hold unsaved changes;
    // false when the operator stays.
    bool selectDesignRow(int row);
    void setAutoLoad(bool on) { autoLoad_ = on; }

    // ---- Commands
    void AddDesignClick();
    void EditDesignClick();
    // Picks the target table, then copies the current design row there.
    void CopyDesignClick();
    // Copies the current design row to the target table (it may be the same
    // one) as "CopyOf " + its name; answers the new row's Rep_ID, 0 when
    // nothing was copied. The designer then shows the target's designs with
    // the copy current.
    int CopyDesignTo(int targetId, const QString& targetName);
    void DesignPropertiesClick();
    void DeleteDesignClick();
    bool SaveDesignClick();
    void AddFieldClick();
    void ClearClick();
    void PreviewClick();

    // ---- Elements
    // Builds the surface element(s) for the record's kind; answers the last one built.
    QWidget* AddElement(TObject_Data record);
    // Reads the element a widget (or its inner part) stands for; frees it when asked.
    bool ElementFromControl(QWidget* control, TObject_Data& record, bool freeIt);
    void EditElement(QWidget* element);
    void DeleteElement(QWidget* element);
    void ClearDesigner();
    void EnableSideFitting(CardSideId side, bool allowed);
    // The elements of a side in surface order (bottom first).
    std::vector<QWidget*> elementsOn(CardSideId side) const;
    // Where a new element goes and, for a text, its width.
    void placeNewElement(TObject_Data& record) const;
    QWidget* surface(CardSideId side) const;
    TDesignSidePanel* sidePanel(CardSideId side) const { return sides_[int(side)]; }
    // Shows one side; the other side's grab handles go with it.
    void showSide(CardSideId side);
    TFormComponent_Fitting* sideFitting(CardSideId side) const { return fitting_[std::size_t(side)]; }

    // The design the surfaces hold now.
    CardDesign CurrentDesign() const;
    // Why the loaded design may not be saved (empty: it may).
    const QString& readOnlyReason() const { return loaded_.ReadOnlyReason; }
    // The Rep_ID of the row whose design the surfaces hold (0: none).
    int loadedRepId() const { return loadedRepId_; }
    bool IsModified() const;
    // Pages of the last preview (front, back).
    const std::vector<QImage>& previewPages() const { return previewPages_; }

    QPushButton* button(const QString& objectName) const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void build();
    void fillDesignList();
    void afterRowChange();
    int currentRepId() const;
    bool locateRep(int repId);
    void fixSurfacesToRow();
    bool loadCurrentDesign(bool complain);
    void showDesign(const CardDesign& design);
    void markSaved();
    // What a save writes: the surfaces, into the stored report they came from.
    CardDesign designToSave() const;
    // Asks about unsaved changes: true when the operator may go on.
    bool settleChanges();
    bool requireTableAndRight();
    void elementMenu(QWidget* element, const QPoint& globalPos);

    int tableId_ = 0;
    QString tableName_;
    bool autoLoad_ = false;
    int loadedRepId_ = 0;
    CardDesign saved_;
    CardDesign loaded_;   // only its Source and ReadOnlyReason are used
    CardDesign assets_;   // only its asset files are used
    dataset::ClientDataSet* rows_ = nullptr;
    QLineEdit* tableEdit_ = nullptr;
    QTableWidget* list_ = nullptr;
    QRadioButton* frontButton_ = nullptr;
    QRadioButton* backButton_ = nullptr;
    QStackedWidget* sideStack_ = nullptr;
    std::array<TDesignSidePanel*, 2> sides_{};
    std::array<TFormComponent_Fitting*, 2> fitting_{};
    std::array<QCheckBox*, 2> useColor_{};
    QLabel* preview_ = nullptr;
    std::vector<QImage> previewPages_;
    bool fillingList_ = false;
};

// The main menu's entry: checks the design right, then opens the designer
// as a work window.
void ShowCardDesigner();
// The data-entry form's entry: the designer opened on a table, loading each
// design as the operator moves through the list.
void ShowCardDesignerForTable(int tableId, const QString& tableName);

} // namespace prismara
