#pragma once
#include <QColor>
#include <QFont>
#include <QString>

namespace prismara {

class DataGridBase;

// Arrow a column shows in its title.
enum TColumnSortOrderMod { csoNone, csoAsc, csoDesc };

// The title of one grid column: a caption with an Arabic and an English
// member (the grid shows the member of its own direction), fonts, colour and
// alignment. A caption counts as assigned once code sets it to something
// other than the column's default (its field name); only assigned captions
// are split into levels.
class GridTitle {
public:
    explicit GridTitle(class GridColumn& column);

    QString caption() const;                 // the field name when none was assigned
    void setCaption(const QString& caption); // re-lays out the grid's titles
    bool captionAssigned() const { return m_assigned; }

    QString Caption_a() const { return m_captionA; }
    QString Caption_e() const { return m_captionE; }
    void setCaption_a(const QString& value);
    void setCaption_e(const QString& value);

    QFont font() const { return m_font; }
    void setFont(const QFont& font);
    QFont Font_a() const { return m_fontA; }
    QFont Font_e() const { return m_fontE; }
    void setFont_a(const QFont& value);
    void setFont_e(const QFont& value);

    QColor color() const { return m_color; } // invalid: the header's own colour
    void setColor(const QColor& c);
    QColor fontColor() const { return m_fontColor; } // invalid: the header's text colour
    void setFontColor(const QColor& c);
    Qt::Alignment alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment a);

    // Shows the members of one side (the grid calls this on a direction change).
    void showSide(bool rightToLeft);

private:
    friend class GridColumn;
    bool gridRightToLeft() const;
    void changed(bool layout);

    GridColumn& m_column;
    QString m_caption;
    bool m_assigned = false;
    QString m_captionA, m_captionE;
    QFont m_font, m_fontA, m_fontE;
    QColor m_color, m_fontColor;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
};

// One column of a data grid: which field it shows (an Arabic and an English
// field name; the application's language picks one), its width with a
// minimum, cell font pair, colour, check-box and memo options and sort arrow.
class GridColumn {
public:
    GridColumn(DataGridBase& grid, const QString& fieldName);
    GridColumn(const GridColumn&) = delete;
    GridColumn& operator=(const GridColumn&) = delete;

    DataGridBase& grid() const { return m_grid; }
    GridTitle& title() { return m_title; }
    const GridTitle& title() const { return m_title; }

    QString fieldName() const { return m_fieldName; }
    void setFieldName(const QString& name);
    QString FieldName_a() const { return m_fieldA; }
    QString FieldName_e() const { return m_fieldE; }
    void setFieldName_a(const QString& value); // shown when the interface is Arabic
    void setFieldName_e(const QString& value);

    QFont font() const { return m_font; }
    void setFont(const QFont& font);
    QFont Font_a() const { return m_fontA; }
    QFont Font_e() const { return m_fontE; }
    void setFont_a(const QFont& value);
    void setFont_e(const QFont& value);

    int width() const { return m_width; }
    void setWidth(int width); // never below MinWidth
    int MinWidth() const { return m_minWidth; }
    void setMinWidth(int value) { m_minWidth = value; }
    bool isVisible() const { return m_visible; }
    void setVisible(bool on);
    bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool on) { m_readOnly = on; }
    QColor color() const { return m_color; } // invalid: the row colours decide
    void setColor(const QColor& c);
    Qt::Alignment alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment a);

    // Check box instead of text; only a check-box-capable field keeps it on.
    bool BoolAsCheckbox() const { return m_boolAsCheckbox; }
    void setBoolAsCheckbox(bool on);
    // The first click in browse state toggles at once (Boolean fields only).
    bool ImmediateToggle() const { return m_immediateToggle; }
    void setImmediateToggle(bool on);
    bool ShowMemoBtn() const { return m_showMemoBtn; }
    void setShowMemoBtn(bool on) { m_showMemoBtn = on; }
    TColumnSortOrderMod SortOrder() const { return m_sortOrder; }
    void setSortOrder(TColumnSortOrderMod order);

    // Takes the platform part and the minimum width of another column.
    void assign(const GridColumn& other);

private:
    void changed(bool layout);

    DataGridBase& m_grid;
    GridTitle m_title;
    QString m_fieldName, m_fieldA, m_fieldE;
    QFont m_font, m_fontA, m_fontE;
    int m_width = 64;
    int m_minWidth = 0;
    bool m_visible = true;
    bool m_readOnly = false;
    QColor m_color;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool m_boolAsCheckbox = false;
    bool m_immediateToggle = false;
    bool m_showMemoBtn = true;
    TColumnSortOrderMod m_sortOrder = csoNone;
};

} // namespace prismara
