#pragma once
// Draws one card element as it prints. The designer's live preview, the
// element dialog's sample and the printed card (through the stored report)
// all draw an element from the same report view, so what the operator sees
// is what prints.
#include "client/carddesign/CardPrintFill.h"
#include "client/carddesign/DesignFormat.h"

class QPainter;

namespace prismara {

// The painter's coordinates are surface pixels (report units). With a
// record the element shows that record's data, filled exactly as at print
// time; without one it shows its design: captions, "[column]" for a data
// field, its picture file or placeholder, and an empty code.
void PaintCardElement(QPainter& painter, const TObject_Data& element, const CardFillSources& sources,
                      const report::PrintContext* record, const DesignPageChoices& choices = {});

} // namespace prismara
