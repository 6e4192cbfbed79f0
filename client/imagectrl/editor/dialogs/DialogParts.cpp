/*
 * Builds the widgets the tool dialogs share and keeps a slider and its number box in step. The
 * slider holds the value: typed text goes through read_, is limited to the slider's range and
 * moves the slider, and the box is then rewritten from the slider through format_. OK commits the
 * BarWithBox children before it accepts the dialog, so a result is taken from bars that match
 * their boxes.
 */
#include "client/imagectrl/editor/dialogs/DialogParts.h"

#include "client/imagectrl/editor/EditorLanguage.h"
#include "client/imagectrl/editor/dialogs/DialogMath.h"
#include "framework/core/Language.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

namespace prismara::editor {

QString Bi(const char* english, const char* arabic)
{
    const QString en = QString::fromUtf8(english);
    const QString ar = QString::fromUtf8(arabic);
    RememberTwins(en, ar);   // for a live language switch
    return LangText(ar, en);
}

BarWithBox::BarWithBox(const QString& caption, int min, int max, int position, QWidget* parent)
    : QWidget(parent), caption_(new QLabel(caption, this)), bar_(new QSlider(Qt::Horizontal, this)),
      box_(new QLineEdit(this))
{
    // Both functions must be set before ShowPosition or Commit runs, because calling an empty
    // std::function throws.
    format_ = [](int v) { return QString::number(v); };
    read_ = [this](const QString& text) { return BoxWholeNumber(text, bar_->minimum(), bar_->maximum()); };
    // The range comes before the position: a new QSlider covers 0..99, so a position of 150 would
    // be cut to 99.
    bar_->setRange(min, max);
    bar_->setValue(position);
    bar_->setMinimumWidth(160);
    box_->setFixedWidth(56);
    caption_->setMinimumWidth(80);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(caption_);
    layout->addWidget(bar_, 1);
    layout->addWidget(box_);
    ShowPosition();
    // Connected after the starting position is set, so construction emits no Changed.
    connect(bar_, &QSlider::valueChanged, this, [this](int v) {
        ShowPosition();
        emit Changed(v);
    });
    // A typed value counts on Enter and when the box loses focus (Tab, a click on OK).
    connect(box_, &QLineEdit::editingFinished, this, [this] { Commit(); });
    // "&Contrast:" underlines its letter, and Alt with it goes to the box.
    caption_->setBuddy(box_);
}

void BarWithBox::Commit() { SetValue(read_(box_->text())); }

int BarWithBox::Value() const { return bar_->value(); }

void BarWithBox::SetValue(int value)
{
    bar_->setValue(std::clamp(value, bar_->minimum(), bar_->maximum()));
    // The slider signals only a real change. With the bar already at its maximum of 100, a typed
    // 999 moves nothing, and without this call the box would go on showing 999.
    ShowPosition();
}

void BarWithBox::SetRange(int min, int max) { bar_->setRange(min, max); }

void BarWithBox::SetBoxText(std::function<QString(int)> format)
{
    format_ = std::move(format);
    ShowPosition();
}

void BarWithBox::SetBoxReader(std::function<int(const QString&)> read) { read_ = std::move(read); }

void BarWithBox::ShowPosition() { box_->setText(format_(bar_->value())); }

QDialogButtonBox* OkCancelRow(QDialog* dialog)
{
    auto* row = new QDialogButtonBox(dialog);
    QPushButton* ok = row->addButton(Bi("OK", "موافق"), QDialogButtonBox::AcceptRole);
    QPushButton* cancel = row->addButton(Bi("Cancel", "إلغاء"), QDialogButtonBox::RejectRole);
    ok->setObjectName(QStringLiteral("btnOk"));
    cancel->setObjectName(QStringLiteral("btnCancel"));
    ok->setDefault(true);
    QObject::connect(row, &QDialogButtonBox::accepted, dialog, [dialog] {
        // OK takes what the boxes hold, even when no box lost focus first.
        for (BarWithBox* bar : dialog->findChildren<BarWithBox*>())
            bar->Commit();
        dialog->accept();
    });
    QObject::connect(row, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return row;
}

PicturePreview::PicturePreview(QSize size, QWidget* parent) : QLabel(parent)
{
    setFixedSize(size);
    setAlignment(Qt::AlignCenter);
    setFrameShape(QFrame::StyledPanel);
}

void PicturePreview::Show(const QImage& picture)
{
    // A null picture empties the label instead of leaving the previous one on show.
    if (picture.isNull()) {
        clear();
        return;
    }
    // Leaves 4 pixels for the frame: a 121 x 121 view has 117 x 117 of room, so a 200 x 100
    // picture is shown at 117 x 58. Smaller pictures are enlarged to fit.
    const QSize room = size() - QSize(4, 4);
    setPixmap(QPixmap::fromImage(
        picture.scaled(room, Qt::KeepAspectRatio, Qt::FastTransformation)));
}

} // namespace prismara::editor
