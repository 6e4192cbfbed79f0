#pragma once

#include <QString>
#include <QStringList>

namespace prismara::report {

// Barcode types of the card designs, by name and number. Numbers 5 and 21
// have no name. The zint symbology of each name is listed in docs/platform.md.
QString BarcodeTypeName(int number);          // "" for 5, 21 and unknown numbers
int BarcodeTypeFromName(const QString& name); // case-insensitive; unknown gives 0
// The 23 names in the order a designer offers them.
QStringList barcodeTypeNames();

// The zint symbology drawn for a type name; unknown names draw as
// interleaved 2 of 5, the designs' default type.
int zintSymbologyFor(const QString& name);

} // namespace prismara::report
