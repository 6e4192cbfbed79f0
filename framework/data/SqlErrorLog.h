#pragma once
// The dated SQL error log: one file per day beside the program, named by the
// program, the date as YYYYMMDD and ".log" (PrismaraPrinterServer20240305.log).
// Lines hold an engine message and the statement; never a connection text.
#include <QDate>
#include <QString>

namespace prismara {

QString ErrorLogFileName(const QDate& day);
// Appends one line to today's file; never throws; safe across threads.
void WriteErrorLog(const QString& line);

} // namespace prismara
