#pragma once
// Running the card print report against the server: the report file built
// from the query's columns (kept while the query stays the same), the
// records opened on the server, the record count variable and the prepared
// pages.
#include "client/carddesign/cardreport/CardReportQuery.h"
#include "platform/report/ReportLayout.h"

#include <QString>
#include <memory>

namespace prismara {

inline const QString kCardReportRowsProvider = QStringLiteral("Rep_User_Tabletable");
inline const QString kCardReportColumnsProvider = QStringLiteral("Rep_User_Tabledb");

// The report file of one window: "<table>_Vantelo.fr3" in the Reports folder.
class CardReportFile {
public:
    explicit CardReportFile(QString path) : path_(std::move(path)) {}
    static QString PathFor(const QString& tableName);
    // Rebuilds the file unless it exists and was built for this query.
    // False with a reason when the columns cannot be read or the file written.
    bool BuildCardReportFile(const QString& tableName, const QString& query, const QString& logoFile,
                             QString* error);
    const QString& path() const { return path_; }

private:
    QString path_;
    QString lastQuery_;
};

struct CardReportResult {
    std::shared_ptr<report::PreparedReport> Prepared;
    int RecordCount = 0;
};

// Loads the report file, opens the query's records and prepares the report
// with "RecordCount" as a plain text. Null Prepared when the file cannot be
// loaded or the records cannot be opened (the reason in *error).
CardReportResult RunCardReport(const QString& reportFile, const QString& query, const QString& recordFoundText,
                               QString* error);

} // namespace prismara
