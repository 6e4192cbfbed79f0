/*
 * Runs two filter dialogs that compute each result from an unchanged copy of the picture, so one
 * trial does not build on the last. The kernel editor reads a 7 x 7 grid and a divisor and
 * convolves when asked; the effects gallery sets up to three bars for the chosen effect and leaves
 * the work to a timer that merges several changes into one run. SetPicture must come first, since
 * it fills the copies both start from.
 */
#include "client/imagectrl/editor/dialogs/FilterDialogs.h"

#include "client/imagectrl/editor/dialogs/DialogMath.h"
#include "framework/ui/Messages.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace prismara::editor {

namespace {
// Shows the wait cursor for the length of a scope. Qt stacks override cursors, so each one set
// needs one restore; the destructor gives it on early returns too.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};
} // namespace

Tconvctrlform::Tconvctrlform(QWidget* parent)
    : QDialog(parent), list_(new QListWidget(this)), grid_(new QTableWidget(7, 7, this)), divisor_(new QLineEdit(QStringLiteral("1"), this)),
      autoPreview_(new QCheckBox(Bi("Preview on choosing", "معاينة عند الاختيار"), this)),
      view_(new PicturePreview(QSize(121, 121), this))
{
    setObjectName(QStringLiteral("convctrlform"));
    setWindowTitle(Bi("Convolution", "مرشح الالتفاف"));
    grid_->setObjectName(QStringLiteral("StringGrid1"));
    grid_->horizontalHeader()->hide();
    // Weights sit at their pixel offsets, left to right in both languages.
    grid_->setLayoutDirection(Qt::LeftToRight);
    grid_->verticalHeader()->hide();
    // The minimum sizes are lowered before the columns and rows are sized, as a style's own
    // minimum could otherwise be larger than the 22 pixels asked for.
    grid_->horizontalHeader()->setMinimumSectionSize(20);
    grid_->verticalHeader()->setMinimumSectionSize(16);
    for (int i = 0; i < 7; ++i) {
        grid_->setColumnWidth(i, 32);
        grid_->setRowHeight(i, 22);
    }
    grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Exactly the seven columns (224 pixels) and seven rows (154 pixels) plus the frame on both
    // sides, so nothing is out of reach with the scroll bars off.
    grid_->setFixedSize(7 * 32 + 2 * grid_->frameWidth(), 7 * 22 + 2 * grid_->frameWidth());
    list_->setObjectName(QStringLiteral("ListBox1"));
    for (const NamedKernel& k : KernelTable())
        list_->addItem(k.name);
    list_->setCurrentRow(0);
    autoPreview_->setChecked(true);
    auto* bias = new QLineEdit(QStringLiteral("0"), this);
    auto* preview = new QPushButton(Bi("Preview", "معاينة"), this);
    auto* rotate = new QPushButton(Bi("Rotate", "تدوير"), this);
    // itemClicked comes from the user's click only, so the setCurrentRow in ChooseKernel does not
    // call it again.
    connect(list_, &QListWidget::itemClicked, this, [this] { ChooseKernel(list_->currentRow()); });
    connect(preview, &QPushButton::clicked, this, [this] { Preview(); });
    connect(rotate, &QPushButton::clicked, this, &Tconvctrlform::Rotate);

    auto* boxes = new QFormLayout;
    boxes->addRow(Bi("Divisor", "المقسوم عليه"), divisor_);
    boxes->addRow(Bi("Bias:", "الإزاحة:"), bias);
    auto* side = new QVBoxLayout;
    side->addLayout(boxes);
    side->addWidget(autoPreview_);
    side->addWidget(preview);
    side->addWidget(rotate);
    side->addWidget(new QLabel(Bi("Preview", "معاينة"), this));
    side->addWidget(view_);
    side->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(list_);
    top->addWidget(grid_);
    top->addLayout(side);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(OkCancelRow(this));
}

// Starts over with a grid of zeros and the picture unfiltered. Until Preview succeeds, Result is
// the picture as handed in.
void Tconvctrlform::SetPicture(const QImage& picture)
{
    kept_ = picture.copy();
    preview_ = picture.copy();
    ShowMatrix(KernelMatrix{});
    view_->Show(preview_);
}

