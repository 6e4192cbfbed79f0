/*
 * Builds three editor windows. The properties window is filled by Prepare, which writes its four
 * labels from the picture and the file name and keeps neither. The histogram window holds its own
 * copy of the picture; SetPicture and the stretch box both lead to UpdateDisplay, which counts the
 * levels, derives the stretch from them and paints the chart. The arithmetic window only lays out
 * its lists and its modes.
 */
#include "client/imagectrl/editor/dialogs/InfoDialogs.h"

#include "client/imagectrl/editor/ops/BasicOps.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace prismara::editor {

TPropertiesCTRLForm::TPropertiesCTRLForm(QWidget* parent) : QDialog(parent), view_(new PicturePreview(QSize(160, 120), this))
{
    setObjectName(QStringLiteral("PropertiesCTRLForm"));
    setWindowTitle(Bi("Properties", "الخصائص"));
    // Same order as labels_, on which Prepare and the header's label accessors rely by index.
    static const char* const names[4] = {"txtFilename", "txtSize", "txtColors", "txtmem"};
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(view_, 0, Qt::AlignHCenter);
    for (int i = 0; i < 4; ++i) {
        labels_[std::size_t(i)] = new QLabel(this);
        labels_[std::size_t(i)]->setObjectName(QLatin1String(names[i]));
        labels_[std::size_t(i)]->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(labels_[std::size_t(i)]);
    }
    auto* ok = new QPushButton(Bi("OK", "موافق"), this);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignTrailing);
}

void TPropertiesCTRLForm::Prepare(const QImage& picture, const QString& fileName)
{
    view_->Show(picture);
    labels_[0]->setText(Bi("Filename : ", "اسم الملف : ") + fileName);
    labels_[1]->setText(Bi("Size : ", "الحجم : ") + QStringLiteral("%1 x %2").arg(picture.width()).arg(picture.height()));
    labels_[2]->setText(Bi("Colors : ", "الألوان : ") + QString::number(CountColors(picture)));
    // Counts 32 bits for each pixel, whatever the picture's own format, and 8192 bits to the
    // kilobyte: 640 x 480 gives 1200 kb. Starting from a double keeps the product from overflowing
    // int on large pictures.
    const double kb = double(picture.width()) * picture.height() * 32 / 8192;
    labels_[3]->setText(Bi("Memory : ", "الذاكرة : ") + QString::number(RoundToInt(kb)) + QStringLiteral("kb"));
}

TBlendCtrlForm::TBlendCtrlForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("BlendCtrlForm"));
    setWindowTitle(Bi("Arithmetic", "عمليات حسابية"));
    auto* mode = new QComboBox(this);
    mode->addItems({"Additive", "Subtract", "Multiply", "Divide", "Darkest", "Lightest", "Average", "Difference"});
    auto* form = new QFormLayout;
    form->addRow(Bi("Source Image 1", "الصورة الأولى"), new QListWidget(this));
    form->addRow(Bi("Source Image 2", "الصورة الثانية"), new QListWidget(this));
    form->addRow(Bi("Mode", "العملية"), mode);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(OkCancelRow(this));
}

THistogramCTRLForm::THistogramCTRLForm(QWidget* parent)
    : QDialog(parent), surface_(new QLabel(this)), stretch_(new QCheckBox(Bi("Stretch levels", "تمديد المستويات"), this))
{
    setObjectName(QStringLiteral("HistogramCTRLForm"));
    setWindowTitle(Bi("Histogram", "المدرج التكراري"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    surface_->setObjectName(QStringLiteral("Image1"));
    surface_->setFixedSize(256, 120);
    connect(stretch_, &QCheckBox::toggled, this, &THistogramCTRLForm::UpdateDisplay);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(surface_);
    layout->addWidget(stretch_);
    layout->addWidget(OkCancelRow(this));
}

void THistogramCTRLForm::SetPicture(const QImage& picture)
{
    // UpdateDisplay may rewrite picture_, so the form works on pixels of its own.
    picture_ = picture.copy();
    UpdateDisplay();
}

void THistogramCTRLForm::UpdateDisplay()
{
    THistogram histogram;
    histogram.Fill(picture_, 0);
    // Taken from the counts before any stretch, and stored for Levels() even when the box is
    // clear.
    levels_ = StretchFromHistogram(histogram);
    if (stretch_->isChecked()) {
        CreateHistoStretchBitmap(picture_, levels_);
        // The stretch has just changed the pixels, so they are counted again; otherwise the chart
        // would still show the old distribution.
        histogram.Fill(picture_, 0);
    }
    surface_->setPixmap(QPixmap::fromImage(DrawHistogram(histogram, surface_->size())));
}

} // namespace prismara::editor
