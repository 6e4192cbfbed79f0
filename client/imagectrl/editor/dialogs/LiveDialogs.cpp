/*
 * Runs the tool dialogs that preview while their bars move. A bar's Changed signal calls
 * ScheduleUpdate, the timer then calls Flush, and Flush asks the derived form's Compute for a new
 * picture, stores it and hands it to the sink. Compute always starts from start_, so changes do
 * not pile up from one move to the next. SetPicture has to come first, since it fills start_ and
 * puts the controls back to neutral.
 */
#include "client/imagectrl/editor/dialogs/LiveDialogs.h"

#include "client/imagectrl/editor/dialogs/DialogMath.h"
#include "client/imagectrl/editor/ops/BasicOps.h"

#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace prismara::editor {

LivePreviewDialog::LivePreviewDialog(QWidget* parent) : QDialog(parent), timer_(new QTimer(this))
{
    // A single shot with no delay fires once the event loop has dealt with what is queued.
    // Starting it again while it waits does not add a second firing, so ten bar moves in one pass
    // cost one Compute.
    timer_->setSingleShot(true);
    timer_->setInterval(0);
    connect(timer_, &QTimer::timeout, this, &LivePreviewDialog::Flush);
}

void LivePreviewDialog::SetPicture(const QImage& picture)
{
    start_ = picture.copy();
    // With no change made, OK must still find a valid picture in Result(), so it begins as the
    // picture handed in.
    result_ = picture.copy();
    ResetControls(); // quietly: the picture shows as handed until a change
    // Drops an update left waiting from the previous picture, which would otherwise reach the sink
    // although nobody has touched a control.
    timer_->stop();
}

void LivePreviewDialog::ScheduleUpdate() { timer_->start(); }

void LivePreviewDialog::Flush()
{
    // Flush can also be called directly while the timer waits; stopping it avoids computing the
    // same values twice.
    timer_->stop();
    result_ = Compute(start_);
    if (sink_)
        sink_(result_);
}

void LivePreviewDialog::done(int result)
{
    // OK can arrive before the timer fires, and without this Result() would miss the last move. On
    // any other outcome the waiting change is dropped.
    if (result == Accepted && timer_->isActive())
        Flush();
    QDialog::done(result);
}

