#pragma once

// Drawing of views with QPainter. The painter's coordinates are report
// units (the caller scales by deviceDpi / 96); fonts are sized for the
// painter's device so text keeps its point size at any resolution.

#include "platform/report/ReportModel.h"

#include <QSizeF>

class QPainter;

namespace prismara::report {

struct PreparedPage;

// Size a memo's text needs, gaps included; width < 0 means one line per paragraph.
QSizeF measureMemo(const TfrxMemoView& memo, double width);
// Side of a QR view's code in report units; 0 for an empty or uncodable text.
double qrCodeSide(const TfrxQRcode& qr);

void paintView(QPainter& painter, const TfrxView& view);
// Paints a prepared page; the painter maps report units to the device.
void paintPage(QPainter& painter, const PreparedPage& page);

} // namespace prismara::report
