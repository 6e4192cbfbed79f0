/*
 * Prepares a one-row card report, puts it in a preview and checks page count, zoom and two pixels
 * of the drawn widget.
 */
#include "CardFixture.h"

#include "platform/report/ReportPreview.h"

#include <gtest/gtest.h>

using namespace prismara::report;

TEST(ReportPreview, ShowsPagesAtZoom)
{
    MemoryDataset table({"Name"});
    table.appendRow({"Sara"});
    PrepareOptions options;
    options.bind("dbTable", &table);
    auto prepared = std::make_shared<PreparedReport>(prepareReport(fixtures::makeCardReport(), options));

    ReportPreview preview;
    preview.resize(500, 400);
    preview.setReport(prepared);
    EXPECT_EQ(preview.pageCount(), 2);
    const QSize atOne = preview.widget()->size();
    preview.setZoom(2);
    EXPECT_EQ(preview.zoom(), 2);
    // Only growth past one and a half times is asked, not an exact doubling.
    EXPECT_GT(preview.widget()->height(), atOne.height() * 3 / 2);
    // A zoom of 100 is cut to 8, not refused.
    preview.setZoom(100);
    EXPECT_EQ(preview.zoom(), 8);

    preview.setZoom(1);
    const QImage shot = preview.widget()->grab().toImage();
    // The front page's cream background shows on the grey desk.
    EXPECT_EQ(QColor(shot.pixel(20, 20)), QColor("#fffff0"));
    // Pixel (4, 4) lies outside the page, on the desk around it.
    EXPECT_EQ(QColor(shot.pixel(4, 4)), QColor(0x80, 0x80, 0x80));
}
