/*
 * Shows a long operation's progress as a bar and a text ending in the percentage. The constructor
 * and Step set the bar first and then rebuild the captions from it, so percentage and bar cannot
 * disagree.
 */
#include "server/creation/ProgressBarForm.h"

#include "framework/core/Language.h"
#include "framework/core/Rounding.h"
#include "framework/ui/Headless.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace prismara {

int ProgressPercent(int position, int minimum, int maximum)
{
    if (maximum <= minimum)
        return 0;
    // A half goes to the even neighbour: 1 of 8 gives 12.5 and shows 12, 3 of 8 gives 37.5 and
    // shows 38.
    return int(RoundHalfEven(double(position - minimum) * 100.0 / double(maximum - minimum)));
}

TProgressBarForm::TProgressBarForm(int minimum, const QString& englishText, const QString& arabicText, int steps,
                                   QWidget* parent)
    : QDialog(parent), englishText_(englishText), arabicText_(arabicText)
{
    setWindowTitle(QStringLiteral("Please wait ............."));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setLayoutDirection(QApplication::layoutDirection());
    auto* layout = new QVBoxLayout(this);
    text_ = new QLabel(this);
    bar_ = new QProgressBar(this);
    // A step count below the minimum gives an empty range, for which ProgressPercent returns 0.
    bar_->setRange(minimum, std::max(minimum, steps));
    bar_->setValue(minimum);
    layout->addWidget(text_);
    layout->addWidget(bar_);
    resize(420, sizeHint().height());
    UpdateCaptions();
    if (!IsHeadless()) {
        show();
        // The caller's work blocks the event loop, so the window is painted only when events are
        // handled here and in Step.
        QApplication::processEvents();
    }
}

void TProgressBarForm::Step(int delta)
{
    // Capped at the maximum because QProgressBar ignores a value outside its range.
    bar_->setValue(std::min(bar_->maximum(), bar_->value() + delta));
    UpdateCaptions();
    if (isVisible())
        QApplication::processEvents();
}

QString TProgressBarForm::Caption() const
{
    return IsArabicUi() ? captionA_ : captionE_;
}

void TProgressBarForm::UpdateCaptions()
{
    percent_ = ProgressPercent(bar_->value(), bar_->minimum(), bar_->maximum());
    const QString suffix = QStringLiteral("[%1%]").arg(percent_);
    captionA_ = arabicText_ + suffix;
    captionE_ = englishText_ + suffix;
    text_->setText(Caption());
}

} // namespace prismara
