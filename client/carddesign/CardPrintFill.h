#pragma once
// Print-time filling of a stored card design: pictures from the design row
// and the record, QR and barcode texts from the record's columns. The
// designer's preview and card printing both prepare with CardBeforePrintHook.
#include "client/carddesign/CardDesign.h"
#include "platform/report/ReportLayout.h"

#include <QByteArray>

#include <array>
#include <functional>

namespace prismara {

namespace dataset { class ClientDataSet; }

// The asset pictures of a design row, as stored (PNG bytes; empty: none).
struct DesignAssetBytes {
    std::array<QByteArray, kDesignAssetCount> Bytes;
    QByteArray& operator[](DesignAsset asset) { return Bytes[std::size_t(asset)]; }
    const QByteArray& operator[](DesignAsset asset) const { return Bytes[std::size_t(asset)]; }
};
// Reads the five asset columns of the design row's current record.
DesignAssetBytes AssetBytesOfRow(const dataset::ClientDataSet& designRow);

// Gets the bytes of a stored file that a reference column (size 2048 or 254)
// names; empty when there is none.
using StoredFileFetcher =
    std::function<QByteArray(const QString& column, const QString& reference, const report::PrintContext& context)>;
// The server's document store for a card-holder table: DocCopyOutForPreview
// with the record's AutoNo and the logged-in user, then FreeFileList.
StoredFileFetcher ServerStoredFileFetcher(const QString& tableName);

// Text columns of these sizes (or of a size the engine does not report)
// hold the reference of a stored file, not a picture.
inline constexpr int kStoredFileReferenceSizes[] = {2048, 254};

struct CardFillSources {
    DesignAssetBytes Assets;
    StoredFileFetcher FetchStoredFile;   // empty: references print no picture
    report::LogSink Log;                 // empty: the client log
};

// A picture view named by an asset or a column gets its picture.
void LaodRepImages(report::TfrxView& view, const report::PrintContext& context, const CardFillSources& sources);
// A QR or barcode view gets the joined values of the columns its
// Description names; a missing column leaves the code empty and is logged.
void FillReportCodes(report::TfrxView& view, const report::PrintContext& context, const CardFillSources& sources);
// Both, for every view; an error in one view is logged and the view kept.
report::BeforePrintHook CardBeforePrintHook(CardFillSources sources);

// The value of a record column as a code prints it; nothing when the record
// has no such column (the shared join's column reader for report records).
std::optional<QString> RecordCodeValue(const report::PrintContext& context, const QString& column);

} // namespace prismara
