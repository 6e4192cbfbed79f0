/*
 * Lays the pages of a prepared report out in one vertical column on a fixed-size canvas and paints
 * the ones that need it. The canvas keeps no copy of the report or zoom: it reads both back from
 * its owner, and caches just the page tops. A change of report or zoom therefore has to be stored
 * first and followed by a relayout, because painting indexes the cached tops by page number.
 * Scrolling to a page uses the same cache.
 */
#include "platform/report/ReportPreview.h"

#include "platform/report/ReportUnits.h"
#include "platform/report/ViewPainter.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <cmath>

namespace prismara::report {

namespace {
constexpr int kGap = 12;   // screen pixels around and between pages

QSizeF pageUnits(const PreparedPage& page)
{
    return unitsFromMm(QSizeF(page.PaperWidth, page.PaperHeight));
}
} // namespace

class ReportPreview::Canvas : public QWidget {
public:
    // Runs while the owner is still being constructed, before its report and zoom members exist,
    // so it may store the pointer but not call through it.
    explicit Canvas(ReportPreview* owner) : QWidget(owner), m_owner(owner)
    {
        // Qt won't erase the background with this attribute, so paintEvent has to cover the whole
        // exposed area itself, even when there is no report.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    // Top of each page in screen pixels, and the canvas size, for a zoom.
    void relayout()
    {
        m_tops.clear();
        int y = kGap;
        int width = 0;
        if (const PreparedReport* report = m_owner->report()) {
            for (const auto& page : report->Pages) {
                const QSizeF size = pageUnits(page) * m_owner->zoom();
                m_tops.push_back(y);
                // Heights round up so pages can't overlap. Two A4 pages at zoom 1 are 1122.5 units
                // high, taken as 1123: tops 12 and 1147, canvas height 2282.
                y += int(std::ceil(size.height())) + kGap;
                width = std::max(width, int(std::ceil(size.width())));
            }
        }
        setFixedSize(width + 2 * kGap, y);
        // Needed when the new report has the same page sizes: the canvas size then stays put and
        // no resize would trigger a repaint.
        update();
    }

    int pageTop(int index) const { return index >= 0 && index < int(m_tops.size()) ? m_tops[index] : 0; }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        painter.fillRect(event->rect(), QColor(0x80, 0x80, 0x80));
        const PreparedReport* report = m_owner->report();
        if (!report)
            return;
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        const double zoom = m_owner->zoom();
        for (std::size_t i = 0; i < report->Pages.size(); ++i) {
            const PreparedPage& page = report->Pages[i];
            const QSizeF size = pageUnits(page) * zoom;
            const QRectF area(kGap, m_tops[i], size.width(), size.height());
            // Skips pages outside the exposed area, so scrolling through a long report doesn't
            // repaint all of it.
            if (!area.toAlignedRect().intersects(event->rect()))
                continue;
            painter.fillRect(area, Qt::white);
            painter.save();
            painter.translate(area.topLeft());
            // Set before scaling, so the clip is in screen pixels; it cuts off objects that reach
            // past the paper.
            painter.setClipRect(QRectF(QPointF(0, 0), size));
            painter.scale(zoom, zoom);   // units are screen pixels at zoom 1
            paintPage(painter, page);
            // Drops the clip and zoom, which keeps the outline one pixel wide at every zoom.
            painter.restore();
            painter.setPen(Qt::black);
            painter.drawRect(area);
        }
    }

private:
    ReportPreview* m_owner;
    std::vector<int> m_tops;
};

ReportPreview::ReportPreview(QWidget* parent) : QScrollArea(parent), m_canvas(new Canvas(this))
{
    setWidget(m_canvas);
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setBackgroundRole(QPalette::Dark);
}

ReportPreview::~ReportPreview() = default;

void ReportPreview::setReport(std::shared_ptr<const PreparedReport> report)
{
    m_report = std::move(report);
    m_canvas->relayout();
}

int ReportPreview::pageCount() const
{
    return m_report ? int(m_report->Pages.size()) : 0;
}

void ReportPreview::setZoom(double zoom)
{
    zoom = std::clamp(zoom, 0.1, 8.0);
    // Compared after clamping, so zooming in at the upper limit causes neither a relayout nor a
    // signal.
    if (zoom == m_zoom)
        return;
    m_zoom = zoom;
    m_canvas->relayout();
    emit zoomChanged(m_zoom);
}

void ReportPreview::fitWidth()
{
    if (!m_report || m_report->Pages.empty())
        return;
    double widest = 0;
    for (const auto& page : m_report->Pages)
        widest = std::max(widest, pageUnits(page).width());
    // Leaves a gap on both sides. A viewport 1024 wide has 1000 available, which for A4 (793.7
    // units) gives zoom 1.26.
    const int available = viewport()->width() - 2 * kGap;
    if (widest > 0 && available > 0)
        setZoom(available / widest);
}

void ReportPreview::showPage(int index)
{
    // Keeps the gap above the page visible. An index out of range yields -12, which the scroll bar
    // bounds to its minimum, the top.
    verticalScrollBar()->setValue(m_canvas->pageTop(index) - kGap);
}

} // namespace prismara::report
