/*
 * Runs the scan dialog: it opens a scanner, collects the scanned pages and gives the caller the
 * file of the page on view. Requests go to the worker through openDevice and startScan, and the
 * answers come back as signals handled by deviceOpened, pageArrived and scanEnded. The pages are
 * held by pages_, which showCurrent reads to refresh the preview. The flags deviceReady_ and
 * scanning_, together with the page position, decide in updateButtons what the user may press, so
 * code that changes any of them has to call it afterwards. ExecuteScan is the entry point that
 * shows the dialog and fetches the result.
 */
#include "client/imagectrl/scanner/ScanForm.h"

#include "client/imagectrl/DialogParts.h"
#include "client/imagectrl/PicturePreview.h"
#include "client/imagectrl/PictureTurns.h"
#include "framework/controls/Tx11Buttons.h"
#include "framework/controls/Tx11Label.h"
#include "framework/core/AppPaths.h"
#include "framework/core/IniSettings.h"
#include "framework/core/Language.h"
#include "framework/core/Log.h"
#include "framework/skin/Restyle.h"
#include "framework/ui/GuardedSlot.h"
#include "framework/ui/Messages.h"
#include "framework/ui/Tx11Form.h"
#include "platform/devices/scanner/ScannerWorker.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QSpinBox>
#include <QVBoxLayout>

