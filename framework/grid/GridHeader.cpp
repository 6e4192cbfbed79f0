/*
 * Paints the whole title row itself, in one or more levels, instead of leaving each section to
 * QHeaderView. The paint event first collects the columns in view with their caption parts, then
 * draws the upper levels, where neighbours with equal text share a cell, and finally each column's
 * last part down to the bottom. Both passes fill a Cell and hand it to paintCell, which draws the
 * edges, the text and the sort arrow. Title height, level count and caption parts come from the
 * grid.
 */
#include "framework/grid/GridHeader.h"

#include "framework/grid/DataGridBase.h"
#include "framework/grid/GridCellText.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QStyle>

#include <algorithm>

namespace prismara {

namespace {

constexpr int kArrowWidth = 10;
constexpr int kArrowHeight = 5;
constexpr int kArrowGap = 4;

} // namespace

// Carries all that differs between cells, so that paintCell need not know whether it draws a
// shared cell or a column's own.
struct GridHeader::Cell {
    QRect rect;
    QString text;
    QFont font;
    QColor background;
    QColor textColor;
    Qt::Alignment alignment;
    TColumnSortOrderMod sort = csoNone;
};

GridHeader::GridHeader(DataGridBase& grid) : QHeaderView(Qt::Horizontal, &grid), m_grid(grid)
{
    // A header view created by hand is not clickable by default, and without this it would report
    // no section clicks.
    setSectionsClickable(true);
    setHighlightSections(false);
    setSectionResizeMode(QHeaderView::Interactive);
    setDefaultAlignment(Qt::AlignCenter);
}

QSize GridHeader::sizeHint() const
{
    QSize size = QHeaderView::sizeHint();
    // Only the height is replaced; the width stays as the base class works it out.
    size.setHeight(m_grid.titleHeight());
    return size;
}

void GridHeader::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    const QPalette pal = palette();
    const QColor fixed = m_grid.FixedColor().isValid() ? m_grid.FixedColor() : pal.color(QPalette::Button);
    // Also covers the area past the last column, where no cell is drawn.
    painter.fillRect(viewport()->rect(), fixed);

    const int rowHeight = m_grid.DefaultRowHeight();
    const int levels = m_grid.titleLevels();
    const bool rtl = layoutDirection() == Qt::RightToLeft;

    // Visible columns in visual order with their caption parts.
    struct Col {
        int logical;
        QRect rect; // whole title height
        QStringList parts;
    };
    std::vector<Col> cols;
    // Walks in visual order because merging compares neighbours as they stand on screen, also
    // after columns were moved.
    for (int visual = 0; visual < count(); ++visual) {
        const int logical = logicalIndex(visual);
        // Hidden columns are left out entirely, so the columns on either side of one become
        // neighbours and may share a cell.
        if (logical < 0 || isSectionHidden(logical) || logical >= m_grid.columnCount())
            continue;
        const int x = sectionViewportPosition(logical);
        const QRect rect(x, 0, sectionSize(logical), viewport()->height());
        // Columns scrolled out of view don't take part in a span, so a shared caption is centred
        // over the remaining ones. A partly visible column counts with its full width.
        if (rect.right() < 0 || rect.left() > viewport()->width())
            continue;
        cols.push_back({logical, rect, m_grid.titleParts(m_grid.column(logical))});
    }

    // Levels are one pixel apart, which leaves room for a line. With a row height of 20, level 0
    // is 20 pixels high from 0, and levels 1 to 2 together are 41 pixels high from 21.
    const auto levelRect = [&](const QRect& colRect, int first, int last) {
        return QRect(colRect.left(), first * (rowHeight + 1), colRect.width(), (last - first + 1) * (rowHeight + 1) - 1);
    };

    // Upper levels: spans of equal text merge into one cell.
    for (int level = 0; level < levels - 1; ++level) {
        size_t i = 0;
        while (i < cols.size()) {
            const Col& c = cols[i];
            const int lastPart = int(c.parts.size()) - 1;
            if (level >= lastPart) { // this column's own last part covers the rest
                ++i;
                continue;
            }
            const QString text = c.parts.at(level);
            size_t j = i + 1;
            // Letter case is ignored and the first column's spelling is shown. A column's last
            // part never joins a span. Parts A, Total, Net beside B, Total, Net don't merge at
            // Total, because the levels above differ.
            while (j < cols.size() && level < int(cols[j].parts.size()) - 1
                   && cols[j].parts.at(level).toUpper() == text.toUpper()
                   // a span only continues when the levels above match too
                   && cols[j].parts.mid(0, level).join(QChar()).toUpper()
                          == c.parts.mid(0, level).join(QChar()).toUpper())
                ++j;
            QRect span = levelRect(c.rect, level, level);
            // Uniting rectangles works in both directions; in a right-to-left header the next
            // column lies to the left.
            for (size_t k = i + 1; k < j; ++k)
                span = span.united(levelRect(cols[k].rect, level, level));
            // A shared cell belongs to no single column, so it takes the grid's title font and
            // colours and has no sort arrow.
            Cell cell{span, text, m_grid.TitleFont(), fixed, pal.color(QPalette::ButtonText), Qt::AlignCenter, csoNone};
            paintCell(painter, cell);
            i = j;
        }
    }

