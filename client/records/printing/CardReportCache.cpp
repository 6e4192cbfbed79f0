/*
 * Keeps card designs on disk as report files and turns them back into designs ready to fill.
 * OpenEntryDesignRows fetches a table's design rows, PrepareCardReportFile settles on one row and
 * leaves the rows standing there, and LoadCardPrintDesign reads the file but takes the asset
 * pictures from the row. The rows must therefore not move between the last two calls.
 */
#include "client/records/printing/CardReportCache.h"

#include "client/carddesign/DesignFormat.h"
#include "client/carddesign/DesignStore.h"
#include "client/session/DataModule.h"
#include "client/session/RemoteData.h"
#include "client/session/ServerProxies.h"
#include "framework/core/AppPaths.h"
#include "framework/core/LetterPairs.h"
#include "framework/core/Log.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/report/ReportFile.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace prismara {

void OpenEntryDesignRows(dataset::ClientDataSet& rows, int tableId)
{
    // Only rows read before have a provider on the server to close.
    if (rows.isActive()) {
        rows.close();
        // A failed close is only logged, so the rows are still opened below.
        try {
            MethodAdminClient().CloseProvider(kEntryDesignRowsProvider);
        } catch (const std::exception& e) {
            WriteLogLine(QStringLiteral("CloseProvider:") + QString::fromUtf8(e.what()));
        }
    }
    OpenRemoteDataSet(rows, kEntryDesignRowsProvider, DesignRowsSql(tableId), true);
}

QString CardReportFilePath(int tableId, int repId)
{
    // Table 7 with design 3 gives "7_3.fr3". The folder is joined as it stands, so it has to end
    // with a separator.
    return ReportsFolder() + QStringLiteral("%1_%2.fr3").arg(tableId).arg(repId);
}

QString PrepareCardReportFile(dataset::ClientDataSet& rows, int tableId, bool useDefault)
{
    if (!rows.isActive() || rows.recordCount() == 0)
        return {};
    // Without useDefault the row the caller has moved to is kept.
    if (useDefault && !rows.locate(QStringLiteral("ISDefualtRep"), {1}))
        rows.first();
    const QByteArray bytes = rows.value(QStringLiteral("Report")).toByteArray();
    if (bytes.isEmpty())
        return {};
    const QString path = CardReportFilePath(tableId, rows.value(QStringLiteral("Rep_ID")).toInt());
    if (QFile::exists(path) && FileCrc32(path) == rows.value(QStringLiteral("Report_CRC")).toInt())
        return path;
    QDir().mkpath(ReportsFolder());
    // QSaveFile replaces the target only on commit, so a failed write leaves an earlier file as it
    // was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        WriteLogLine(QStringLiteral("PrepareCardReportFile:cannot write ") + path);
        return {};
    }
    return path;
}

std::optional<CardPrintDesign> LoadCardPrintDesign(const dataset::ClientDataSet& rows, const QString& reportFile)
{
    auto report = std::make_shared<report::TfrxReport>();
    QString error;
    // An empty path stops here with error still empty, so nothing is logged for it.
    if (reportFile.isEmpty()
        || !report::loadReportFile(reportFile, *report, [](const QString& line) { WriteLogLine(line); }, &error)) {
        if (!error.isEmpty())
            WriteLogLine(QStringLiteral("LoadReportFile:") + error);
        return std::nullopt;
    }
    // Printed and previewed at the card's own size, not the stored page's.
    UseCardPageSize(*report);
    CardPrintDesign design;
    design.Report = std::move(report);
    design.Assets = AssetBytesOfRow(rows);
    return design;
}

} // namespace prismara
