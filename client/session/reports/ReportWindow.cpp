/*
 * Shows a prepared report in a modal dialog and lets the user page, zoom, print and save it. The
 * constructor builds the widgets and wires the buttons; page moves all go through ShowPage, which
 * keeps page_, the preview and the page label in step, while zooming goes straight to the preview,
 * which reports back through zoomChanged. Printing and saving run through RunReportJob, and a
 * failure is shown from the error text the job filled in.
 */
#include "client/session/reports/ReportWindow.h"

#include "client/session/reports/ReportOutput.h"
#include "framework/controls/Tx11Buttons.h"
#include "framework/core/Language.h"
#include "framework/ui/GuardedSlot.h"
#include "framework/ui/Messages.h"
#include "framework/ui/Tx11Form.h"
#include "platform/report/ReportPreview.h"
#include "platform/report/ReportRender.h"

#include <QApplication>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace prismara {

namespace {
const QString kWhere = QStringLiteral("ReportWindow");

// The hint is picked for the current language once, when the button is made, whereas Button below
// hands both captions to the control.
QToolButton* ToolButton(QWidget* parent, const char* name, const QString& text, const QString& arabicHint,
                        const QString& englishHint)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolTip(LangText(arabicHint, englishHint));
    b->setMinimumWidth(34);
    return b;
}

Tx11BitBtn* Button(QWidget* parent, const char* name, const QString& arabic, const QString& english)
{
    auto* b = new Tx11BitBtn(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setCaptions(arabic, english);
    return b;
}
} // namespace

TReportWindow::TReportWindow(std::shared_ptr<const report::PreparedReport> rep, const QString& title, QWidget* owner)
    : QDialog(owner), report_(std::move(rep)), title_(title)
{
    setObjectName(QStringLiteral("ReportWindow"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);

    preview_ = new report::ReportPreview(this);
    preview_->setObjectName(QStringLiteral("Preview"));
    // rep was moved into report_ by the initializer list and is empty by now, so report_ is the
    // one to pass on.
    preview_->setReport(report_);

    auto* first = ToolButton(this, "btnFirst", QStringLiteral("|<"), QStringLiteral("الصفحة الأولى"), QStringLiteral("First page"));
    auto* prior = ToolButton(this, "btnPrior", QStringLiteral("<"), QStringLiteral("الصفحة السابقة"), QStringLiteral("Previous page"));
    auto* next = ToolButton(this, "btnNext", QStringLiteral(">"), QStringLiteral("الصفحة التالية"), QStringLiteral("Next page"));
    auto* last = ToolButton(this, "btnLast", QStringLiteral(">|"), QStringLiteral("الصفحة الأخيرة"), QStringLiteral("Last page"));
    auto* zoomOut = ToolButton(this, "btnZoomOut", QStringLiteral("-"), QStringLiteral("تصغير"), QStringLiteral("Zoom out"));
    auto* zoomIn = ToolButton(this, "btnZoomIn", QStringLiteral("+"), QStringLiteral("تكبير"), QStringLiteral("Zoom in"));
    auto* fit = ToolButton(this, "btnFitWidth", QStringLiteral("<->"), QStringLiteral("ملء العرض"), QStringLiteral("Page width"));
    pageLabel_ = new QLabel(this);
    pageLabel_->setObjectName(QStringLiteral("PageLabel"));
    zoomLabel_ = new QLabel(this);
    zoomLabel_->setObjectName(QStringLiteral("ZoomLabel"));
    auto* btnPrint = Button(this, "btnPrint", QStringLiteral("طباعة..."), QStringLiteral("Print..."));
    auto* btnDirect = Button(this, "btnPrintDirect", QStringLiteral("طباعة مباشرة"), QStringLiteral("Quick print"));
    auto* btnPdf = Button(this, "btnSavePdf", QStringLiteral("حفظ PDF"), QStringLiteral("Save as PDF"));
    auto* btnClose = Button(this, "btnClose", QStringLiteral("إغلاق"), QStringLiteral("Close"));

    auto* bar = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{first, prior, pageLabel_, next, last, zoomOut, zoomLabel_, zoomIn, fit})
        bar->addWidget(w);
    bar->addStretch();
    for (QWidget* w : std::initializer_list<QWidget*>{btnPrint, btnDirect, btnPdf, btnClose})
        bar->addWidget(w);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(bar);
    layout->addWidget(preview_, 1);

    connect(first, &QToolButton::clicked, this, [this] { ShowPage(0); });
    // Previous and Next may ask for a page outside the report; ShowPage clamps the index, so the
    // buttons need no checks of their own.
    connect(prior, &QToolButton::clicked, this, [this] { ShowPage(page_ - 1); });
    connect(next, &QToolButton::clicked, this, [this] { ShowPage(page_ + 1); });
    connect(last, &QToolButton::clicked, this, [this] { ShowPage(preview_->pageCount() - 1); });
    connect(zoomIn, &QToolButton::clicked, preview_, &report::ReportPreview::zoomIn);
    connect(zoomOut, &QToolButton::clicked, preview_, &report::ReportPreview::zoomOut);
    connect(fit, &QToolButton::clicked, preview_, &report::ReportPreview::fitWidth);
    // The zoom is a factor: 1.25 shows as 125%.
    connect(preview_, &report::ReportPreview::zoomChanged, this,
            [this](double z) { zoomLabel_->setText(QStringLiteral("%1%").arg(qRound(z * 100))); });
    connect(btnPrint, &QPushButton::clicked, this, GuardedSlot(kWhere, [this] { printWithDialog(); }));
    connect(btnDirect, &QPushButton::clicked, this, GuardedSlot(kWhere, [this] { PrintDirect(); }));
    connect(btnPdf, &QPushButton::clicked, this, GuardedSlot(kWhere, [this] { saveWithDialog(); }));
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);

    fx_ = new Tx11Form(this);
    fx_->SetCaption_a(title_);
    fx_->SetCaption_e(title_);
    fx_->SetOptions(FoAutoCenter | FoSavePosition | FoSaveSize);
    resize(900, 680);
    fx_->Loaded();
    fx_->SetLanguage(QApplication::layoutDirection());
    // Until the zoom changes nothing else fills this label, so the starting value is written here.
    // The page text likewise needs a first call.
    zoomLabel_->setText(QStringLiteral("%1%").arg(qRound(preview_->zoom() * 100)));
    updatePageText();
}

void TReportWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The page width is known only once the window has its size.
    if (!fitted_) {
        // Fitting happens on the first show only, so hiding and showing the window again keeps the
        // zoom the user chose. The zero timer puts it off until control is back in the event loop,
        // after the pending layout work.
        fitted_ = true;
        QTimer::singleShot(0, this, [this] { preview_->fitWidth(); });
    }
}

// Takes a zero-based index. In a report of 5 pages, Next on the last one asks for 5 and gets 4;
// Previous on the first asks for -1 and gets 0.
void TReportWindow::ShowPage(int index)
{
    const int count = preview_->pageCount();
    // An empty preview must leave before the clamp, whose upper bound would be -1, below the lower
    // one.
    if (count == 0)
        return;
    page_ = std::clamp(index, 0, count - 1);
    preview_->showPage(page_);
    updatePageText();
}

QString TReportWindow::PageText() const
{
    return pageLabel_->text();
}

void TReportWindow::updatePageText()
{
    // page_ counts from zero and the label from one: page_ 2 of 12 pages reads "3 of 12". Without
    // pages it reads "0 of 0" rather than "1 of 0".
    const int count = preview_->pageCount();
    pageLabel_->setText(LangText(QStringLiteral("%1 من %2"), QStringLiteral("%1 of %2"))
                            .arg(count == 0 ? 0 : page_ + 1)
                            .arg(count));
}

bool TReportWindow::SaveAsPdf(const QString& path)
{
    // The job fills error on the worker thread; it is read here only after the job has ended.
    QString error;
    if (SaveReportPdf(this, *report_, path, &error))
        return true;
    ShowError(error);
    return false;
}

bool TReportWindow::PrintToPrinter(const QString& printerName)
{
    QString error;
    if (PrintReportTo(this, *report_, printerName, title_, &error))
        return true;
    ShowError(error);
    return false;
}

bool TReportWindow::PrintDirect()
{
    // SettingsPrinter may answer with an empty name, which stands for the system's default
    // printer.
    return PrintToPrinter(SettingsPrinter());
}

// Prints through its own QPrinter instead of PrintToPrinter, so that what the user picks in the
// dialog, such as copies or paper, reaches the output.
void TReportWindow::printWithDialog()
{
    QPrinter printer(QPrinter::HighResolution);
    const QString chosen = SettingsPrinter();
    // Without a usable stored printer the QPrinter keeps the system default it was created with.
    if (!chosen.isEmpty())
        printer.setPrinterName(chosen);
    printer.setDocName(title_);
    QPrintDialog dialog(&printer, this);
    // The upper bound is kept at 1 or more so that the page range stays valid for an empty
    // preview.
    dialog.setMinMax(1, std::max(1, preview_->pageCount()));
    if (dialog.exec() != QDialog::Accepted)
        return;
    QString error;
    // printer and error live on this stack frame and are used by the worker, which works because
    // RunReportJob does not return before the job is over.
    const bool ok = RunReportJob(this, LangText(QStringLiteral("جاري الطباعة..."), QStringLiteral("Printing...")),
                                 [&] { return report::renderToPrinter(*report_, printer, &error); });
    if (!ok)
        ShowError(error);
}

void TReportWindow::saveWithDialog()
{
    const QString path = QFileDialog::getSaveFileName(this, LangText(QStringLiteral("حفظ PDF"), QStringLiteral("Save as PDF")),
                                                      title_ + QStringLiteral(".pdf"), QStringLiteral("PDF (*.pdf)"));
    if (path.isEmpty())
        return;
    // The extension is added only when missing, in either case: "log" becomes "log.pdf" while
    // "log.PDF" stays as typed.
    SaveAsPdf(path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive) ? path : path + QStringLiteral(".pdf"));
}

void ShowReport(std::shared_ptr<const report::PreparedReport> rep, const QString& title)
{
    if (!rep || rep->Pages.empty())
        return;
    // The window lives on the stack, so it and its child widgets are gone when exec() returns; the
    // shared pointer keeps the report alive for that long.
    TReportWindow window(std::move(rep), title, QApplication::activeWindow());
    window.exec();
}

} // namespace prismara
