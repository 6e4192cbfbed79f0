#pragma once
#include <QFontMetrics>
#include <QString>

namespace prismara {

// How a cell text fits its column.
struct FittedCellText {
    QString text;
    bool cut = false; // shortened or replaced: then drawn left-aligned
};

// Fits a cell text into `available` pixels. The text needs its width plus a
// margin (4 right-aligned, 2 otherwise). Too wide, a number made of digits
// only becomes as many '#' as it has digits (a wrong number must never show);
// any other text loses characters from its end, keeping at least one, and
// ends with "...".
FittedCellText FitCellText(const QString& text, const QFontMetrics& metrics, int available, bool numericField,
                           bool rightAligned);

// A title text wider than `available`: cut from the end, ending with "...".
QString ElideTitleText(const QString& text, const QFontMetrics& metrics, int available);

} // namespace prismara
