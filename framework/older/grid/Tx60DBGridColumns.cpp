/*
 * Keeps an Arabic and an English value for a column's field, font, alignment and title, and copies
 * the side that fits the grid's direction into the underlying grid column. A side setter stores
 * its value and passes it on at once if that side is showing; after a change of direction the
 * collection's ApplyBiDiMode pushes the stored values again. The collection's wrappers run
 * parallel to the base grid's own columns, so both lists have to change together and in the same
 * order. The m_customised flag separates columns added by the form from default ones, which are
 * thrown away and rebuilt from the open dataset.
 */
#include "framework/older/grid/Tx60DBGridColumns.h"

#include "framework/core/TextHelpers.h"
#include "framework/older/grid/Tx60DBGrid.h"

namespace prismara {

// --- binding -----------------------------------------------------------------

Tx60BiDiColumnField::Tx60BiDiColumnField(Tx60Column& column)
    : m_column(column), m_fontA(column.Font()), m_fontE(column.Font())
{
}

bool Tx60BiDiColumnField::arabicShown() const
{
    return m_column.grid().BiDiMode() == bdRightToLeft;
}

void Tx60BiDiColumnField::setFieldName_a(const QString& name)
{
    m_fieldA = name;
    if (arabicShown())
        m_column.setFieldName(name);
    // Done whichever side is showing. Under this rule, setting the name to X and later to Y on a
    // column without an Arabic caption binds Y but leaves X as the stored caption, because the
    // first call already filled it.
    if (m_column.grid().bindingRules().fieldNameFillsEmptyCaption)
        m_column.Title().storeCaptionIfEmpty(true, name);
}

void Tx60BiDiColumnField::setFieldName_e(const QString& name)
{
    m_fieldE = name;
    if (!arabicShown())
        m_column.setFieldName(name);
    if (m_column.grid().bindingRules().fieldNameFillsEmptyCaption)
        m_column.Title().storeCaptionIfEmpty(false, name);
}

void Tx60BiDiColumnField::setAlign_a(Qt::Alignment a)
{
    m_alignA = a;
    if (arabicShown())
        m_column.setAlignment(a);
}

void Tx60BiDiColumnField::setAlign_e(Qt::Alignment a)
{
    m_alignE = a;
    if (!arabicShown())
        m_column.setAlignment(a);
}

void Tx60BiDiColumnField::setFont_a(const QFont& f)
{
    m_fontA = f;
    if (arabicShown())
        m_column.setFont(f);
}

void Tx60BiDiColumnField::setFont_e(const QFont& f)
{
    m_fontE = f;
    if (!arabicShown())
        m_column.setFont(f);
}

void Tx60BiDiColumnField::ApplyBiDiMode()
{
    const bool arabic = arabicShown();
    const QString& field = arabic ? m_fieldA : m_fieldE;
    // With an empty Arabic field, turning the grid right-to-left clears the column's field name,
    // unless keepFieldForEmptySide is set, in which case the previous name stays bound. Font and
    // alignment switch in both cases.
    if (!field.isEmpty() || !m_column.grid().bindingRules().keepFieldForEmptySide)
        m_column.setFieldName(field);
    m_column.setFont(arabic ? m_fontA : m_fontE);
    m_column.setAlignment(arabic ? m_alignA : m_alignE);
}

// --- title -------------------------------------------------------------------

Tx60ColumnTitle::Tx60ColumnTitle(Tx60Column& column) : m_column(column)
{
    // base() goes through the column's m_base, which is declared before the title and therefore
    // already bound here. Both fonts are only stored; the title shows one of them after a later
    // setter or ApplyBiDiMode call.
    m_fontA = base().font();
    m_fontE = m_fontA;
    m_fontE.setBold(true);
    m_fontE.setItalic(false);
    m_fontE.setUnderline(false);
    m_fontE.setStrikeOut(false);
}

GridTitle& Tx60ColumnTitle::base() const
{
    return m_column.base().title();
}

bool Tx60ColumnTitle::arabicShown() const
{
    return m_column.grid().BiDiMode() == bdRightToLeft;
}

QString Tx60ColumnTitle::Caption() const { return base().caption(); }
void Tx60ColumnTitle::setCaption(const QString& caption) { base().setCaption(caption); }
QFont Tx60ColumnTitle::Font() const { return base().font(); }
void Tx60ColumnTitle::setFont(const QFont& font) { base().setFont(font); }
QColor Tx60ColumnTitle::Color() const { return base().color(); }
void Tx60ColumnTitle::setColor(const QColor& c) { base().setColor(c); }
Qt::Alignment Tx60ColumnTitle::Alignment() const { return base().alignment(); }
void Tx60ColumnTitle::setAlignment(Qt::Alignment a) { base().setAlignment(a); }

void Tx60ColumnTitle::setCaption_a(const QString& value)
{
    m_captionA = value;
    if (arabicShown())
        setCaption(value);
}

void Tx60ColumnTitle::setCaption_e(const QString& value)
{
    m_captionE = value;
    if (!arabicShown())
        setCaption(value);
}

void Tx60ColumnTitle::setFont_a(const QFont& value)
{
    m_fontA = value;
    if (arabicShown())
        setFont(value);
}

void Tx60ColumnTitle::setFont_e(const QFont& value)
{
    m_fontE = value;
    if (!arabicShown())
        setFont(value);
}

// Makes the order of calls harmless: a caption the form has set is not overwritten by the field
// name, and one set afterwards replaces it.
void Tx60ColumnTitle::storeCaptionIfEmpty(bool arabic, const QString& caption)
{
    // Stored only: the caption shown stays as it is.
    QString& side = arabic ? m_captionA : m_captionE;
    if (side.isEmpty())
        side = caption;
}

void Tx60ColumnTitle::ApplyBiDiMode()
{
    // The partial right-to-left modes keep whatever the title shows.
    const TBiDiMode mode = m_column.grid().BiDiMode();
    // Caption and font move together or not at all. A partial mode matches neither branch,
    // although arabicShown() counts it as English, so setCaption_e still shows its value at once
    // in that mode.
    if (mode == bdRightToLeft && !IsBlank(m_captionA)) {
        setCaption(m_captionA);
        setFont(m_fontA);
    } else if (mode == bdLeftToRight && !IsBlank(m_captionE)) {
        setCaption(m_captionE);
        setFont(m_fontE);
    }
}

// --- column ------------------------------------------------------------------

Tx60Column::Tx60Column(Tx60DBGrid& grid, GridColumn& base)
    : m_grid(grid), m_base(base), m_binding(*this), m_title(*this)
{
}

// Looked up by the base column each time, so no stored position can go stale after a Delete.
int Tx60Column::Index() const
{
    return m_grid.indexOfColumn(m_base);
}

bool Tx60Column::hasField() const
{
    return m_grid.linkActive() && m_grid.sourceColumnOf(FieldName()) >= 0;
}

void Tx60Column::assign(const Tx60Column& other)
{
    m_base.assign(other.m_base);
    // These four values live in the wrapper and not in the grid column, so the assignment of
    // m_base does not carry them.
    ButtonStyle = other.ButtonStyle;
    DropDownRows = other.DropDownRows;
    Expanded = other.Expanded;
    PickList = other.PickList;
    m_title.setFont(other.m_title.Font());
    m_title.setColor(other.m_title.Color());
    m_title.setAlignment(other.m_title.Alignment());
}

// --- collection ----------------------------------------------------------------

Tx60DBGridColumns::Tx60DBGridColumns(Tx60DBGrid& grid) : m_grid(grid) {}

Tx60DBGridColumns::~Tx60DBGridColumns() = default;

Tx60Column& Tx60DBGridColumns::append()
{
    // The cast is needed because Tx60DBGrid deletes addColumn to keep callers on this collection.
    // The wrapper keeps a reference to the column returned here, and its binding and title refer
    // back to the wrapper, which is why the items are held by pointer: their addresses survive
    // growth of the vector.
    GridColumn& base = static_cast<DataGridBase&>(m_grid).addColumn(QString());
    base.title().setFontColor(m_grid.m_titleFontColor);
    m_items.push_back(std::make_unique<Tx60Column>(m_grid, base));
    return *m_items.back();
}

void Tx60DBGridColumns::dropAll()
{
    // Wrappers go first, so that none is left referring to a base column that has been removed.
    // References obtained earlier from Add or Items are invalid afterwards.
    m_items.clear();
    static_cast<DataGridBase&>(m_grid).clearColumns();
}

Tx60Column& Tx60DBGridColumns::Add()
{
    // With five default columns, the first Add leaves one column and the second leaves two.
    if (!m_customised) {
        dropAll();
        m_customised = true;
    }
    return append();
}

void Tx60DBGridColumns::Delete(int index)
{
    if (index < 0 || index >= Count())
        return;
    // One index serves both lists because they hold the columns in the same order; an index out of
    // range was ignored above.
    m_items.erase(m_items.begin() + index);
    static_cast<DataGridBase&>(m_grid).removeColumn(index);
    if (m_items.empty()) {
        // The flag must be cleared first, since rebuildDefault returns at once while it is set.
        // Deleting the last column thus brings the default columns back.
        m_customised = false;
        rebuildDefault();
    }
}

void Tx60DBGridColumns::Clear()
{
    dropAll();
    m_customised = false;
    rebuildDefault();
}

void Tx60DBGridColumns::assign(const Tx60DBGridColumns& other)
{
    // Without this test, dropAll would empty the source before it is copied.
    if (&other == this)
        return;
    dropAll();
    m_customised = other.m_customised;
    for (const auto& source : other.m_items)
        append().assign(*source);
    // A default source gives only its state: the copies just made are dropped and the columns come
    // from this grid's own dataset.
    if (!m_customised)
        rebuildDefault();
}

void Tx60DBGridColumns::rebuildDefault()
{
    if (m_customised)
        return;
    dropAll();
    const dataset::ClientDataSet* ds = m_grid.dataSet();
    // The old columns are already gone here, so a missing or closed dataset leaves the grid
    // without columns.
    if (!ds || !ds->isActive())
        return;
    // A default column shows its field in both languages; an empty side
    // would leave it blank after the first direction change.
    for (const dataset::FieldDef& field : ds->fields()) {
        Tx60Column& c = append();
        c.BiDiField().setFieldName_a(field.name);
        c.BiDiField().setFieldName_e(field.name);
    }
}

void Tx60DBGridColumns::ApplyBiDiMode()
{
    // Each column reads the grid's direction anew, so the grid must have stored its new mode
    // before this call.
    for (const auto& c : m_items) {
        c->BiDiField().ApplyBiDiMode();
        c->Title().ApplyBiDiMode();
    }
}

} // namespace prismara
