#pragma once
// What the report window does with a prepared report, without a window:
// which printer the settings name, and the long jobs run off the GUI thread
// while a progress box keeps the window alive.
#include "platform/report/ReportLayout.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QWidget;

namespace prismara {

// The printer to use: the stored name when the system still has it, else
// the entry at the stored index (CUPS does not keep its order), else empty
// (the system's default printer).
QString ChoosePrinter(const QStringList& available, const QString& storedName, int storedIndex);
// The default printer of the settings (INI GenSetting DPrinter, DPrinterIndex).
QString SettingsPrinter();

// Runs job on a worker thread; a progress box with the label shows while it
// runs (after a short pause) and the GUI keeps painting. Returns the job's answer.
bool RunReportJob(QWidget* parent, const QString& label, const std::function<bool()>& job);

// PDF and printer output through RunReportJob; false with the reason in *error.
bool SaveReportPdf(QWidget* parent, const report::PreparedReport& report, const QString& path, QString* error);
bool PrintReportTo(QWidget* parent, const report::PreparedReport& report, const QString& printerName,
                   const QString& documentName, QString* error);

} // namespace prismara