namespace prismara {

namespace {

// The settings group from which both the stored picture size and the preferred scanner are read.
const QString kSection = QStringLiteral("GenSetting");

// Gives the button the same glyph in both languages; a button whose arrow depends on the reading
// direction sets its captions again afterwards.
Tx11SpeedButton* ToolButton(QWidget* parent, const char* name, const QString& glyph, const QString& hintA,
                            const QString& hintE)
{
    auto* button = new Tx11SpeedButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setCaptions(glyph, glyph);
    button->setHints(hintA, hintE);
    button->setMinimumSize(32, 28);
    return button;
}

Tx11Label* FieldLabel(QWidget* parent, const QString& arabic, const QString& english)
{
    auto* label = new Tx11Label(parent);
    label->setCaptions(arabic, english);
    label->setMinimumWidth(70);
    label->setFixedHeight(24);
    return label;
}

// Stored pictures are stretched to ImageWidth x ImageHeight: both must hold a size.
void EnsurePictureSize()
{
    const int width = ReadIniSetting(kSection, QStringLiteral("ImageWidth"), 0).toInt();
    const int height = ReadIniSetting(kSection, QStringLiteral("ImageHeight"), 0).toInt();
    // The two values are replaced as a pair, so 1024 x 0 becomes 800 x 600 rather than a mix of
    // old and new. A missing entry or one that is not a number reads as 0 and ends here too.
    if (width <= 0 || height <= 0) {
        WriteIniSetting(kSection, QStringLiteral("ImageWidth"), 800);
        WriteIniSetting(kSection, QStringLiteral("ImageHeight"), 600);
    }
}

} // namespace

// The order matters. pages_ must exist before buildWindow, which ends in updateButtons and reads
// it there; the worker's signals are connected after the widgets they update have been made; and
// the device is opened last, when its answer has somewhere to go.
TScanForm::TScanForm(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("ScanForm"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    // Pages go to a folder of this dialog's own: other windows' files in
    // Temp are never touched.
    pages_ = std::make_unique<ScanPages>(TempFolder());
    worker_ = std::make_unique<devices::ScannerWorker>();
    buildWindow();

    connect(worker_.get(), &devices::ScannerWorker::opened, this,
            GuardedSlot(QStringLiteral("ScanForm"), [this](const QList<devices::ScannerDevice>& list,
                                                          const QString& chosen,
                                                          const devices::ScannerOptionSummary& options) {
                deviceOpened(list, chosen, options);
            }));
    connect(worker_.get(), &devices::ScannerWorker::openFailed, this,
            GuardedSlot(QStringLiteral("ScanForm"), [this](const QString& error) {
                // Without an open device Scan stays off, and the reason from the worker is shown
                // after the fixed text.
                deviceReady_ = false;
                setStatus(QStringLiteral("لا يمكن فتح الماسح الضوئي: "), QStringLiteral("The scanner cannot be opened: "), error);
                updateButtons();
            }));
    connect(worker_.get(), &devices::ScannerWorker::pageReceived, this,
            GuardedSlot(QStringLiteral("ScanForm"), [this](const QImage& page) { pageArrived(page); }));
    // Progress goes straight to the bar, whose range is 0..100, so pbProg_ has to exist by now.
    connect(worker_.get(), &devices::ScannerWorker::progress, pbProg_, &QProgressBar::setValue);
    connect(worker_.get(), &devices::ScannerWorker::scanFinished, this,
            GuardedSlot(QStringLiteral("ScanForm"), [this](const devices::ScanOutcome& outcome) { scanEnded(outcome); }));

    fx_ = new Tx11Form(this);
    fx_->SetCaption_a(QStringLiteral("مسح صورة ضوئياً"));
    fx_->SetCaption_e(QStringLiteral("Scan Picture"));
    fx_->SetOptions(FoAutoCenter);
    fx_->SetBeforeOpen([](QWidget* form, bool&) { ApplyFormStyle(form, false); });
    fx_->Loaded();
    fx_->SetLanguage(QApplication::layoutDirection());

    EnsurePictureSize();
    // Asks for the scanner named in the settings, or an empty name and index 0 when none is
    // stored. The call only starts the search; deviceOpened or the openFailed handler carries on
    // from there.
    openDevice(ReadIniSetting(kSection, QStringLiteral("ScannerName"), QString()).toString(),
               ReadIniSetting(kSection, QStringLiteral("ScannerIndex"), 0).toInt());
}

// Defaulted here, where ScannerWorker is a complete type, as deleting it through a unique_ptr
// requires.
TScanForm::~TScanForm() = default;

// Creates the widgets, lays them out and connects them. It is called once, from the constructor,
// and needs pages_ to be set.
void TScanForm::buildWindow()
{
    auto* caption = MakeCaptionBar(this, QStringLiteral("مسح صورة ضوئياً"), QStringLiteral("Scan Picture"));

    // Paging and turning.
    goBack_ = ToolButton(this, "GoBack", QStringLiteral("◀"), QStringLiteral("الصفحة السابقة"), QStringLiteral("Previous page"));
    goForward_ = ToolButton(this, "GoForward", QStringLiteral("▶"), QStringLiteral("الصفحة التالية"), QStringLiteral("Next page"));
    // The first caption is Arabic, the second English. Arabic pages run from right to left, so its
    // back arrow points right; these calls replace the single glyph ToolButton gave for both
    // languages.
    goBack_->setCaptions(QStringLiteral("▶"), QStringLiteral("◀"));
    goForward_->setCaptions(QStringLiteral("◀"), QStringLiteral("▶"));
    // Starts at "1", the same text showCurrent uses while there is no page.
    current_ = new QLabel(QStringLiteral("1"), this);
    current_->setObjectName(QStringLiteral("Current"));
    current_->setMinimumWidth(48);
    current_->setAlignment(Qt::AlignCenter);
    btnFVertical_ = ToolButton(this, "btnFVertical", QStringLiteral("⇅"), QStringLiteral("قلب رأسي"), QStringLiteral("Mirror top-bottom"));
    btnFHorzontal_ = ToolButton(this, "btnFHorzontal", QStringLiteral("⇆"), QStringLiteral("قلب أفقي"), QStringLiteral("Mirror left-right"));
    btnRotateLeft_ = ToolButton(this, "btnRotateLeft", QStringLiteral("⟲"), QStringLiteral("تدوير لليسار"), QStringLiteral("Rotate left"));
    btnRotateRight_ = ToolButton(this, "btnRotateRight", QStringLiteral("⟳"), QStringLiteral("تدوير لليمين"), QStringLiteral("Rotate right"));
    auto* topBar = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{goBack_, current_, goForward_})
        topBar->addWidget(w);
    topBar->addStretch();
    for (QWidget* w : std::initializer_list<QWidget*>{btnFVertical_, btnFHorzontal_, btnRotateLeft_, btnRotateRight_})
        topBar->addWidget(w);

    // The options panel.
    cbDevice_ = new QComboBox(this);
    cbDevice_->setObjectName(QStringLiteral("cbDevice"));
    cbSource_ = new QComboBox(this);
    cbSource_->setObjectName(QStringLiteral("cbSource"));
    cbMode_ = new QComboBox(this);
    cbMode_->setObjectName(QStringLiteral("cbMode"));
    seResolution_ = new QSpinBox(this);
    seResolution_->setObjectName(QStringLiteral("seResolution"));
    seResolution_->setSuffix(QStringLiteral(" dpi"));
    auto* options = new QFormLayout;
    options->addRow(FieldLabel(this, QStringLiteral("الماسح"), QStringLiteral("Scanner")), cbDevice_);
    options->addRow(FieldLabel(this, QStringLiteral("المصدر"), QStringLiteral("Source")), cbSource_);
    options->addRow(FieldLabel(this, QStringLiteral("النمط"), QStringLiteral("Mode")), cbMode_);
    options->addRow(FieldLabel(this, QStringLiteral("الدقة"), QStringLiteral("Resolution")), seResolution_);
    auto* optionsPanel = new QWidget(this);
    optionsPanel->setObjectName(QStringLiteral("OptionsPanel"));
    optionsPanel->setLayout(options);
    optionsPanel->setFixedWidth(320);

    image_ = new PicturePreview(this);
    image_->setObjectName(QStringLiteral("Image"));
    image_->setMinimumSize(330, 330);
    auto* middle = new QHBoxLayout;
    middle->addWidget(optionsPanel, 0, Qt::AlignTop);
    middle->addWidget(image_, 1);

    pbProg_ = new QProgressBar(this);
    pbProg_->setObjectName(QStringLiteral("pbProg"));
    pbProg_->setRange(0, 100);
    pbProg_->setValue(0);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("lblStatus"));
    status_->setWordWrap(true);

