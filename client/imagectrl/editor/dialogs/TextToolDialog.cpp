/*
 * Collects the words, font, size and colour for text on a picture. The widgets hold the first
 * three and are read when asked; the colour lives in color_, with the button as its swatch, and
 * changes through SetColor so that both stay in step.
 */
#include "client/imagectrl/editor/dialogs/TextToolDialog.h"

#include "client/imagectrl/editor/dialogs/DialogParts.h"
#include "framework/ui/Messages.h"

#include <QColorDialog>
#include <QFontComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace prismara::editor {

TTextToolForm::TTextToolForm(QWidget* parent)
    : QDialog(parent), text_(new QLineEdit(this)), font_(new QFontComboBox(this)), size_(new QSpinBox(this)),
      colorButton_(new QPushButton(this))
{
    setObjectName(QStringLiteral("TextToolForm"));
    setWindowTitle(Bi("Text", "نص"));
    text_->setObjectName(QStringLiteral("TextEdit"));
    text_->setMinimumWidth(260);
    size_->setRange(4, 400);
    size_->setValue(24);
    size_->setSuffix(QStringLiteral(" px"));
    colorButton_->setObjectName(QStringLiteral("btnColor"));
    colorButton_->setFixedWidth(60);
    SetColor(color_);
    auto* form = new QFormLayout;
    form->addRow(Bi("Text to write", "النص المكتوب"), text_);
    form->addRow(Bi("Font", "الخط"), font_);
    form->addRow(Bi("Size", "الحجم"), size_);
    form->addRow(Bi("Color", "اللون"), colorButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(OkCancelRow(this));
    connect(colorButton_, &QPushButton::clicked, this, [this] {
        const QColor chosen = QColorDialog::getColor(color_, this, QString(), QColorDialog::ShowAlphaChannel);
        // A cancelled colour dialog returns an invalid colour, and the old one then stays.
        if (chosen.isValid())
            SetColor(chosen);
    });
}

QString TTextToolForm::Text() const { return text_->text(); }

QFont TTextToolForm::ChosenFont() const
{
    QFont font = font_->currentFont();
    // The box's range of 4..400 keeps this above zero, as setPixelSize requires.
    font.setPixelSize(size_->value());
    return font;
}

void TTextToolForm::SetColor(const QColor& color)
{
    color_ = color;
    // name() gives #rrggbb without alpha, so a half-transparent red shows as full red here while
    // color_ keeps its alpha.
    colorButton_->setStyleSheet(QStringLiteral("background-color: %1").arg(color.name()));
}

void TTextToolForm::accept()
{
    // Spaces alone count as empty. The trimming serves this test only; Text() returns the words as
    // typed.
    if (text_->text().trimmed().isEmpty()) {
        ShowError(Bi("Type the text to write on the picture.", "اكتب النص المراد كتابته على الصورة."));
        return;
    }
    QDialog::accept();
}

} // namespace prismara::editor
