#pragma once

// On-screen preview of a prepared report: the pages one below the other at
// a zoom, on a grey desk, in a scroll area.

#include "platform/report/ReportLayout.h"

#include <QScrollArea>

#include <memory>

namespace prismara::report {

class ReportPreview : public QScrollArea {
    Q_OBJECT
public:
    explicit ReportPreview(QWidget* parent = nullptr);
    ~ReportPreview() override;

    void setReport(std::shared_ptr<const PreparedReport> report);
    const PreparedReport* report() const { return m_report.get(); }
    int pageCount() const;

    double zoom() const { return m_zoom; }
    void setZoom(double zoom);   // 1.0 = actual size at 96 dpi; clamped to 0.1..8
    void zoomIn() { setZoom(m_zoom * 1.25); }
    void zoomOut() { setZoom(m_zoom / 1.25); }
    void fitWidth();

    // Scrolls so that the 0-based page is at the top.
    void showPage(int index);

signals:
    void zoomChanged(double zoom);

private:
    class Canvas;
    Canvas* m_canvas;
    std::shared_ptr<const PreparedReport> m_report;
    double m_zoom = 1.0;
};

} // namespace prismara::report
