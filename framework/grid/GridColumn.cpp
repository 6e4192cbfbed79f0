/*
 * Holds the settings of a grid column and its title and reports changes to the grid through
 * columnChanged. The flag passed along is true for captions, field names, width and visibility,
 * and false for fonts, colours and alignment. Arabic and English members are both stored, and the
 * one for the active side is also copied into the value in use. Titles pick their side by the
 * grid's layout direction, columns by the interface language, so the two choices are independent.
 */
#include "framework/grid/GridColumn.h"

#include "framework/core/Language.h"
#include "framework/grid/DataGridBase.h"

namespace prismara {

// --- title -----------------------------------------------------------------

GridTitle::GridTitle(GridColumn& column) : m_column(column)
{
    // The column is still under construction here. Reading its grid works because m_grid is
    // declared before m_title and is therefore already bound.
    m_font = column.grid().TitleFont();
    m_fontA = m_font;
    m_fontE = m_font;
    // Only the English member starts bold; the font in use stays plain until that member is
    // applied.
    m_fontE.setBold(true);
}

bool GridTitle::gridRightToLeft() const
{
    return m_column.grid().layoutDirection() == Qt::RightToLeft;
}

void GridTitle::changed(bool layout)
{
    m_column.grid().columnChanged(m_column, layout);
}

QString GridTitle::caption() const
{
    // An unassigned caption follows every later change of the field name.
    return m_assigned ? m_caption : m_column.fieldName();
}

void GridTitle::setCaption(const QString& caption)
{
    if (caption == this->caption())
        return;
    m_caption = caption;
    // Setting the field name itself returns the title to its default. For a field "NAME", the
    // caption "Name" counts as assigned and "NAME" does not.
    m_assigned = caption != m_column.fieldName();
    changed(true);
}

void GridTitle::setCaption_a(const QString& value)
{
    m_captionA = value;
    if (gridRightToLeft())
        setCaption(value);
}

void GridTitle::setCaption_e(const QString& value)
{
    m_captionE = value;
    if (!gridRightToLeft())
        setCaption(value);
}

void GridTitle::setFont(const QFont& font)
{
    m_font = font;
    changed(false);
}

void GridTitle::setFont_a(const QFont& value)
{
    m_fontA = value;
    if (gridRightToLeft())
        setFont(value);
}

void GridTitle::setFont_e(const QFont& value)
{
    m_fontE = value;
    if (!gridRightToLeft())
        setFont(value);
}

void GridTitle::setColor(const QColor& c)
{
    m_color = c;
    changed(false);
}

void GridTitle::setFontColor(const QColor& c)
{
    m_fontColor = c;
    changed(false);
}

void GridTitle::setAlignment(Qt::Alignment a)
{
    m_alignment = a;
    changed(false);
}

void GridTitle::showSide(bool rightToLeft)
{
    // A side without a caption keeps what is shown.
    const QString& text = rightToLeft ? m_captionA : m_captionE;
    if (!text.trimmed().isEmpty())
        setCaption(text);
    // The font changes sides even when the caption had no text for this side and stayed.
    setFont(rightToLeft ? m_fontA : m_fontE);
}

// --- column ------------------------------------------------------------------

GridColumn::GridColumn(DataGridBase& grid, const QString& fieldName)
    : m_grid(grid), m_title(*this), m_fieldName(fieldName), m_font(grid.font()), m_fontA(m_font), m_fontE(m_font)
{
}

void GridColumn::changed(bool layout)
{
    m_grid.columnChanged(*this, layout);
}

void GridColumn::setFieldName(const QString& name)
{
    if (name == m_fieldName)
        return;
    m_fieldName = name;
    // The new name is also the title's text while no caption is assigned, so the layout flag is
    // set.
    changed(true);
}

void GridColumn::setFieldName_a(const QString& value)
{
    // Setting the member of the language not in use only stores it; the shown field stays.
    m_fieldA = value;
    if (IsArabicUi())
        setFieldName(value);
}

void GridColumn::setFieldName_e(const QString& value)
{
    m_fieldE = value;
    if (!IsArabicUi())
        setFieldName(value);
}

void GridColumn::setFont(const QFont& font)
{
    m_font = font;
    changed(false);
}

void GridColumn::setFont_a(const QFont& value)
{
    m_fontA = value;
    if (IsArabicUi())
        setFont(value);
}

void GridColumn::setFont_e(const QFont& value)
{
    m_fontE = value;
    if (!IsArabicUi())
        setFont(value);
}

void GridColumn::setWidth(int width)
{
    // Clamped before the comparison: with a minimum of 40 and a width of 40, asking for 10 changes
    // nothing and triggers no new layout.
    const int w = std::max(width, m_minWidth);
    if (w == m_width)
        return;
    m_width = w;
    changed(true);
}

void GridColumn::setVisible(bool on)
{
    if (on == m_visible)
        return;
    m_visible = on;
    changed(true);
}

void GridColumn::setColor(const QColor& c)
{
    m_color = c;
    changed(false);
}

void GridColumn::setAlignment(Qt::Alignment a)
{
    m_alignment = a;
    changed(false);
}

void GridColumn::setBoolAsCheckbox(bool on)
{
    if (on == m_boolAsCheckbox)
        return;
    // While the grid is loading the request is taken as it is, without asking for the field's
    // kind. Afterwards a field that can't show a check box turns it back to off.
    if (on && !m_grid.isLoading() && !m_grid.fieldInfo(*this).checkBoxCapable())
        on = false;
    m_boolAsCheckbox = on;
    changed(false);
}

void GridColumn::setImmediateToggle(bool on)
{
    if (on == m_immediateToggle)
        return;
    // Stricter than the check-box rule: the field must be Boolean, not merely able to show a check
    // box.
    if (on && !m_grid.isLoading() && m_grid.fieldInfo(*this).kind != GridFieldInfo::Boolean)
        on = false;
    m_immediateToggle = on;
}

// Changes only the arrow shown in the title; the rows are not sorted from here.
void GridColumn::setSortOrder(TColumnSortOrderMod order)
{
    if (order == m_sortOrder)
        return;
    m_sortOrder = order;
    changed(false);
}

// Writes the members directly instead of using the setters, so the grid is told once at the end.
// The language pairs, check-box and memo options and sort arrow keep their own values.
void GridColumn::assign(const GridColumn& other)
{
    m_fieldName = other.m_fieldName;
    m_font = other.m_font;
    m_color = other.m_color;
    m_alignment = other.m_alignment;
    m_visible = other.m_visible;
    m_readOnly = other.m_readOnly;
    m_minWidth = other.m_minWidth;
    // Needs the minimum copied just before: a source width of 30 with a minimum of 50 gives 50.
    m_width = std::max(other.m_width, m_minWidth);
    // The caption as stored, assigned or not: a copied caption that happens
    // to equal the field name stays the column's caption.
    m_title.m_caption = other.m_title.m_caption;
    m_title.m_assigned = other.m_title.m_assigned;
    changed(true);
}

} // namespace prismara