TContrastCTRLForm::TContrastCTRLForm(QWidget* parent) : LivePreviewDialog(parent)
{
    setObjectName(QStringLiteral("ContrastCTRLForm"));
    setWindowTitle(Bi("Contrast", "التباين"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    bars_[0] = new BarWithBox(Bi("&Contrast:", "ال&تباين:"), -100, 100, 0, this);
    bars_[1] = new BarWithBox(Bi("&Brightness:", "ال&سطوع:"), -100, 100, 0, this);
    // The bar counts hundredths, so 0..500 stands for 0.00..5.00 and the start value 100 reads as
    // 1.00.
    bars_[2] = new BarWithBox(Bi("&Gamma:", "&جاما:"), 0, 500, 100, this);
    bars_[2]->Bar()->setTickInterval(25);
    bars_[2]->Bar()->setTickPosition(QSlider::TicksBelow);
    bars_[2]->SetBoxText([](int v) { return QLocale::c().toString(v / 100.0, 'f', 2); });
    bars_[2]->SetBoxReader([](const QString& text) {
        // Turns typed text back into hundredths: "2.2" becomes 220, "7" becomes 700 and is cut to
        // 500, and text that yields no number counts as 0.
        return std::clamp(RoundToInt(BoxDecimal(text).value_or(0) * 100), 0, 500);
    });
    auto* layout = new QVBoxLayout(this);
    for (BarWithBox* bar : bars_) {
        layout->addWidget(bar);
        connect(bar, &BarWithBox::Changed, this, &TContrastCTRLForm::ScheduleUpdate);
    }
    layout->addWidget(OkCancelRow(this));
    setFixedSize(sizeHint().expandedTo(QSize(380, 0)));
}

void TContrastCTRLForm::ResetControls()
{
    for (BarWithBox* bar : bars_) {
        // Silences only the bar's own signals, so Changed does not reach ScheduleUpdate; the
        // slider and box inside it can still signal each other.
        const QSignalBlocker block(bar);
        bar->SetValue(bar == bars_[2] ? 100 : 0);
    }
}

QImage TContrastCTRLForm::Compute(const QImage& start)
{
    return ContrastPreview(start, bars_[0]->Value(), bars_[1]->Value(), bars_[2]->Value());
}

TBinaryCTRLForm::TBinaryCTRLForm(QWidget* parent) : LivePreviewDialog(parent)
{
    setObjectName(QStringLiteral("BinaryCTRLForm"));
    setWindowTitle(Bi("Binary", "أبيض وأسود"));
    bar_ = new BarWithBox(Bi("Threshold:", "العتبة:"), 0, 255, 128, this);
    bar_->Bar()->setTickInterval(10);
    bar_->Bar()->setTickPosition(QSlider::TicksBelow);
    // Typing moves the bar at once.
    connect(bar_->Box(), &QLineEdit::textEdited, this,
            [this](const QString& text) { bar_->Bar()->setValue(BoxWholeNumber(text, 0, 255)); });
    connect(bar_, &BarWithBox::Changed, this, &TBinaryCTRLForm::ScheduleUpdate);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar_);
    layout->addWidget(OkCancelRow(this));
    setFixedSize(sizeHint().expandedTo(QSize(360, 0)));
}

void TBinaryCTRLForm::ResetControls()
{
    const QSignalBlocker block(bar_);
    bar_->SetValue(128);
}

QImage TBinaryCTRLForm::Compute(const QImage& start)
{
    // Threshold writes into the image it is given, and start must stay intact for the next move of
    // the bar.
    QImage result = start.copy();
    Threshold(result, bar_->Value());
    return result;
}

TcoloradjCTRLForm::TcoloradjCTRLForm(QWidget* parent) : LivePreviewDialog(parent), pages_(new QTabWidget(this))
{
    setObjectName(QStringLiteral("coloradjCTRLForm"));
    setWindowTitle(Bi("Adjust Color", "ضبط الألوان"));
    struct BarText {
        const char* en;
        const char* ar;
    };
    // Box numbers: RGB 1..3, HSL lightness 4, saturation 5, hue 6, CMYK 7..10.
    static const BarText texts[10] = {{"Red", "أحمر"},        {"Green", "أخضر"},   {"Blue", "أزرق"},
                                      {"Lightness", "الإضاءة"}, {"Saturation", "التشبع"}, {"Hue", "الصبغة"},
                                      {"Cyan", "سماوي"},      {"Magenta", "أرجواني"}, {"Yellow", "أصفر"},
                                      {"Black", "أسود"}};
    for (int i = 0; i < 10; ++i) {
        // Created without a parent; the layout of its page adopts it further down.
        bars_[std::size_t(i)] = new BarWithBox(Bi(texts[i].en, texts[i].ar), -255, 255, 0);
        bars_[std::size_t(i)]->Bar()->setTickInterval(10);
        const int page = i < 3 ? 0 : i < 6 ? 1 : 2;
        // Typing sets the box's own bar.
        BarWithBox* bar = bars_[std::size_t(i)];
        connect(bar->Box(), &QLineEdit::textEdited, this,
                [bar](const QString& text) { bar->Bar()->setValue(BoxWholeNumber(text, -255, 255)); });
        connect(bar, &BarWithBox::Changed, this, [this, page] {
            // Noted before the update is scheduled, because Compute picks its routine by this
            // page.
            changedPage_ = page;
            ScheduleUpdate();
        });
    }
    // Takes positions in bars_, which are one below the box numbers, in the order they appear on
    // the page: HSL passes 5, 4, 3 and so shows hue first and lightness last.
    auto page = [&](const char* en, const char* ar, std::initializer_list<int> order) {
        auto* w = new QWidget;
        auto* l = new QVBoxLayout(w);
        for (int i : order)
            l->addWidget(bars_[std::size_t(i)]);
        l->addStretch();
        pages_->addTab(w, Bi(en, ar));
    };
    page("RGB", "RGB", {0, 1, 2});
    page("HSL", "HSL", {5, 4, 3});
    page("CMYK", "CMYK", {6, 7, 8, 9});
    auto* reset = new QPushButton(Bi("Reset", "استعادة"), this);
    reset->setObjectName(QStringLiteral("btnReset"));
    connect(reset, &QPushButton::clicked, this, &TcoloradjCTRLForm::Reset);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages_);
    layout->addWidget(reset, 0, Qt::AlignLeading);
    layout->addWidget(OkCancelRow(this));
    setFixedSize(sizeHint().expandedTo(QSize(400, 0)));
}

// Leaves the signals on, unlike ResetControls, so bars that move schedule a new preview. However
// many move, the shared timer leads to one Compute.
void TcoloradjCTRLForm::Reset()
{
    for (BarWithBox* bar : bars_)
        bar->SetValue(0);
}

void TcoloradjCTRLForm::ResetControls()
{
    for (BarWithBox* bar : bars_) {
        const QSignalBlocker block(bar);
        bar->SetValue(0);
    }
    pages_->setCurrentIndex(0);
    changedPage_ = 0;
}

// Applies only the page changed last and ignores the bars of the others. With red at 40, moving
// hue to 10 gives the handed picture with the hue shift and without the red.
QImage TcoloradjCTRLForm::Compute(const QImage& start)
{
    QImage result = start.copy();
    auto v = [this](int i) { return bars_[std::size_t(i)]->Value(); };
    switch (changedPage_) {
    case 0: AdjustRGB(result, v(0), v(1), v(2)); break;
    // Hue, saturation, lightness: the reverse of their order in bars_.
    case 1: AdjustHSL(result, v(5), v(4), v(3)); break;
    default: AdjustCMYK(result, v(6), v(7), v(8), v(9)); break;
    }
    return result;
}

} // namespace prismara::editor
