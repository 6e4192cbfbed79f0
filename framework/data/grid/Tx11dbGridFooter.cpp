/*
 * Keeps a strip under a data grid with a label and a separator line for each grid column, and
 * writes sums into the labels of the total columns. BuildLabels creates the pairs, ComputeTotals
 * fills in the sums, and both finish with AlignToGrid, which places the pairs from the geometry of
 * the grid's header. The two vectors run in step by column index, so the labels have to be built
 * before totals are computed and built again when the number of columns changes.
 */
#include "framework/data/grid/Tx11dbGridFooter.h"

#include "framework/controls/InnerPart.h"
#include "framework/data/grid/GridTextOps.h"
#include "framework/data/grid/Tx11dbGrid.h"
#include "platform/dataset/DataSetError.h"

#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>

namespace prismara {

namespace {
constexpr int kFooterHeight = 21;
constexpr int kSeparatorWidth = 4;
} // namespace

Tx11dbGridFooter::Tx11dbGridFooter(QWidget* parent) : QFrame(parent)
{
    setFixedHeight(kFooterHeight);
    setFrameShape(QFrame::StyledPanel);
}

Tx11dbGridFooter::~Tx11dbGridFooter()
{
    ClearLabels();
}

// Creates no labels: it only ties header resizes, moves, geometry changes and horizontal scrolling
// to AlignToGrid. BuildLabels has to run afterwards for the new grid's columns.
void Tx11dbGridFooter::setGrid(Tx11dbGrid* grid)
{
    if (m_grid == grid)
        return;
    // m_grid is a QPointer, so a grid that is already destroyed reads as null and needs no
    // disconnecting. A living old grid would otherwise go on triggering alignment here.
    if (m_grid) {
        disconnect(m_grid->horizontalHeader(), nullptr, this, nullptr);
        disconnect(m_grid->horizontalScrollBar(), nullptr, this, nullptr);
    }
    m_grid = grid;
    if (!grid)
        return;
    QHeaderView* header = grid->horizontalHeader();
    connect(header, &QHeaderView::sectionResized, this, &Tx11dbGridFooter::AlignToGrid);
    connect(header, &QHeaderView::sectionMoved, this, &Tx11dbGridFooter::AlignToGrid);
    connect(header, &QHeaderView::geometriesChanged, this, &Tx11dbGridFooter::AlignToGrid);
    connect(grid->horizontalScrollBar(), &QScrollBar::valueChanged, this, &Tx11dbGridFooter::AlignToGrid);
}

// BuildLabels applies the same width and visibility to lines it makes later, so the setting also
// holds when it is made before the labels exist.
void Tx11dbGridFooter::set_Separtor(bool on)
{
    m_separator = on;
    for (QFrame* s : m_separators) {
        s->setFixedWidth(on ? kSeparatorWidth : 0);
        s->setVisible(on);
    }
}

void Tx11dbGridFooter::ClearLabels()
{
    for (QLabel* l : m_labels)
        delete l;
    for (QFrame* s : m_separators)
        delete s;
    m_labels.clear();
    m_separators.clear();
}

void Tx11dbGridFooter::BuildLabels()
{
    ClearLabels();
    if (!m_grid)
        return;
    for (int i = 0; i < m_grid->Columns().Count(); ++i) {
        auto* label = new QLabel(this);
        label->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
        label->setAttribute(Qt::WA_TranslucentBackground);
        MarkInnerPart(label);
        label->show();
        m_labels.push_back(label);
        auto* line = new QFrame(this);
        line->setFrameShape(QFrame::VLine);
        MarkInnerPart(line);
        line->setFixedWidth(m_separator ? kSeparatorWidth : 0);
        line->setVisible(m_separator);
        m_separators.push_back(line);
    }
    AlignToGrid();
}

void Tx11dbGridFooter::ComputeTotals()
{
    if (!m_grid)
        return;
    dataset::ClientDataSet* ds = m_grid->dataSet();
    if (!ds || ds->state() != dataset::DataSetState::Browse)
        return;
    // The labels may be older than the current columns, so the smaller count bounds the loop: with
    // 4 labels and 5 columns, columns 0 to 3 are summed.
    const int count = std::min(labelCount(), m_grid->Columns().Count());
    for (int i = 0; i < count; ++i) {
        if (!m_grid->_TotalValue(i))
            continue;
        const QString name = m_grid->Columns().Items(i).FieldName();
        const int field = ds->fieldIndex(name);
        if (field < 0)
            throw dataset::DataSetError(QStringLiteral("Field '%1' not found").arg(name));
        // Nulls add nothing, so 10, null and 2.5 give 12.5, and a dataset without records gives 0.
        // A value that is no number throws, and the totals of earlier columns have then already
        // been written.
        double sum = 0;
        // Read row by row without moving the current record.
        for (int row = 0; row < ds->recordCount(); ++row) {
            const QVariant v = ds->valueAt(row, field);
            if (v.isNull())
                continue;
            bool ok = false;
            const double d = v.toDouble(&ok);
            if (!ok)
                throw dataset::DataSetError(QStringLiteral("'%1' is not a valid floating point value").arg(v.toString()));
            sum += d;
        }
        // The field's own display format decides; the column's total
        // format serves a field that has none.
        const QString& fieldFormat = ds->fields().at(field).displayFormat;
        m_labels[size_t(i)]->setText(FormatTotal(sum, fieldFormat.isEmpty() ? m_grid->TotalFormat(i) : fieldFormat));
    }
    AlignToGrid();
}

void Tx11dbGridFooter::AlignToGrid()
{
    if (!m_grid)
        return;
    const QHeaderView* header = m_grid->horizontalHeader();
    const bool rtl = m_grid->BiDiMode() == bdRightToLeft;
    const QWidget* viewport = m_grid->viewport();
    for (int i = 0; i < labelCount(); ++i) {
        QLabel* label = m_labels[size_t(i)];
        if (i >= header->count() || header->isSectionHidden(i)) {
            label->hide();
            m_separators[size_t(i)]->hide();
            continue;
        }
        const Tx60Column& column = m_grid->Columns().Items(i);
        // The section position is relative to the grid's viewport, so it goes through global
        // coordinates into the footer's own. It already includes the scroll offset and can be
        // negative for a column scrolled out on the left.
        const int left = mapFromGlobal(viewport->mapToGlobal(QPoint(header->sectionViewportPosition(i), 0))).x();
        const int width = header->sectionSize(i);
        // A section at 100 that is 80 wide gets a label at 101 that is 76 wide; the lower bound of
        // 0 covers sections narrower than 4.
        label->setGeometry(left + 1, 0, std::max(0, width - 4), contentsRect().height());
        label->setFont(rtl ? column.BiDiField().Font_a() : column.BiDiField().Font_e());
        Qt::Alignment align = rtl ? column.BiDiField().Align_a() : column.BiDiField().Align_e();
        label->setAlignment(QStyle::visualAlignment(rtl ? Qt::RightToLeft : Qt::LeftToRight, align) | Qt::AlignVCenter);
        label->show();
        QFrame* line = m_separators[size_t(i)];
        // The line stands where reading of the column starts: for the section at 100 that is 80
        // wide, at 97 from left to right and at 177 from right to left.
        line->setGeometry(left - 3 + (rtl ? width : 0), 0, line->width(), contentsRect().height());
        line->setVisible(m_separator);
    }
    if (!m_grid->linkActive())
        for (QLabel* l : m_labels)
            l->clear();
    update();
}

} // namespace prismara
