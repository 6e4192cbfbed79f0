#pragma once
// A card design in its Table_Reports row: saving the surfaces into the
// current row (report bytes, CRC-32, sizes, name, asset pictures) and
// loading them back. The row lives in a client dataset over the table's
// design rows (opened through OpenRemoteDataSet); saving applies it.
#include "client/carddesign/CardDesign.h"
#include "client/carddesign/DesignFormat.h"

#include <QString>

namespace prismara {

namespace dataset { class ClientDataSet; }

// Providers the design code opens.
inline const QString kDesignRowsProvider = QStringLiteral("Card_Design_Form_2Rep");
inline const QString kDesignProbeProvider = QStringLiteral("Card_Design_Form_2General2");

// A new temporary report file name in the client's Temp folder (created
// when missing): 32 hexadecimal digits and ".fr3".
QString NewTempReportFileName();

// "[name]" for a card-holder table name that SQL may be built from; throws
// std::invalid_argument for anything but a plain identifier.
QString BracketedTableName(const QString& tableName);
// The SQL text of a table's design rows.
QString DesignRowsSql(int tableId);

// Writes the design into the current row of designRows and applies the
// row to providerName. A refused apply is shown and the row stays pending.
// showMessage: the success box "Card Design saved successfully.".
bool SaveDesignToReport(dataset::ClientDataSet& designRows, const QString& providerName, const QString& tableName,
                        const CardDesign& design, bool showMessage);

// Rebuilds the design from the current row's report when its views lie in
// master-data bands; false when none was found or the report cannot be
// read (the row is never changed). Missing right or table end the command
// with the designer's texts; complain: "Empty Design" for a row without
// report bytes.
bool LoadDesignFromReport(dataset::ClientDataSet& designRows, const QString& tableName, CardDesign& design,
                          bool complain);
// The reader for reports whose views lie on the pages; it also stores the
// pages' sizes and orientations in the row and applies it.
void LoadDesignFromPageReport(dataset::ClientDataSet& designRows, const QString& providerName,
                              const QString& tableName, CardDesign& design, bool complain);

// Extracts a design asset (or a picture column of record) into a new
// temporary picture file and puts its name in fileName; an empty blob
// leaves fileName as it was. Errors are logged, never raised.
void SaveFieldBlobToFile(const dataset::ClientDataSet& designRows, const dataset::ClientDataSet* record,
                         const QString& name, QString& fileName);
// Converts a picture file to PNG (quality 100) and stores its bytes in the
// current row's blob column (already in edit state). Throws on failure.
void StoreAssetBlob(dataset::ClientDataSet& designRows, const QString& column, const QString& fileName);

} // namespace prismara
