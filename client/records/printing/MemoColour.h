#pragma once
// Memos bound to a colour field print on the colour their text names: the
// stored value is the name without the "cl" prefix the old colour table
// used ("Red" gives clRed).
#include "platform/report/ReportLayout.h"

#include <QColor>
#include <QStringList>

#include <optional>

namespace prismara {

// The colour of a name from the colour list ("Red", "MoneyGreen", "None"),
// matched without regard to case; an invalid QColor for "None" (no fill);
// nothing for a name the table does not hold.
std::optional<QColor> NamedMemoColour(const QString& name);

// A memo whose data field is one of colorFields (exact name) takes the
// colour its record's text names; an unknown name leaves the view as it is.
void ApplyMemoColour(report::TfrxView& view, const report::PrintContext& context, const QStringList& colorFields);

} // namespace prismara
