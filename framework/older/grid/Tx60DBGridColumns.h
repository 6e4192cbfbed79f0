#pragma once
#include "framework/grid/GridColumn.h"

#include <QStringList>

#include <memory>
#include <vector>

namespace prismara {

class Tx60DBGrid;
class Tx60Column;

// The grid's direction as the older forms store it. Only bdRightToLeft shows
// the Arabic side of the columns; the two partial modes read as English.
enum TBiDiMode { bdLeftToRight, bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly };

enum Tx60ColumnButtonStyle { cbsAuto, cbsEllipsis, cbsNone };

// The Arabic and English field, font and alignment of one column. A setter
// passes its value on to the column at once when the grid shows that side.
class Tx60BiDiColumnField {
public:
    explicit Tx60BiDiColumnField(Tx60Column& column);

    QString FieldName_a() const { return m_fieldA; }
    QString FieldName_e() const { return m_fieldE; }
    void setFieldName_a(const QString& name);
    void setFieldName_e(const QString& name);
    Qt::Alignment Align_a() const { return m_alignA; }
    Qt::Alignment Align_e() const { return m_alignE; }
    void setAlign_a(Qt::Alignment a);
    void setAlign_e(Qt::Alignment a);
    QFont Font_a() const { return m_fontA; }
    QFont Font_e() const { return m_fontE; }
    void setFont_a(const QFont& f);
    void setFont_e(const QFont& f);

    // Binds the column to the side of the grid's direction, even to an
    // empty field name.
    void ApplyBiDiMode();

private:
    bool arabicShown() const;
    Tx60Column& m_column;
    QString m_fieldA, m_fieldE;
    Qt::Alignment m_alignA = Qt::AlignRight | Qt::AlignVCenter;
    Qt::Alignment m_alignE = Qt::AlignLeft | Qt::AlignVCenter;
    QFont m_fontA, m_fontE;
};

// The title of one column with its Arabic and English caption and font.
// A blank caption side leaves the shown caption and font as they are.
class Tx60ColumnTitle {
public:
    explicit Tx60ColumnTitle(Tx60Column& column);

    QString Caption() const;
    void setCaption(const QString& caption);
    QFont Font() const;
    void setFont(const QFont& font);
    QColor Color() const;
    void setColor(const QColor& c);
    Qt::Alignment Alignment() const;
    void setAlignment(Qt::Alignment a);

    QString Caption_a() const { return m_captionA; }
    QString Caption_e() const { return m_captionE; }
    void setCaption_a(const QString& value);
    void setCaption_e(const QString& value);
    QFont Font_a() const { return m_fontA; }
    QFont Font_e() const { return m_fontE; }
    void setFont_a(const QFont& value);
    void setFont_e(const QFont& value);

    void ApplyBiDiMode();
    // Stores a side's caption when it is empty, without showing it.
    void storeCaptionIfEmpty(bool arabic, const QString& caption);

private:
    GridTitle& base() const;
    bool arabicShown() const;
    Tx60Column& m_column;
    QString m_captionA, m_captionE;
    QFont m_fontA, m_fontE; // Font_e starts bold
};

// One column of the older grid: the grid base's column plus the bilingual
// binding and title. Field name, font and alignment are run-time values that
// the binding sets from the side the grid shows.
class Tx60Column {
public:
    Tx60Column(Tx60DBGrid& grid, GridColumn& base);
    Tx60Column(const Tx60Column&) = delete;
    Tx60Column& operator=(const Tx60Column&) = delete;

    Tx60DBGrid& grid() const { return m_grid; }
    GridColumn& base() const { return m_base; }
    int Index() const;
    Tx60BiDiColumnField& BiDiField() { return m_binding; }
    const Tx60BiDiColumnField& BiDiField() const { return m_binding; }
    Tx60ColumnTitle& Title() { return m_title; }
    const Tx60ColumnTitle& Title() const { return m_title; }

    QString FieldName() const { return m_base.fieldName(); }
    void setFieldName(const QString& name) { m_base.setFieldName(name); }
    // The column shows a field the open dataset has.
    bool hasField() const;
    QFont Font() const { return m_base.font(); }
    void setFont(const QFont& f) { m_base.setFont(f); }
    Qt::Alignment Alignment() const { return m_base.alignment(); }
    void setAlignment(Qt::Alignment a) { m_base.setAlignment(a); }
    QColor Color() const { return m_base.color(); }
    void setColor(const QColor& c) { m_base.setColor(c); }
    int Width() const { return m_base.width(); }
    void setWidth(int w) { m_base.setWidth(w); }
    bool Visible() const { return m_base.isVisible(); }
    void setVisible(bool on) { m_base.setVisible(on); }
    bool ReadOnly() const { return m_base.readOnly(); }
    void setReadOnly(bool on) { m_base.setReadOnly(on); }

    Tx60ColumnButtonStyle ButtonStyle = cbsAuto;
    unsigned DropDownRows = 7;
    bool Expanded = true;
    QStringList PickList;

    // What a whole-collection copy takes: the column's own values and the
    // title's caption, font, colour and alignment; never the bilingual pairs.
    void assign(const Tx60Column& other);

private:
    Tx60DBGrid& m_grid;
    GridColumn& m_base;
    Tx60BiDiColumnField m_binding;
    Tx60ColumnTitle m_title;
};

// The grid's columns. Default state: one column per dataset field, rebuilt
// when the dataset opens. Customised state: the columns the form added.
class Tx60DBGridColumns {
public:
    explicit Tx60DBGridColumns(Tx60DBGrid& grid);
    ~Tx60DBGridColumns();

    int Count() const { return int(m_items.size()); }
    Tx60Column& Items(int index) const { return *m_items.at(size_t(index)); }
    Tx60Column& operator[](int index) const { return Items(index); }
    // Adds a persistent column; the first one drops the default columns.
    Tx60Column& Add();
    void Delete(int index);
    void Clear();
    bool customised() const { return m_customised; }
    // Makes this collection a copy of another (see Tx60Column::assign).
    void assign(const Tx60DBGridColumns& other);

    // Rebuilds the default columns from the dataset's fields; nothing in the
    // customised state.
    void rebuildDefault();
    // Binding first, then title, per column in index order.
    void ApplyBiDiMode();

private:
    Tx60Column& append();
    void dropAll();
    Tx60DBGrid& m_grid;
    std::vector<std::unique_ptr<Tx60Column>> m_items;
    bool m_customised = false;
};

} // namespace prismara
