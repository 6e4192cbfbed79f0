#pragma once
#include "framework/data/grid/Tx11dbGridFooter.h"
#include "framework/older/grid/Tx60DBGrid.h"

#include <QPointer>

#include <functional>
#include <vector>

namespace prismara {


// The keyboard layout a column asks for when it is entered. Stored only:
// the desktop's input method, not the program, picks the layout on Linux.
enum TxColumnKeyboard { kxSystem, kxArabic, kxEnglish, kxBiDiMode };

// The server's bilingual data grid: the older bilingual grid (columns that
// show their Arabic or English side, Enter to the next column, cell colour
// event) plus alternating default column colours, a totals footer, a
// record-number column, column widths kept in the program's INI file,
// auto-sized columns, a fixed title height, multi-line cells ("A;B" shows
// two lines), row shading by record number and dropped files.
class Tx11dbGrid : public Tx60DBGrid {
    Q_OBJECT
    Q_PROPERTY(bool _SaveLayout READ _SaveLayout WRITE set_SaveLayout)
    Q_PROPERTY(int _TitleHeight READ _TitleHeight WRITE set_TitleHeight)
    Q_PROPERTY(bool _RowBiColor READ _RowBiColor WRITE set_RowBiColor)
    Q_PROPERTY(bool _ViewRecordNo READ _ViewRecordNo WRITE set_ViewRecordNo)
    Q_PROPERTY(int _ViewRecNoWidth READ _ViewRecNoWidth WRITE set_ViewRecNoWidth)
public:
    // PCount files were dropped; PFilename holds their full paths joined by "|".
    using Tx11DropFileEvent = std::function<void(Tx11dbGrid& sender, int count, const QString& fileNames)>;

    explicit Tx11dbGrid(QWidget* parent = nullptr);
    ~Tx11dbGrid() override;

    void setDataSet(dataset::ClientDataSet* dataSet);
    // Sets the direction (see Tx60DBGrid) and re-shares the auto widths.
    void setBiDiMode(TBiDiMode mode);

    // --- per-column additions (by index in Columns()) -----------------------
    bool _AutoSize(int column) const;
    void set_AutoSize(int column, bool on);
    bool _TotalValue(int column) const;
    // Stored while loading or when off; otherwise only for a numeric field of
    // a grid with a footer (other field types: error box and silent abort).
    void set_TotalValue(int column, bool on);
    // Format of a column's total ("0.00"); empty: the plain number.
    QString TotalFormat(int column) const;
    void setTotalFormat(int column, const QString& format);
    TxColumnKeyboard Keyboard(int column) const;
    void setKeyboard(int column, TxColumnKeyboard keyboard);

    // --- layout -------------------------------------------------------------
    bool _SaveLayout() const { return m_saveLayout; }
    void set_SaveLayout(bool on) { m_saveLayout = on; }
    // Section "<form name>.<grid name>", key "Column_<index>" = width (-1
    // for a hidden column). Nothing for a grid outside a form.
    void LoadLayout();
    void SaveLayout();
    QString layoutSection() const { return m_layoutSection; }
    // Shares the free width among the auto-sized columns by their fields'
    // display widths.
    void SetupColumnsWidths();
    int _TitleHeight() const { return m_titleHeight; }
    void set_TitleHeight(int height);

    // --- look -----------------------------------------------------------------
    bool _RowBiColor() const { return m_rowBiColor; }
    void set_RowBiColor(bool on);
    // The colour a column shows when none is assigned: white, then light grey.
    static QColor defaultColumnColor(int index);
    static QColor defaultTitleColor(int index);

    // --- footer and record numbers ---------------------------------------------
    Tx11dbGridFooter* _Footer() const { return m_footer; }
    void set_Footer(Tx11dbGridFooter* footer);
    bool _ViewRecordNo() const { return m_viewRecordNo; }
    void set_ViewRecordNo(bool on); // on also turns dgIndicator on
    int _ViewRecNoWidth() const { return m_recNoWidth; }
    void set_ViewRecNoWidth(int width); // kept within 20..200
    // Text of the record-number column: "No." (meem in a right-to-left grid)
    // for the title, the record number for a row.
    QString recordNoTitle() const;
    QString recordNoText(int row) const;

    Tx11DropFileEvent _OnDropFile;

    BindingRules bindingRules() const override { return {true, true}; }

protected:
    void adjustCellParams(int row, const GridColumn& column, CellParams& params) const override;
    void drawColumnCell(QPainter& painter, const QRect& rect, int row, int column) const override;
    void updateGeometries() override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    struct ColumnExtras {
        bool autoSize = false;
        bool totalValue = false;
        TxColumnKeyboard keyboard = kxSystem;
        QString totalFormat;
    };
    ColumnExtras& extras(int column);
    const ColumnExtras* extrasOf(int column) const;
    void linkChanged();
    void dataChanged();
    void refreshTotals(bool rebuild);
    void applyTitleColors();
    void splitTitleLines();
    void updateRecordNoColumn();

    std::vector<ColumnExtras> m_extras;
    QPointer<Tx11dbGridFooter> m_footer;
    QString m_layoutSection;
    bool m_saveLayout = false;
    int m_titleHeight = 0;
    bool m_rowBiColor = false;
    bool m_viewRecordNo = false;
    int m_recNoWidth = 48;
    bool m_active = false;
    bool m_totalsGuard = false;
};

} // namespace prismara