    btnScan_ = MakeButton(this, "btnScan", QStringLiteral("مسح"), QStringLiteral("Scan"));
    btnStop_ = MakeButton(this, "btnStop", QStringLiteral("إيقاف"), QStringLiteral("Stop"));
    btnCancel_ = MakeButton(this, "btnCancel", QStringLiteral("إلغاء"), QStringLiteral("Cancel"), Qt::Key_Escape);
    btnOk_ = MakeButton(this, "btnOk", QStringLiteral("موافق"), QStringLiteral("Ok"), Qt::Key_Return);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(btnScan_);
    bottom->addWidget(btnStop_);
    bottom->addStretch();
    bottom->addWidget(btnOk_);
    bottom->addWidget(btnCancel_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(caption);
    layout->addLayout(topBar);
    layout->addLayout(middle, 1);
    layout->addWidget(pbProg_);
    layout->addWidget(status_);
    layout->addLayout(bottom);
    resize(720, 520);

    const QString context = QStringLiteral("ScanForm");
    connect(btnScan_, &QPushButton::clicked, this, GuardedSlot(context, [this] { startScan(); }));
    // Stop only asks the worker to cancel. scanning_ stays set, and the scan controls stay locked,
    // until scanFinished arrives and scanEnded clears it.
    connect(btnStop_, &QPushButton::clicked, this, GuardedSlot(context, [this] { worker_->cancel(); }));
    connect(btnOk_, &QPushButton::clicked, this, GuardedSlot(context, [this] { okClicked(); }));
    // The worker is told to stop before the dialog closes, so that a running scan is not left to
    // go on behind it.
    connect(btnCancel_, &QPushButton::clicked, this, [this] {
        worker_->cancel();
        reject();
    });
    // The preview is redrawn only when the move is reported as made, so a press that changes
    // nothing costs nothing.
    connect(goBack_, &QToolButton::clicked, this, GuardedSlot(context, [this] {
                if (pages_->goBack())
                    showCurrent();
            }));
    connect(goForward_, &QToolButton::clicked, this, GuardedSlot(context, [this] {
                if (pages_->goForward())
                    showCurrent();
            }));
    connect(btnRotateLeft_, &QToolButton::clicked, this, GuardedSlot(context, [this] { turn(TurnLeft); }));
    connect(btnRotateRight_, &QToolButton::clicked, this, GuardedSlot(context, [this] { turn(TurnRight); }));
    connect(btnFHorzontal_, &QToolButton::clicked, this, GuardedSlot(context, [this] { turn(MirrorLeftRight); }));
    connect(btnFVertical_, &QToolButton::clicked, this, GuardedSlot(context, [this] { turn(MirrorTopBottom); }));
    // Refilling the list in deviceOpened also changes the index. Without the fillingCombos_ test
    // each refill would open the device again, which would refill the list again, without end. An
    // index of -1 means nothing is selected.
    connect(cbDevice_, &QComboBox::currentIndexChanged, this, GuardedSlot(context, [this] {
                if (!fillingCombos_ && cbDevice_->currentIndex() >= 0)
                    openDevice(cbDevice_->currentData().toString(), cbDevice_->currentIndex());
            }));
    // Sets the opening state: no device and no page, so Scan, Stop, Ok, paging and turning are all
    // off.
    updateButtons();
}

QString TScanForm::StatusText() const
{
    return status_->text();
}

// The text before the detail follows the current language; the detail, such as a page count or an
// error from the worker, is appended as it is.
void TScanForm::setStatus(const QString& arabic, const QString& english, const QString& detail)
{
    status_->setText(LangText(arabic, english) + detail);
}

// Clears deviceReady_ before the request goes out, so no scan can start on the previous device
// while the new one is being opened. It is set again in deviceOpened alone.
void TScanForm::openDevice(const QString& name, int index)
{
    deviceReady_ = false;
    setStatus(QStringLiteral("جار البحث عن الماسحات الضوئية..."), QStringLiteral("Looking for scanners..."));
    updateButtons();
    worker_->open(name, index);
}

void TScanForm::deviceOpened(const QList<devices::ScannerDevice>& list, const QString& chosen,
                             const devices::ScannerOptionSummary& options)
{
    // Stays set until the last combo box has been filled, to keep the index changes below from
    // being taken for a choice by the user.
    fillingCombos_ = true;
    cbDevice_->clear();
    // The item shows the readable text and carries the device name as its data, which is what
    // openDevice needs when the user picks it.
    for (const devices::ScannerDevice& device : list)
        cbDevice_->addItem(device.displayText(), device.name);
    // findData returns -1 when the chosen device is not in the list, and the box then shows no
    // selection.
    cbDevice_->setCurrentIndex(cbDevice_->findData(chosen));
    // setCurrentText picks the entry with that text; if there is none, the first entry added stays
    // selected.
    const auto fill = [](QComboBox* combo, const QStringList& items, const QString& current) {
        combo->clear();
        combo->addItems(items);
        combo->setCurrentText(current);
        combo->setEnabled(!items.isEmpty());
    };
    fill(cbSource_, options.sources, options.source);
    fill(cbMode_, options.modes, options.mode);
    // A scanner reports either a list of resolutions or a range. From a list such as 75, 300, 600
    // the ends 75 and 600 become the limits; the spin box still accepts the values between them.
    const int low = options.resolutions.isEmpty() ? options.minResolution : *std::min_element(options.resolutions.begin(), options.resolutions.end());
    const int high = options.resolutions.isEmpty() ? options.maxResolution : *std::max_element(options.resolutions.begin(), options.resolutions.end());
    seResolution_->setRange(std::max(1, low), std::max(1, high));
    // Takes the resolution the device reports if it is above 0, otherwise 150 brought within the
    // limits: a scanner that starts at 200 begins at 200.
    seResolution_->setValue(options.resolution > 0 ? options.resolution : std::clamp(150, std::max(1, low), std::max(1, high)));
    seResolution_->setEnabled(high > 0);
    fillingCombos_ = false;
    deviceReady_ = true;
    status_->clear();
    updateButtons();
}

void TScanForm::startScan()
{
    // Repeats the condition under which Scan is enabled, so a call that arrives at another moment
    // cannot start a second scan or one without a device.
    if (!deviceReady_ || scanning_)
        return;
    devices::ScanSettings settings;
    settings.source = cbSource_->currentText();
    settings.mode = cbMode_->currentText();
    settings.resolution = seResolution_->isEnabled() ? seResolution_->value() : 0;
    settings.extraOptions = extraOptions_;
    settings.pageLimit = pageLimit_;
    // Set before the worker is asked to scan. Were it set afterwards, a scan that ended at once
    // would have its cleared flag overwritten and the dialog would stay locked.
    scanning_ = true;
    pbProg_->setValue(0);
    setStatus(QStringLiteral("جار المسح..."), QStringLiteral("Scanning..."));
    updateButtons();
    worker_->scan(settings);
}

// Only the first page is brought into view by itself. Later ones change the count and may enable
// the forward button, while the user keeps the page being looked at.
void TScanForm::pageArrived(const QImage& page)
{
    // Read before addPage, since adding a page may change the current position.
    const bool first = pages_->current() < 0;
    pages_->addPage(page);
    setStatus(QStringLiteral("الصفحات المستلمة: "), QStringLiteral("Pages received: "), QString::number(pages_->count()));
    if (first)
        showCurrent();
    updateButtons();
}

// Pages that arrived before a stop or a failure are kept, so Ok can still return one of them.
void TScanForm::scanEnded(const devices::ScanOutcome& outcome)
{
    scanning_ = false;
    // The bar jumps to full only for a completed scan; otherwise it stays where the scan ended.
    pbProg_->setValue(outcome.result == devices::ScanOutcome::Completed ? 100 : pbProg_->value());
    switch (outcome.result) {
    case devices::ScanOutcome::Completed:
        setStatus(QStringLiteral("الصفحات المستلمة: "), QStringLiteral("Pages received: "), QString::number(pages_->count()));
        break;
    case devices::ScanOutcome::Cancelled:
        setStatus(QStringLiteral("تم إيقاف المسح. الصفحات المستلمة: "), QStringLiteral("Scanning stopped. Pages received: "),
                  QString::number(pages_->count()));
        break;
    // A failure is shown in the status line, written to the log and reported in a message, as the
    // status line alone is easily missed.
    case devices::ScanOutcome::Failed:
        setStatus(QStringLiteral("توقف المسح: "), QStringLiteral("Scanning stopped: "), outcome.error);
        WriteLogLine(QStringLiteral("Scan: ") + outcome.error);
        ShowError(LangText(QStringLiteral("توقف المسح: "), QStringLiteral("Scanning stopped: ")) + outcome.error);
        break;
    }
    updateButtons();
}

void TScanForm::showCurrent()
{
    image_->setPicture(pages_->currentPicture());
    // The position counts from 0 and the label from 1; a position below 0 means there is no page
    // yet.
    current_->setText(pages_->current() < 0 ? QStringLiteral("1") : QString::number(pages_->current() + 1));
    updateButtons();
}

// code is one of TurnLeft, TurnRight, MirrorLeftRight and MirrorTopBottom. The preview is
// refreshed only if the page was really turned.
void TScanForm::turn(int code)
{
    if (pages_->turnCurrent(code))
        showCurrent();
}

void TScanForm::okClicked()
{
    if (scanning_ || pages_->count() == 0)
        return;
    // The result is the page on view, not the whole set. It is stored before accept, because
    // ExecuteScan reads it as soon as exec returns.
    resultFile_ = pages_->currentFile();
    accept();
}

// Works all enabled states out afresh from the flags and the page position, so it can be called at
// any time and in any order.
void TScanForm::updateButtons()
{
    const bool hasPage = pages_->current() >= 0;
    btnScan_->setEnabled(deviceReady_ && !scanning_);
    btnStop_->setEnabled(scanning_);
    btnOk_->setEnabled(!scanning_ && hasPage);
    for (QWidget* w : std::initializer_list<QWidget*>{cbDevice_, cbSource_, cbMode_, seResolution_})
        w->setEnabled(!scanning_ && deviceReady_);
    // Paging stays possible during a scan, unlike turning below. With three pages, position 0
    // allows only forward (1 < 3) and position 2 only back, as 3 < 3 fails.
    goBack_->setEnabled(hasPage && pages_->current() > 0);
    goForward_->setEnabled(hasPage && pages_->current() + 1 < pages_->count());
    for (QWidget* w : std::initializer_list<QWidget*>{btnFVertical_, btnFHorzontal_, btnRotateLeft_, btnRotateRight_})
        w->setEnabled(hasPage && !scanning_);
}

// Returns true only with a file name in FileName. The name is cleared first, so after a cancelled
// dialog the caller finds it empty and not holding an older value.
bool ExecuteScan(QString& FileName)
{
    FileName.clear();
    TScanForm form(QApplication::activeWindow());
    if (form.exec() != QDialog::Accepted)
        return false;
    FileName = form.ResultFile();
    return !FileName.isEmpty();
}

} // namespace prismara