    // Each column's last part, from its level down to the bottom.
    for (const Col& c : cols) {
        const GridColumn& column = m_grid.column(c.logical);
        const GridTitle& title = column.title();
        // With three levels, a one-part caption starts at level 0 and fills all three, while a
        // three-part one starts at level 2. The limit keeps a caption with more parts than levels
        // inside the title.
        const int first = std::min(int(c.parts.size()) - 1, levels - 1);
        Cell cell;
        cell.rect = levelRect(c.rect, first, levels - 1);
        // The last level reaches the bottom of a title row made taller
        // than its levels (a grid with a fixed title height).
        cell.rect.setBottom(std::max(cell.rect.bottom(), viewport()->height() - 1));
        cell.text = c.parts.isEmpty() ? QString() : c.parts.last();
        cell.font = title.font();
        cell.background = title.color().isValid() ? title.color() : fixed;
        cell.textColor = title.fontColor().isValid() ? title.fontColor() : pal.color(QPalette::ButtonText);
        cell.alignment = QStyle::visualAlignment(rtl ? Qt::RightToLeft : Qt::LeftToRight, title.alignment());
        cell.sort = column.SortOrder();
        paintCell(painter, cell);
    }
}

// The save and restore pair keeps the clipping, fonts and antialiasing set here from reaching the
// next cell.
void GridHeader::paintCell(QPainter& painter, const Cell& cell) const
{
    painter.save();
    painter.fillRect(cell.rect, cell.background);
    // Raised edge, then the separating lines on the trailing and bottom sides.
    const QPalette pal = palette();
    painter.setPen(pal.color(QPalette::Light));
    painter.drawLine(cell.rect.topLeft(), cell.rect.topRight());
    painter.drawLine(cell.rect.topLeft(), cell.rect.bottomLeft());
    painter.setPen(pal.color(QPalette::Mid));
    painter.drawLine(cell.rect.topRight(), cell.rect.bottomRight());
    painter.drawLine(cell.rect.bottomLeft(), cell.rect.bottomRight());

    painter.setFont(cell.font);
    painter.setPen(cell.textColor);
    const QFontMetrics fm(cell.font);
    const bool arrow = cell.sort != csoNone;
    // An arrow takes 14 pixels, its width and the gap, away from the text before the text is
    // shortened.
    const int reserve = arrow ? kArrowWidth + kArrowGap : 0;
    const QRect inner = cell.rect.adjusted(3, 1, -3, -1);
    const QString text = ElideTitleText(cell.text, fm, inner.width() - reserve);
    if (m_grid.TitleLinesInCell()) {
        // One line per part, from the top of the column's own cell.
        static const QRegularExpression breaks(QStringLiteral("[\n;|]"));
        const QStringList lines = cell.text.split(breaks);
        // Centres the block of lines: three lines of 15 pixels in 60 start 7 pixels down. A block
        // that is too tall starts at the top, and the clipping below cuts the rest.
        int top = inner.top() + std::max(0, (inner.height() - int(lines.size()) * fm.height()) / 2);
        for (const QString& line : lines) {
            const QRect lineRect(inner.left(), top, inner.width(), fm.height());
            painter.setClipRect(inner);
            painter.drawText(lineRect, int(cell.alignment | Qt::AlignVCenter) | Qt::TextSingleLine,
                             ElideTitleText(line, fm, inner.width()));
            top += fm.height();
        }
    } else if (!arrow) {
        painter.drawText(inner, int(cell.alignment | Qt::AlignVCenter) | Qt::TextSingleLine, text);
    } else {
        // Text and arrow together, centred; the arrow after the text.
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const int textWidth = fm.horizontalAdvance(text);
        const int total = textWidth + reserve;
        // Here the title's own alignment is not used. With 100 pixels inside and a text of 46, the
        // pair takes 60 and starts at 20, which puts the arrow at 70. Right to left, the arrow is
        // at 20 and the text at 34.
        const int left = inner.left() + std::max(0, (inner.width() - total) / 2);
        const int textLeft = rtl ? left + reserve : left;
        const int arrowLeft = rtl ? left : left + textWidth + kArrowGap;
        painter.drawText(QRect(textLeft, inner.top(), textWidth, inner.height()),
                         Qt::AlignCenter | Qt::TextSingleLine, text);
        const int midY = inner.center().y();
        QPainterPath path;
        if (cell.sort == csoAsc) { // pointing down
            // The halved height is 2, so the triangle runs from 2 pixels above the middle to 3
            // below, 5 in all.
            path.moveTo(arrowLeft, midY - kArrowHeight / 2);
            path.lineTo(arrowLeft + kArrowWidth, midY - kArrowHeight / 2);
            path.lineTo(arrowLeft + kArrowWidth / 2, midY + kArrowHeight / 2 + 1);
        } else { // pointing up
            path.moveTo(arrowLeft, midY + kArrowHeight / 2 + 1);
            path.lineTo(arrowLeft + kArrowWidth, midY + kArrowHeight / 2 + 1);
            path.lineTo(arrowLeft + kArrowWidth / 2, midY - kArrowHeight / 2);
        }
        path.closeSubpath();
        // Switched on only now, for the slanted sides; the edge lines above are drawn without it
        // and stay sharp.
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(path, cell.textColor);
    }
    painter.restore();
}

} // namespace prismara
