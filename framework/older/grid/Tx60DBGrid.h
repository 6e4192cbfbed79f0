#pragma once
#include "framework/grid/DataSetGrid.h"
#include "framework/older/grid/Tx60DBGridColumns.h"

#include <functional>

namespace prismara {

enum Tx60DBGridOption {
    dgEditing = 0x1, dgAlwaysShowEditor = 0x2, dgTitles = 0x4, dgIndicator = 0x8,
    dgColumnResize = 0x10, dgColLines = 0x20, dgRowLines = 0x40, dgTabs = 0x80,
    dgRowSelect = 0x100, dgAlwaysShowSelection = 0x200, dgConfirmDelete = 0x400,
    dgCancelOnExit = 0x800, dgMultiSelect = 0x1000
};
using Tx60DBGridOptions = int;

// The older bilingual data grid: a dataset grid whose columns show their
// Arabic or English field, font, alignment and title with the grid's
// direction. Enter moves to the next column (in the last one it acts as
// Tab), a per-cell colour event, and text typed into a cell is posted to
// its own record before the grid or the dataset moves elsewhere.
class Tx60DBGrid : public DataSetGrid {
    Q_OBJECT
    Q_PROPERTY(QString About READ About WRITE setAbout STORED false)
    Q_PROPERTY(int BiDiMode READ BiDiModeValue WRITE setBiDiModeValue)
    Q_PROPERTY(int Options READ Options WRITE setOptions)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE setReadOnly)
public:
    // Column is the index in Columns; both colours may be changed.
    using Tx60GridCellColorEvent =
        std::function<void(Tx60DBGrid& sender, int column, QColor& fontColor, QColor& cellColor)>;
    // The form's own key handler; it sees 0 for a key the grid took.
    using TKeyEvent = std::function<void(Tx60DBGrid& sender, int& key, Qt::KeyboardModifiers shift)>;

    static constexpr Tx60DBGridOptions kDefaultOptions = dgEditing | dgTitles | dgIndicator | dgColumnResize
        | dgColLines | dgRowLines | dgTabs | dgConfirmDelete | dgCancelOnExit;

    explicit Tx60DBGrid(QWidget* parent = nullptr);
    ~Tx60DBGrid() override;

    QString About() const;
    void setAbout(const QString&) {}

    Tx60DBGridColumns& Columns() { return m_columns; }
    const Tx60DBGridColumns& Columns() const { return m_columns; }

    void setDataSet(dataset::ClientDataSet* dataSet);

    TBiDiMode BiDiMode() const { return m_biDiMode; }
    // Sets the direction and re-binds every column to its side, also when
    // the mode is unchanged.
    void setBiDiMode(TBiDiMode mode);
    int BiDiModeValue() const { return m_biDiMode; }
    void setBiDiModeValue(int mode) { setBiDiMode(TBiDiMode(mode)); }
    // The direction follows the parent's (ParentBiDiMode).
    bool ParentBiDiMode() const;
    void setParentBiDiMode(bool on);

    Tx60DBGridOptions Options() const { return m_options; }
    void setOptions(Tx60DBGridOptions options);
    bool ReadOnly() const { return m_readOnly; }
    void setReadOnly(bool on);

    Tx60GridCellColorEvent _OnCellColor;
    TKeyEvent OnKeyDown;

    // Writes the text of an open cell editor into its record; false when
    // the dataset refused it (the editor then stays open).
    bool postEditorText();

    // Hidden: the columns go through Columns() only.
    GridColumn& addColumn(const QString&) = delete;
    void removeColumn(int) = delete;
    void clearColumns() = delete;
    void addDefaultColumns() = delete;

    void moveToRow(int row) override;

    // How the columns' bilingual bindings behave in this grid. The older
    // grid binds each side's field even when it is empty; the server's grid
    // keeps the present field for an empty side and fills an empty title
    // caption of a side with that side's field name.
    struct BindingRules {
        bool keepFieldForEmptySide = false;
        bool fieldNameFillsEmptyCaption = false;
    };
    virtual BindingRules bindingRules() const { return {}; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void adjustCellParams(int row, const GridColumn& column, CellParams& params) const override;
    void reportActionError(const QString& message) override;

private:
    friend class Tx60DBGridColumns;
    void linkStateChanged();
    bool editingAllowed() const;
    // The platform grid's Tab: the next column, else the next record's first
    // column, else a new record at the end when editing is allowed.
    void nextCell();
    void confirmDelete();
    bool commitEditor(QWidget* editor, const QModelIndex& index);

    Tx60DBGridColumns m_columns;
    TBiDiMode m_biDiMode = bdLeftToRight;
    Tx60DBGridOptions m_options = kDefaultOptions;
    bool m_readOnly = false;
    bool m_wasActive = false;
    bool m_settingMode = false;
    QColor m_titleFontColor;
};

} // namespace prismara
