/*
 * Picks a printer from the settings and carries out PDF and print jobs away from the GUI thread.
 * SaveReportPdf and PrintReportTo wrap a render call in a lambda and hand it to RunReportJob,
 * which waits in a local event loop until the worker is done and then returns its result.
 */
#include "client/session/reports/ReportOutput.h"

#include "framework/core/IniSettings.h"
#include "framework/core/Language.h"
#include "platform/report/ReportRender.h"

#include <QEventLoop>
#include <QFutureWatcher>
#include <QProgressDialog>
#include <QtConcurrent/QtConcurrentRun>

namespace prismara {

namespace {
// Jobs shorter than this finish without a box flashing up.
constexpr int kProgressDelayMs = 400;
}

// With printers A and B, stored name C and index 1, the name is not found and B is returned; index
// -1 or 2 gives the empty string.
QString ChoosePrinter(const QStringList& available, const QString& storedName, int storedIndex)
{
    const QString name = storedName.trimmed();
    if (!name.isEmpty() && available.contains(name))
        return name;
    if (storedIndex >= 0 && storedIndex < available.size())
        return available.at(storedIndex);
    return QString();
}

QString SettingsPrinter()
{
    const QString section = QStringLiteral("GenSetting");
    return ChoosePrinter(report::availablePrinterNames(),
                         ReadIniSetting(section, QStringLiteral("DPrinter"), QString()).toString(),
                         ReadIniSetting(section, QStringLiteral("DPrinterIndex"), -1).toInt());
}

bool RunReportJob(QWidget* parent, const QString& label, const std::function<bool()>& job)
{
    QFutureWatcher<bool> watcher;
    QEventLoop loop;
    // Connected before setFuture so that the finished signal of a very short job is not missed.
    QObject::connect(&watcher, &QFutureWatcher<bool>::finished, &loop, &QEventLoop::quit);
    QProgressDialog progress(label, QString(), 0, 0, parent);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(kProgressDelayMs);
    progress.setCancelButton(nullptr);
    progress.setValue(0);
    watcher.setFuture(QtConcurrent::run(job));
    // User input is held back while waiting, so a second click cannot start another job on top of
    // this one.
    if (!watcher.isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    progress.reset();
    return watcher.result();
}

bool SaveReportPdf(QWidget* parent, const report::PreparedReport& rep, const QString& path, QString* error)
{
    // The lambda may hold references to the arguments because RunReportJob returns only after the
    // job has ended.
    return RunReportJob(parent, LangText(QStringLiteral("جاري حفظ الملف..."), QStringLiteral("Saving the file...")),
                        [&] { return report::renderToPdf(rep, path, error); });
}

bool PrintReportTo(QWidget* parent, const report::PreparedReport& rep, const QString& printerName,
                   const QString& documentName, QString* error)
{
    report::PrintOptions options;
    options.PrinterName = printerName;
    if (!documentName.isEmpty())
        options.DocumentName = documentName;
    return RunReportJob(parent, LangText(QStringLiteral("جاري الطباعة..."), QStringLiteral("Printing...")),
                        [&] { return report::printReport(rep, options, error); });
}

} // namespace prismara
