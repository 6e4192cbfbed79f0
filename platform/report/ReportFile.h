#pragma once

// Our report file format: UTF-8 XML written deterministically (fixed element
// and attribute order, default values left out, no dates or generated ids),
// so an unchanged design saves to the same bytes and the same CRC-32.
// Reading skips unknown elements with a log line. Nothing in a file is ever
// run: memo texts only name variables and fields.

#include "platform/report/ReportLog.h"
#include "platform/report/ReportModel.h"

#include <QByteArray>
#include <QString>

namespace prismara::report {

inline constexpr int kReportFileVersion = 1;
// The largest page side a stored design may have (a ten-metre roll).
inline constexpr double kMaxPaperMm = 10000;

QByteArray saveReport(const TfrxReport& report);
// Writes through a temporary file and renames it, so a failed write keeps
// the old file. False with a reason in *error.
bool saveReportFile(const TfrxReport& report, const QString& path, QString* error = nullptr);

// Replaces the report's content. A file that is not a report, or whose page
// size or margins are no paper's (not a number, not above 0, beyond
// kMaxPaperMm), leaves the report empty and returns false with a reason.
bool loadReport(const QByteArray& bytes, TfrxReport& report, const LogSink& log = {},
                QString* error = nullptr);
bool loadReportFile(const QString& path, TfrxReport& report, const LogSink& log = {},
                    QString* error = nullptr);

} // namespace prismara::report
