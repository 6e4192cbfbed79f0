/*
 * Answers the card print sequence for an operator at a window. Deliver goes one of three ways: the
 * report window, the printer named in the settings, or a printer picked in a dialog.
 */
#include "client/records/printing/OperatorPrintPort.h"

#include "client/records/printing/AskForPassword.h"
#include "client/session/reports/ReportOutput.h"
#include "client/session/reports/ReportWindow.h"
#include "framework/core/IniSettings.h"
#include "framework/core/Language.h"
#include "platform/report/ReportRender.h"

#include <QCoreApplication>
#include <QPrintDialog>
#include <QPrinter>

namespace prismara {

QString CardPrinterSetting()
{
    return ReadIniSetting(QStringLiteral("GenSetting"), QStringLiteral("CPrinter"), QString()).toString().trimmed();
}

OperatorPrintPort::OperatorPrintPort(QWidget* owner, bool previewOnly, QString title)
    : owner_(owner), previewOnly_(previewOnly), title_(std::move(title))
{
}

std::optional<QString> OperatorPrintPort::AskAdminPassword()
{
    return AskAdminPrintPassword(owner_);
}

bool OperatorPrintPort::Deliver(std::shared_ptr<const report::PreparedReport> cards, QString* error)
{
    if (previewOnly_) {
        // A preview answers true like a finished print, so the sequence treats its cards as
        // delivered.
        ShowReport(cards, title_);
        return true;
    }
    const QString printer = CardPrinterSetting();
    if (!printer.isEmpty())
        return PrintReportTo(owner_, *cards, printer, title_, error);
    // No card printer named: the operator picks one.
    QPrinter chosen(QPrinter::HighResolution);
    chosen.setDocName(title_);
    QPrintDialog dialog(&chosen, owner_);
    // Cancelling counts as a refused job: the text set here reaches the operator as the outcome's
    // error.
    if (dialog.exec() != QDialog::Accepted) {
        *error = LangText(QStringLiteral("لم تتم الطباعة"), QStringLiteral("Printing was cancelled"));
        return false;
    }
    // The job uses the local printer by reference, so it has to be over before this returns.
    return RunReportJob(owner_, LangText(QStringLiteral("جاري الطباعة..."), QStringLiteral("Printing...")),
                        [&] { return report::renderToPrinter(*cards, chosen, error); });
}

void OperatorPrintPort::Progress(int, int)
{
    // The numbers are not needed; handling the waiting events is what keeps the window painting.
    QCoreApplication::processEvents();
}

} // namespace prismara
