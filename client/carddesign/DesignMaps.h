#pragma once
// The maps between element settings and report view properties.
#include "platform/report/BarcodeTypes.h"
#include "platform/report/ReportModel.h"

#include <optional>

namespace prismara {

// Element alignment (0 none, 2 bottom, 3 left, 4 right, 5 client) and the
// report's view alignment; anything else is none both ways.
report::ViewAlign AlignToReport(int align);
int AlignFromReport(report::ViewAlign align);

// Pen styles 0..4 and frame styles 0..4 are the same lines. Pen style 5 is
// "no border" and writes no frame at all: nothing here turns it into the
// report's double frame (also numbered 5).
std::optional<report::FrameStyle> PenStyleToFrameStyle(int penStyle);
// The report's double frame has no pen style; it reads as a solid border.
int FrameStyleToPenStyle(report::FrameStyle style);

// Barcode type names by number, from the report module.
using report::BarcodeTypeFromName;
using report::BarcodeTypeName;
// The stored name of a design's barcode type: the canonical spelling of a
// known name, the interleaved 2 of 5 for an empty or unknown one.
QString StoredBarcodeTypeName(const QString& name);

} // namespace prismara
