#pragma once

#include "platform/report/ReportModel.h"

#include <QFont>

namespace prismara::report {

// The installed families that stand in for a design's font name. Windows
// fonts (Tahoma, Arial, Times New Roman, Traditional Arabic, ...) map to
// fonts with Arabic glyphs; any other name is tried first as it stands.
QStringList installedFamiliesFor(const QString& designFont);

// A font sized for drawing in report units on a device of the given
// resolution whose painter is scaled by deviceDpi / 96 (see ReportUnits.h).
QFont reportFont(const TfrxFont& font, double deviceDpi = 96.0);

} // namespace prismara::report
