/*
 * Lets the user rotate, skew, select and resize a picture, with each dialog working from what
 * SetPicture or Prepare hands it. Rotation and flips show at once in a preview that is also the
 * result, while skewing keeps four dragged corners and draws the full picture only when Result is
 * called. The selection dialog reports each change through a callback, and the resize dialog
 * leaves its arithmetic to ResizeValues and scales once, on OK.
 */
#include "client/imagectrl/editor/dialogs/GeometryDialogs.h"

#include "client/imagectrl/editor/ops/BasicOps.h"
#include "client/imagectrl/editor/ops/Scale.h"
#include "framework/ui/Messages.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QTransform>
#include <QVBoxLayout>

namespace prismara::editor {

TRotateCTRLForm::TRotateCTRLForm(QWidget* parent)
    : QDialog(parent), angle_(new QSpinBox(this)), antialiasing_(new QCheckBox(Bi("Antialiasing", "تنعيم الحواف"), this)),
      view_(new PicturePreview(QSize(220, 180), this))
{
    setObjectName(QStringLiteral("RotateCTRLForm"));
    setWindowTitle(Bi("Rotate preview", "معاينة التدوير"));
    angle_->setObjectName(QStringLiteral("Edit1"));
    angle_->setRange(-359, 359);
    auto* fixed = new QGroupBox(Bi("Fixed values", "قيم ثابتة"), this);
    auto* fixedGrid = new QGridLayout(fixed);
    auto* group = new QButtonGroup(this);
    const int values[4] = {0, 90, 180, 270};
    for (int i = 0; i < 4; ++i) {
        // A left-to-right embedding keeps "90 °" in this order in Arabic too.
        auto* button = new QRadioButton(QStringLiteral("\u202A%1 °\u202C").arg(values[i]), fixed);
        // The button's id is its angle, so idClicked hands SetFixedAngle the degrees directly.
        group->addButton(button, values[i]);
        fixedGrid->addWidget(button, i % 2, i / 2);
    }
    connect(group, &QButtonGroup::idClicked, this, &TRotateCTRLForm::SetFixedAngle);
    auto* flipH = new QPushButton(Bi("Flip Horizontally", "قلب أفقي"), this);
    auto* flipV = new QPushButton(Bi("Flip Vertically", "قلب عمودي"), this);
    connect(flipH, &QPushButton::clicked, this, [this] { FlipPreview(true); });
    connect(flipV, &QPushButton::clicked, this, [this] { FlipPreview(false); });
    connect(angle_, &QSpinBox::valueChanged, this, &TRotateCTRLForm::Recompute);
    connect(antialiasing_, &QCheckBox::clicked, this, &TRotateCTRLForm::Recompute);

    auto* left = new QVBoxLayout;
    auto* angleRow = new QFormLayout;
    angleRow->addRow(Bi("Angle:", "الزاوية:"), angle_);
    left->addLayout(angleRow);
    left->addWidget(antialiasing_);
    left->addWidget(fixed);
    left->addWidget(flipH);
    left->addWidget(flipV);
    left->addStretch();
    auto* top = new QHBoxLayout;
    top->addLayout(left);
    top->addWidget(view_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(OkCancelRow(this));
}

void TRotateCTRLForm::SetPicture(const QImage& picture)
{
    handed_ = picture.copy();
    antialiasing_->setChecked(false);
    {
        // Without the blocker, a box left at 90 from the last picture would run Recompute here.
        // The check box needs none, as it is connected through clicked, which setChecked does not
        // emit.
        const QSignalBlocker block(angle_);
        angle_->setValue(0);
    }
    preview_ = handed_;
    view_->Show(preview_);
}

// The spin box signals only a changed value, so Recompute is also called directly. Choosing 0 °
// while the angle is already 0 therefore still brings back the picture without its flips.
void TRotateCTRLForm::SetFixedAngle(int degrees)
{
    angle_->setValue(degrees);
    Recompute();
}

// Works on the preview as it stands, so flips add up on top of the rotation. The next Recompute
// starts from handed_ and drops them.
void TRotateCTRLForm::FlipPreview(bool horizontally)
{
    if (horizontally)
        FlipHorizontal(preview_);
    else
        FlipVertical(preview_);
    view_->Show(preview_);
}

// Turns the picture as handed in by the full angle. Going from 10 to 20 degrees is one turn by 20,
// not a second turn by 10, so repeated changes do not wear the picture down.
void TRotateCTRLForm::Recompute()
{
    preview_ = handed_.copy();
    RotateBitmap(preview_, std::clamp(angle_->value(), -360, 360));
    view_->Show(preview_);
}

SkewView::SkewView(QWidget* parent) : QWidget(parent)
{
    setFixedSize(465, 416);
    setObjectName(QStringLiteral("Dst"));
    // Moves the outline's dashes. The pattern of 2 on and 2 off repeats after 4 units, so at half
    // a unit every 60 ms it comes round after 8 ticks, about half a second. A hidden view asks for
    // no repaint.
    auto* march = new QTimer(this);
    connect(march, &QTimer::timeout, this, [this] {
        if (!isVisible())
            return;
        dashOffset_ -= 0.5;
        update();
    });
    march->start(60);
}

// Puts the corners back on the picture and picks the scale of the view. Corners are kept in
// picture pixels, not view pixels. A 1000 x 500 picture in the 465 x 416 view gets the smallest of
// 1, 325.5 / 1000 and 291.2 / 500, which is 0.3255; the 1.0 keeps small pictures from being
// enlarged.
void SkewView::SetSource(const QImage& source)
{
    source_ = source;
    // The last pixel of a side is at its length minus 1. A side of one pixel would give 0 and
    // collapse the quadrilateral, so it counts as 1.
    const double W = std::max(source.width() - 1, 1), H = std::max(source.height() - 1, 1);
    corners_ = {QPointF(0, 0), QPointF(W, 0), QPointF(W, H), QPointF(0, H)};
    // Room around the picture for dragging the corners outwards.
    scale_ = std::min({1.0, (width() * 0.7) / (W + 1), (height() * 0.7) / (H + 1)});
    update();
}

// Chooses what the following moves drag: a corner's index when the press is on its handle, else -1
// for the whole quadrilateral. When handles overlap, the lowest index wins.
void SkewView::Press(QPointF at)
{
    last_ = at;
    picked_ = -1;
    for (int i = 0; i < 4; ++i) {
        // The picture starts 15% in from the left and top, which with the 70% used for the scale
        // leaves the same margin on the far side. paintEvent places the corners by the same
        // formula; if the two differ, the handles cannot be hit where they are drawn.
        const QPointF c = corners_[std::size_t(i)] * scale_ + QPointF(width() * 0.15, height() * 0.15);
        // Less than 3 pixels away on both axes, which matches the 6 x 6 handle drawn around the
        // corner.
        if (std::abs(c.x() - at.x()) < 3 && std::abs(c.y() - at.y()) < 3) {
            picked_ = i;
            break;
        }
    }
}

void SkewView::Move(QPointF at)
{
    if (picked_ == -2)
        return;
    // Turns view pixels into picture pixels: at a scale of 0.5, a drag of 10 moves the corner by
    // 20. Each step is measured from the last position, so last_ must be updated on every move.
    const QPointF delta = (at - last_) / scale_;
    last_ = at;
    for (int i = 0; i < 4; ++i)
        if (picked_ == -1 || picked_ == i)
            corners_[std::size_t(i)] += delta;
    update();
}

void SkewView::mousePressEvent(QMouseEvent* event) { Press(event->position()); }
void SkewView::mouseMoveEvent(QMouseEvent* event) { Move(event->position()); }

void SkewView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Squares of 16 pixels in white and grey, to show through where the picture is transparent. x
    // >> 4 is the square's column, and the colour changes whenever column or row goes up by one.
    for (int y = 0; y < height(); y += 16)
        for (int x = 0; x < width(); x += 16)
            painter.fillRect(x, y, 16, 16, ((x >> 4) & 1) != ((y >> 4) & 1) ? QColor(Qt::white) : QColor(0x7F, 0x7F, 0x7F));
    if (source_.isNull())
        return;
    const QPointF origin(width() * 0.15, height() * 0.15);
    std::array<QPointF, 4> shown;
    for (int i = 0; i < 4; ++i)
        shown[std::size_t(i)] = corners_[std::size_t(i)] * scale_ + origin;
    const double W = std::max(source_.width() - 1, 1), H = std::max(source_.height() - 1, 1);
    QTransform map;
    // Corners that allow no projective map make this false. The picture is then left out, but the
    // outline and handles are still drawn, so the user can drag the corners back into a usable
    // shape.
    if (QTransform::quadToQuad(QPolygonF({QPointF(0, 0), QPointF(W, 0), QPointF(W, H), QPointF(0, H)}),
                               QPolygonF({shown[0], shown[1], shown[2], shown[3]}), map)) {
        // The map must be undone before the outline, or its points, already in view pixels, would
        // be mapped a second time.
        painter.save();
        painter.setTransform(map);
        painter.drawImage(QPointF(0, 0), source_);
        painter.restore();
    }
    const QPolygonF outline({shown[0], shown[1], shown[2], shown[3]});
    // A solid white line under the black dashes keeps the outline visible on dark and light
    // pictures alike.
    painter.setPen(Qt::white);
    painter.drawPolygon(outline);
    QPen dash(Qt::black);
    dash.setDashPattern({2, 2});
    dash.setDashOffset(dashOffset_);
    painter.setPen(dash);
    painter.drawPolygon(outline);
    for (const QPointF& c : shown) {
        painter.fillRect(QRectF(c.x() - 3, c.y() - 3, 6, 6), Qt::black);
        painter.fillRect(QRectF(c.x() - 2, c.y() - 2, 4, 4), Qt::white);
    }
}

TSkewCTRLForm::TSkewCTRLForm(QWidget* parent) : QDialog(parent), view_(new SkewView(this))
{
    setObjectName(QStringLiteral("SkewCTRLForm"));
    setWindowTitle(Bi("Image Skew", "إمالة الصورة"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(view_);
    layout->addWidget(OkCancelRow(this));
}

void TSkewCTRLForm::SetPicture(const QImage& picture)
{
    source_ = picture;
    view_->SetSource(picture);
}

// Draws the skewed picture anew on each call, at full size and from the corners as they are now.
// The view's scale plays no part, since the corners are in picture pixels.
QImage TSkewCTRLForm::Result() const { return SkewPicture(source_, view_->Corners()); }

TSelectionForm::TSelectionForm(QWidget* parent)
    : QDialog(parent), width_(new QLabel(this)), height_(new QLabel(this))
{
    setObjectName(QStringLiteral("SelectionForm"));
    setWindowTitle(Bi("Selection", "التحديد"));
    auto* dims = new QGroupBox(Bi("Image Dimensions", "أبعاد الصورة"), this);
    auto* dimsForm = new QFormLayout(dims);
    dimsForm->addRow(Bi("Width:", "العرض:"), width_);
    dimsForm->addRow(Bi("Height:", "الارتفاع:"), height_);
    // Makes the spin box and files it in boxes_ under i: 0 and 1 are the origin, 2 and 3 the size.
    // Prepare and Apply rely on this order.
    auto box = [this](int i) {
        auto* spin = new QSpinBox(this);
        spin->setObjectName(QStringLiteral("Edit%1").arg(i + 1));
        spin->setSingleStep(5);
        connect(spin, &QSpinBox::valueChanged, this, &TSelectionForm::Apply);
        boxes_[std::size_t(i)] = spin;
        return spin;
    };
    auto* origin = new QGroupBox(Bi("Origin Coordinates", "نقطة البداية"), this);
    auto* originForm = new QFormLayout(origin);
    originForm->addRow(Bi("Horizontal:", "أفقي:"), box(0));
    originForm->addRow(Bi("Vertical:", "عمودي:"), box(1));
    auto* size = new QGroupBox(Bi("Selection Size", "حجم التحديد"), this);
    auto* sizeForm = new QFormLayout(size);
    sizeForm->addRow(Bi("Horizontal:", "أفقي:"), box(2));
    sizeForm->addRow(Bi("Vertical:", "عمودي:"), box(3));
    auto* ok = new QPushButton(Bi("OK", "موافق"), this);
    connect(ok, &QPushButton::clicked, this, [this] {
        Apply();
        accept();
    });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(dims);
    layout->addWidget(origin);
    layout->addWidget(size);
    layout->addWidget(ok, 0, Qt::AlignTrailing);
}

void TSelectionForm::Prepare(QSize picture, SelectFn select)
{
    // Filling the boxes emits valueChanged, which leads to Apply. With select_ empty these calls
    // do nothing; otherwise the callback from the last use would receive rectangles mixed from old
    // and new values. The new callback is set once all four boxes are right, and is then called
    // once.
    select_ = {};
    width_->setText(QString::number(picture.width()));
    height_->setText(QString::number(picture.height()));
    const QRect start = DefaultSelection(picture);
    const int values[4] = {start.x(), start.y(), start.width(), start.height()};
    const int limits[4] = {picture.width(), picture.height(), picture.width(), picture.height()};
    for (int i = 0; i < 4; ++i) {
        // The range goes first, since a new QSpinBox stops at 99 and would cut a larger starting
        // value.
        boxes_[std::size_t(i)]->setRange(0, limits[i]);
        boxes_[std::size_t(i)]->setValue(values[i]);
    }
    select_ = std::move(select);
    Apply();
}

void TSelectionForm::Apply()
{
    if (select_)
        select_(QRectF(boxes_[0]->value(), boxes_[1]->value(), boxes_[2]->value(), boxes_[3]->value()));
}

TResizeCtrlForm::TResizeCtrlForm(QWidget* parent)
    : QDialog(parent), aspect_(new QCheckBox(QStringLiteral("Maintain aspect ratio of"), this)),
      synchron_(new QCheckBox(QStringLiteral("Synchron"), this)), filter_(new QComboBox(this))
{
    // The resize dialog is English only.
    setObjectName(QStringLiteral("ResizeCtrlForm"));
    setWindowTitle(QStringLiteral("Resize"));
    setLayoutDirection(Qt::LeftToRight);
    // The index is the box's identity in KeyIn and ShowValues: width, height, width percent,
    // height percent, ratio. The three places must keep the same order.
    static const char* const names[5] = {"ActWidEdit", "ActHeiEdit", "ActHPercEdit", "ActVPercEdit", "RatioEdit"};
    for (int i = 0; i < 5; ++i) {
        edits_[std::size_t(i)] = new QLineEdit(this);
        edits_[std::size_t(i)]->setObjectName(QLatin1String(names[i]));
        edits_[std::size_t(i)]->setFixedWidth(70);
        // textEdited reports typing but not setText, so the values ShowValues writes into the
        // other boxes do not come back through KeyIn.
        connect(edits_[std::size_t(i)], &QLineEdit::textEdited, this, [this, i] { KeyIn(i); });
    }
    aspect_->setChecked(true);
    synchron_->setChecked(true);
    // accept casts the chosen index to ResizeFilter, so the order of these names decides which
    // filter runs. Index 6, the starting choice, is MitchellFilter.
    filter_->addItems({"SplineFilter", "BellFilter", "TriangleFilter", "BoxFilter", "HermiteFilter", "Lanczos3Filter",
                       "MitchellFilter"});
    filter_->setCurrentIndex(6);
    // A toggle only stores the flag. The numbers on show stay as they are until the next typed
    // value is worked out with it.
    connect(aspect_, &QCheckBox::toggled, this, [this](bool on) { values_.keepAspect = on; });
    connect(synchron_, &QCheckBox::toggled, this, [this](bool on) { values_.synchron = on; });

    auto* actual = new QGroupBox(QStringLiteral("Actual Size"), this);
    auto* a = new QGridLayout(actual);
    a->addWidget(new QLabel(QStringLiteral("Width")), 0, 0);
    a->addWidget(edits_[0], 0, 1);
    a->addWidget(new QLabel(QStringLiteral("X")), 0, 2);
    a->addWidget(new QLabel(QStringLiteral("Height")), 0, 3);
    a->addWidget(edits_[1], 0, 4);
    a->addWidget(aspect_, 1, 0, 1, 3);
    a->addWidget(edits_[4], 1, 3);
    a->addWidget(new QLabel(QStringLiteral("to 1")), 1, 4);
    auto* percent = new QGroupBox(QStringLiteral("Percentage"), this);
    auto* p = new QHBoxLayout(percent);
    p->addWidget(edits_[2]);
    p->addWidget(new QLabel(QStringLiteral("X")));
    p->addWidget(edits_[3]);
    p->addWidget(synchron_);
    auto* type = new QGroupBox(QStringLiteral("Resize type"), this);
    auto* t = new QHBoxLayout(type);
    t->addWidget(filter_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(actual);
    layout->addWidget(percent);
    layout->addWidget(type);
    layout->addWidget(OkCancelRow(this));
}

// Returns false for a picture that ResizeValues cannot start from, before anything is stored, so
// an earlier picture and its values stay whole.
bool TResizeCtrlForm::SetPicture(const QImage& picture)
{
    const auto values = ResizeValues::ForSource(picture.size());
    if (!values)
        return false;
    source_ = picture;
    result_ = picture;
    values_ = *values;
    // The new values come with both flags at their defaults, while the check boxes may have been
    // changed for the last picture; the boxes win.
    values_.keepAspect = aspect_->isChecked();
    values_.synchron = synchron_->isChecked();
    ShowValues();
    // ShowValues leaves the ratio box out, so it is filled here. It is written in the C locale,
    // the form BoxDecimal reads.
    edits_[4]->setText(QLocale::c().toString(values_.ratio, 'g', 8));
    return true;
}

// Runs on every keystroke: typing 200 into the width box calls SetWidth with 2, 20 and 200, and
// the other boxes follow each time.
void TResizeCtrlForm::KeyIn(int box)
{
    const QString text = edits_[std::size_t(box)]->text();
    // An emptied box usually waits for a new number. Reading it would give 0 and wipe out the
    // other sizes.
    if (text.isEmpty())
        return;
    const int whole = BoxWholeNumber(text, 0, 1000000);
    switch (box) {
    case 0: values_.SetWidth(whole); break;
    case 1: values_.SetHeight(whole); break;
    case 2: values_.SetWidthPercent(whole); break;
    case 3: values_.SetHeightPercent(whole); break;
    default:
        if (const auto ratio = BoxDecimal(text); ratio && values_.SetRatio(*ratio))
            break;
        return; // a ratio that is not a positive number waits for more typing
    }
    ShowValues();
}

void TResizeCtrlForm::ShowValues()
{
    const int shown[4] = {values_.width, values_.height, values_.widthPercent, values_.heightPercent};
    // The box being typed in is skipped, so its text and cursor are not disturbed by the number
    // worked out from it.
    for (int i = 0; i < 4; ++i)
        if (!edits_[std::size_t(i)]->hasFocus())
            edits_[std::size_t(i)]->setText(QString::number(shown[i]));
}

// OkCancelRow calls accept on the dialog, and this override gets the call. A size that cannot be
// made keeps the dialog open with its values for correction.
void TResizeCtrlForm::accept()
{
    const auto target = values_.Target();
    if (!target) {
        ShowError(Bi("The new size must be at least 1 x 1 pixel and within the picture size limit.",
                     "يجب أن يكون الحجم الجديد بكسلا واحدا على الأقل وضمن الحد المسموح لحجم الصورة."));
        return;
    }
    // Scales from source_, not from an earlier result_, so the picture is resampled once. It must
    // be ready before QDialog::accept, which closes the dialog and tells its caller.
    result_ = ScalePicture(source_, target->width(), target->height(), ResizeFilter(filter_->currentIndex()));
    QDialog::accept();
}

} // namespace prismara::editor