// The table owns its items and deletes the one that setItem replaces, so the grid can be refilled
// any number of times.
void Tconvctrlform::ShowMatrix(const KernelMatrix& m)
{
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 7; ++c)
            grid_->setItem(r, c, new QTableWidgetItem(QString::number(m[std::size_t(r)][std::size_t(c)])));
}

// Reads the whole grid even after a bad cell. That cell counts as 0 and *ok stays false from then
// on; a cell with no item is also bad, as in a grid that ShowMatrix has not filled yet.
KernelMatrix Tconvctrlform::GridMatrix(bool* ok) const
{
    KernelMatrix m{};
    *ok = true;
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 7; ++c) {
            const QTableWidgetItem* item = grid_->item(r, c);
            bool cell = false;
            m[std::size_t(r)][std::size_t(c)] = item ? QLocale::c().toInt(item->text().trimmed(), &cell) : 0;
            *ok = *ok && cell;
        }
    return m;
}

void Tconvctrlform::ChooseKernel(int index)
{
    // Also catches the -1 that currentRow gives when no row is current.
    if (index < 0 || index >= int(KernelTable().size()))
        return;
    const WaitCursor wait;
    list_->setCurrentRow(index);
    const KernelRecord& record = KernelTable()[std::size_t(index)].record;
    ShowMatrix(MatrixOf(record));
    // Preview takes its numbers from the widgets, so the grid and the divisor box must both be
    // filled before it runs.
    divisor_->setText(QString::number(record[kDivisorEntry]));
    if (autoPreview_->isChecked())
        Preview();
}

bool Tconvctrlform::Preview()
{
    // The fresh copy comes before the checks, so a failed one drops the last result, and a second
    // Preview does not filter the output of the first.
    preview_ = kept_.copy();
    bool ok = false;
    const KernelMatrix m = GridMatrix(&ok);
    bool divisorOk = false;
    const int divisor = QLocale::c().toInt(divisor_->text().trimmed(), &divisorOk);
    if (!ok || !divisorOk) {
        view_->Show(preview_);
        ShowError(Bi("Every cell and the divisor must be whole numbers.", "يجب أن تكون كل الخلايا والمقسوم عليه أعدادا صحيحة."));
        return false;
    }
    if (divisor == 0) {
        view_->Show(preview_);
        ShowError(Bi("The divisor cannot be 0.", "لا يمكن أن يكون المقسوم عليه صفرا."));
        return false;
    }
    // Packing and convolving must be given the same size, so it is worked out once from the
    // matrix.
    const int size = MatrixSize(m);
    ConvolveKernel(preview_, PackMatrix(m, size, divisor), size);
    view_->Show(preview_);
    return true;
}

// Turns the weights in the grid only; the picture follows at the next Preview. A bad cell leaves
// the grid as it was, because the matrix read from it would hold 0 in that place.
void Tconvctrlform::Rotate()
{
    bool ok = false;
    const KernelMatrix m = GridMatrix(&ok);
    if (!ok) {
        ShowError(Bi("Every cell must be a whole number.", "يجب أن تكون كل الخلايا أعدادا صحيحة."));
        return;
    }
    ShowMatrix(RotateMatrix(m));
}

