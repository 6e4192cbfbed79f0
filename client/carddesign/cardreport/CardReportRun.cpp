/*
 * Turns one SELECT into the prepared pages of a card list report, in two steps that are meant to
 * get the same query. BuildCardReportFile opens the query to learn its columns and saves a layout
 * made for them; RunCardReport loads a layout, opens the query again for its rows and binds them
 * to it. Each step has its own server provider. A failure comes back as false or as a null
 * Prepared.
 */
#include "client/carddesign/cardreport/CardReportRun.h"

#include "framework/core/AppPaths.h"
#include "client/session/DataModule.h"
#include "client/session/RemoteData.h"
#include "client/session/proxies/MethodAdminClient.h"
#include "client/session/reports/ClientDataSetReportSource.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/report/ReportFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace prismara {
namespace {

// Closing is mere cleanup, so a standard exception from the call is dropped and cannot replace a
// result or reason already set.
void CloseProviderQuietly(const QString& provider)
{
    try {
        MethodAdminClient().CloseProvider(provider);
    } catch (const std::exception&) {
    }
}

} // namespace

QString CardReportFile::PathFor(const QString& tableName)
{
    return ReportsFolder() + tableName + QStringLiteral("_Vantelo.fr3");
}

bool CardReportFile::BuildCardReportFile(const QString& tableName, const QString& query, const QString& logoFile,
                                         QString* error)
{
    // lastQuery_ starts empty, so a file left on disk by an earlier object does not count as built
    // for a new query.
    if (QFile::exists(path_) && query == lastQuery_)
        return true;
    QFile::remove(path_);
    lastQuery_ = query;
    dataset::ClientDataSet probe;
    OpenRemoteDataSet(probe, kCardReportColumnsProvider, query, true);
    QList<CardReportColumn> columns;
    // Memo fields are blob-like too, but they are passed on as ordinary columns.
    if (probe.isActive())
        for (const dataset::FieldDef& field : probe.fields())
            columns << CardReportColumn{field.name, field.isBlobLike() && field.type != dataset::FieldType::Memo};
    CloseProviderQuietly(kCardReportColumnsProvider);
    if (!probe.isActive()) {
        // Forgetting the query makes the next call build again.
        lastQuery_.clear();
        if (error)
            *error = QStringLiteral("The records cannot be read.");
        return false;
    }
    QDir().mkpath(QFileInfo(path_).absolutePath());
    if (!report::saveReportFile(BuildCardListReport(tableName, columns, logoFile), path_, error)) {
        lastQuery_.clear();
        return false;
    }
    return true;
}

CardReportResult RunCardReport(const QString& reportFile, const QString& query, const QString& recordFoundText,
                               QString* error)
{
    CardReportResult result;
    report::TfrxReport report;
    if (!report::loadReportFile(reportFile, report, {}, error))
        return result;
    dataset::ClientDataSet records;
    OpenRemoteDataSet(records, kCardReportRowsProvider, query, true);
    if (!records.isActive()) {
        CloseProviderQuietly(kCardReportRowsProvider);
        if (error)
            *error = QStringLiteral("The records cannot be read.");
        return result;
    }
    result.RecordCount = records.recordCount();
    // Variables and data have to be in place before prepareReport runs.
    report.setVariable(QStringLiteral("RecordCount"), RecordCountText(result.RecordCount, recordFoundText));
    ClientDataSetReportSource source(records);
    report::PrepareOptions options;
    options.bind(kCardReportDataSet, &source);
    result.Prepared = std::make_shared<report::PreparedReport>(report::prepareReport(report, options));
    CloseProviderQuietly(kCardReportRowsProvider);
    return result;
}

} // namespace prismara
