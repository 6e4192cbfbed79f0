#pragma once
// The report files the client ships: kept as resources, copied into the
// Reports folder when missing so that an operator's edited copy stays.
#include <QString>
#include <QStringList>

namespace prismara {

// Names of the shipped report files.
QStringList ShippedReportFiles();
// Copies every shipped report missing from the Reports folder there (the
// folder is made when needed). Returns the names it wrote; a file that
// could not be written is logged and left out.
QStringList InstallReportFiles();
// The name a window loads: as given right to left, with the prefix "e" otherwise.
QString LocalizedReportName(const QString& arabicName, bool rightToLeft);

} // namespace prismara