TEffectsCTRLForm::TEffectsCTRLForm(QWidget* parent)
    : QDialog(parent), tree_(new QTreeWidget(this)), view_(new PicturePreview(QSize(177, 169), this)),
      timer_(new QTimer(this)), random_(QRandomGenerator::securelySeeded())
{
    setObjectName(QStringLiteral("EffectsCTRLForm"));
    setWindowTitle(Bi("Effects", "المؤثرات"));
    tree_->setObjectName(QStringLiteral("efftree"));
    tree_->setHeaderHidden(true);
    auto* root = new QTreeWidgetItem(tree_, {Bi("Filter", "المرشحات")});
    root->setData(0, Qt::UserRole, 0);
    // Only names and numbers are used here, so a 1 x 1 size will do; SetPicture asks again with
    // the real size for the parameters.
    for (const EffectInfo& e : EffectList(QSize(1, 1))) {
        auto* item = new QTreeWidgetItem(root, {e.name});
        item->setData(0, Qt::UserRole, e.number);
    }
    tree_->expandAll();
    tree_->setMinimumWidth(190);
    connect(tree_, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { ChooseEffect(item ? item->data(0, Qt::UserRole).toInt() : 0); });
    // With an interval of 0 the timer fires once the pending events are handled. Starting it again
    // while it waits does not add a second run, so a burst of bar changes gives one preview.
    timer_->setSingleShot(true);
    timer_->setInterval(0);
    connect(timer_, &QTimer::timeout, this, &TEffectsCTRLForm::Flush);
    auto* side = new QVBoxLayout;
    for (int i = 0; i < 3; ++i) {
        bars_[std::size_t(i)] = new BarWithBox(QString(), 0, 0, 0, this);
        bars_[std::size_t(i)]->setObjectName(QStringLiteral("effbar%1").arg(i));
        bars_[std::size_t(i)]->Caption()->setMinimumWidth(90);
        connect(bars_[std::size_t(i)], &BarWithBox::Changed, this, &TEffectsCTRLForm::Schedule);
        side->addWidget(bars_[std::size_t(i)]);
    }
    side->addWidget(view_, 0, Qt::AlignHCenter);
    side->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(tree_);
    top->addLayout(side, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(OkCancelRow(this));
    resize(520, 420);
}

void TEffectsCTRLForm::SetPicture(const QImage& picture)
{
    start_ = picture.copy();
    preview_ = start_;
    effects_ = EffectList(start_.size());
    ChooseEffect(0);
}

// Any number outside 1..kEffectCount selects no effect. Effect n is entry n - 1 in effects_ and
// child n - 1 in the tree. For a real effect SetPicture must have run, since effects_ is empty
// before it.
void TEffectsCTRLForm::ChooseEffect(int number)
{
    chosen_ = number >= 1 && number <= kEffectCount ? number : 0;
    for (int i = 0; i < 3; ++i) {
        BarWithBox* bar = bars_[std::size_t(i)];
        const EffectParameter p = chosen_ ? effects_[std::size_t(chosen_ - 1)].parameters[std::size_t(i)] : EffectParameter{};
        // Silences the bar's own Changed while its range and value are set. The slider inside is
        // not blocked, so the box text still follows, and the single Schedule at the end covers
        // all three bars.
        const QSignalBlocker block(bar);
        // std::max keeps the range in order: a min of 5 with a max of 0 becomes 5..5. The range
        // precedes the value, which would otherwise be limited to the previous effect's range.
        bar->SetRange(p.min, std::max(p.max, p.min));
        bar->SetValue(p.start);
        bar->setVisible(chosen_ != 0 && p.used());
        bar->Caption()->setText(Bi(p.english, p.arabic));
    }
    // The tree shows the effect chosen, also when chosen from code.
    QTreeWidgetItem* root = tree_->topLevelItem(0);
    tree_->setCurrentItem(chosen_ ? root->child(chosen_ - 1) : root);
    Schedule();
}

void TEffectsCTRLForm::Schedule() { timer_->start(); }

void TEffectsCTRLForm::Flush()
{
    // A direct call does the pending work itself, so the timer must not repeat it afterwards.
    timer_->stop();
    const WaitCursor wait;
    preview_ = start_.copy();
    RunEffect(chosen_, preview_, {bars_[0]->Value(), bars_[1]->Value(), bars_[2]->Value()}, random_);
    view_->Show(preview_);
}

void TEffectsCTRLForm::done(int result)
{
    // OK commits the boxes, which can move a bar and start the timer just before the dialog
    // closes. Without this run Result would still hold the preview from before that change. Cancel
    // skips the work.
    if (result == Accepted && timer_->isActive())
        Flush();
    QDialog::done(result);
}

} // namespace prismara::editor
