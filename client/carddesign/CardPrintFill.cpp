/*
 * Fills the picture and code views of a card just before they print. CardBeforePrintHook returns a
 * hook that runs LaodRepImages and then FillReportCodes on the view it is given, and each returns
 * early for view types it does not handle. Both find their source through the view's Description,
 * which names an asset or a column, or the columns of a code. AssetBytesOfRow collects the asset
 * pictures from the design row, and ServerStoredFileFetcher supplies files that a column only
 * refers to.
 */
#include "client/carddesign/CardPrintFill.h"

#include "client/carddesign/CodeFieldText.h"
#include "client/session/DataModule.h"
#include "client/session/StoredDocuments.h"
#include "framework/core/Log.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/report/ReportDataset.h"

#include <QFile>
#include <QIODevice>

namespace prismara {

using namespace report;

namespace {

void log(const CardFillSources& sources, const QString& line)
{
    if (sources.Log)
        sources.Log(line);
    else
        WriteLogLine(line);
}

bool isReferenceColumn(int size)
{
    for (int s : kStoredFileReferenceSizes)
        if (size == s)
            return true;
    return false;
}

void setPicture(TfrxPictureView& view, const QByteArray& bytes)
{
    // Clearing on empty or refused bytes keeps a picture set earlier from staying in the view.
    if (bytes.isEmpty() || !view.setPictureBytes(bytes))
        view.clearPicture();
}

} // namespace

DesignAssetBytes AssetBytesOfRow(const dataset::ClientDataSet& designRow)
{
    DesignAssetBytes assets;
    // Without an open row all assets stay empty, and LaodRepImages then clears their views.
    if (!designRow.isActive() || designRow.isEmpty())
        return assets;
    for (int i = 0; i < kDesignAssetCount; ++i) {
        const int index = designRow.fieldIndex(AssetColumn(DesignAsset(i)));
        if (index >= 0)
            assets.Bytes[std::size_t(i)] = designRow.value(index).toByteArray();
    }
    return assets;
}

std::optional<QString> RecordCodeValue(const PrintContext& context, const QString& column)
{
    // No value means the column cannot be read at all; an empty column still returns a text.
    if (!context.DataSet || context.Record < 0 || !context.DataSet->hasField(column))
        return std::nullopt;
    return fieldText(context.value(column));
}

void LaodRepImages(TfrxView& view, const PrintContext& context, const CardFillSources& sources)
{
    auto* picture = viewCast<TfrxPictureView>(&view);
    if (!picture || picture->Description.isEmpty())
        return;
    // Asset names are tested before columns, so a column named "logo" in any case yields the asset
    // picture.
    if (const std::optional<DesignAsset> asset = AssetOfName(picture->Description)) {
        setPicture(*picture, sources.Assets[*asset]);
        return;
    }
    const QString& column = picture->Description;
    const ReportDataset* data = context.DataSet;
    if (!data || !data->hasField(column)) {
        log(sources, QStringLiteral("LaodRepImages:") + QStringLiteral("no column \"%1\"").arg(column));
        return;
    }
    const bool blob = data->isBlobField(column);
    // A text column whose size the engine does not report (SQLite) can only
    // hold a reference: picture bytes never sit in a text column.
    const int size = data->fieldSize(column);
    // A blob holds the picture itself. A text column of known size outside
    // kStoredFileReferenceSizes clears the view; size 0 or a listed size goes on to the fetch.
    if (blob || (size != 0 && !isReferenceColumn(size))) {
        setPicture(*picture, blob ? context.value(column).toByteArray() : QByteArray());
        return;
    }
    const QString reference = context.fieldText(column);
    if (reference.isEmpty() || !sources.FetchStoredFile) {
        picture->clearPicture();
        return;
    }
    setPicture(*picture, sources.FetchStoredFile(column, reference, context));
}

void FillReportCodes(TfrxView& view, const PrintContext& context, const CardFillSources& sources)
{
    QString* text = nullptr;
    if (auto* qr = viewCast<TfrxQRcode>(&view))
        text = &qr->Text;
    else if (auto* barcode = viewCast<TfrxBarCodeView>(&view))
        text = &barcode->Text;
    // A code view without a Description keeps the text it already has.
    if (!text || view.Description.isEmpty())
        return;
    const CodeFieldText code = JoinCodeFieldValues(
        view.Description, view.Hint, [&](const QString& column) { return RecordCodeValue(context, column); });
    *text = code.Text;
    // The text is already assigned here, so a missing column is logged without stopping the print.
    if (!code.ok())
        log(sources, QStringLiteral("FillReportCodes:") + QStringLiteral("no column \"%1\"").arg(code.MissingColumn));
}

BeforePrintHook CardBeforePrintHook(CardFillSources sources)
{
    // The hook owns its sources, so it can outlive the caller's copy.
    return [sources = std::move(sources)](TfrxView& view, const PrintContext& context) {
        // Each step has its own try block, so a failed picture fetch does not keep the codes from
        // being filled.
        try {
            LaodRepImages(view, context, sources);
        } catch (const std::exception& e) {
            log(sources, QStringLiteral("LaodRepImages:") + QString::fromUtf8(e.what()));
        }
        try {
            FillReportCodes(view, context, sources);
        } catch (const std::exception& e) {
            log(sources, QStringLiteral("FillReportCodes:") + QString::fromUtf8(e.what()));
        }
    };
}

StoredFileFetcher ServerStoredFileFetcher(const QString& tableName)
{
    return [tableName](const QString& column, const QString& reference, const PrintContext& context) {
        // AutoNo comes from the record being printed; toInt gives 0 when its text is not a number.
        return FetchStoredDocument(context.fieldText(QStringLiteral("AutoNo")).toInt(), tableName, column, reference);
    };
}

} // namespace prismara
