#pragma once
// The card designs of a card-holder table as the data-entry form prints
// them: the design rows opened from the server, and each design kept as a
// report file in the Reports folder, rewritten only when its CRC-32 differs
// from the row's. The file is named by the table and design numbers, never
// by the design's name (a name is no path).
#include "client/records/printing/CardPrintService.h"

#include <QString>
#include <optional>

namespace prismara {

namespace dataset { class ClientDataSet; }

inline const QString kEntryDesignRowsProvider = QStringLiteral("General_Table_FormRep");

// Opens the table's design rows on the form's provider (closed first, so
// the server reads them anew).
void OpenEntryDesignRows(dataset::ClientDataSet& rows, int tableId);

// "<Table_id>_<Rep_ID>.fr3" in the Reports folder.
QString CardReportFilePath(int tableId, int repId);

// Makes sure the design of the current row (useDefault: the row with
// ISDefualtRep = 1, else the first) is present as a file and answers its
// path; empty without rows or report bytes. Moves rows to that design.
QString PrepareCardReportFile(dataset::ClientDataSet& rows, int tableId, bool useDefault);

// The design of the current row, read from its cached file, with the row's
// asset pictures. Nothing when the file is not a readable report.
std::optional<CardPrintDesign> LoadCardPrintDesign(const dataset::ClientDataSet& rows, const QString& reportFile);

} // namespace prismara
