/*
 * Shows a modal dialog in which the user picks what a card element is and how it looks, and writes
 * the result back when OK is accepted. The constructor copies the caller's record, builds the
 * controls, lists the table's columns and loads the copy into the controls, in that order because
 * each step uses the one before. Changing the kind runs applyKind, which shows or hides groups of
 * controls, and style changes redraw the sample through UpdateSampleStyle. OK runs Collect, which
 * checks the choices and builds a record from the controls. Ask runs Collect again for the
 * caller's record, which stays as it was on Cancel.
 */
#include "client/carddesign/designer/AskForField.h"
#include "framework/skin/StyledForm.h"
#include "client/imagectrl/editor/ImageEdit.h"
#include "client/carddesign/DesignStore.h"
#include "client/carddesign/ImagePanel.h"
#include "client/carddesign/LabelPanel.h"
#include "client/carddesign/designer/ElementChoices.h"
#include "client/session/GeneralSettings.h"
#include "client/session/RemoteData.h"
#include "framework/core/Language.h"
#include "framework/core/Log.h"
#include "framework/ui/Messages.h"
#include "platform/dataset/ClientDataSet.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace prismara {

namespace {

// Gives the list text for a kind in both languages for BiDiText. A value outside the listed kinds
// falls through the switch to an empty text.
QString KindItemText(CardElementKind kind)
{
    switch (kind) {
    case CardElementKind::Field: return BiDiText(QStringLiteral("نص"), QStringLiteral("Text"));
    case CardElementKind::TextOnly: return BiDiText(QStringLiteral("نص فقط"), QStringLiteral("Text Only"));
    case CardElementKind::Image: return BiDiText(QStringLiteral("صورة"), QStringLiteral("Image"));
    case CardElementKind::Footer: return BiDiText(QStringLiteral("تذييل"), QStringLiteral("Footer"));
    case CardElementKind::Logo: return BiDiText(QStringLiteral("شعار"), QStringLiteral("Logo"));
    case CardElementKind::QRCode: return BiDiText(QStringLiteral("رمز QR"), QStringLiteral("QR barcode"));
    case CardElementKind::Barcode: return BiDiText(QStringLiteral("باركود"), QStringLiteral("Barcode"));
    case CardElementKind::Background: return BiDiText(QStringLiteral("خلفية"), QStringLiteral("Background"));
    }
    return {};
}

// Paints the button with the colour it stands for. QColor::name() gives "#rrggbb", so pure red
// becomes "background-color: #ff0000"; alpha does not show here.
void ShowColor(QPushButton* button, const QColor& color)
{
    button->setStyleSheet(QStringLiteral("background-color: %1;").arg(color.name()));
}

// Makes a button that stays pressed. The buttons do not exclude one another, which suits bold with
// italic; for the alignment trio, chooseTextAlign does the excluding.
QToolButton* StyleButton(const QString& text, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setText(text);
    b->setCheckable(true);
    return b;
}

} // namespace

// Without a parent the dialog attaches to the active window. The three colours live in members of
// their own because a QPushButton holds no colour value; they must be set before showValues, whose
// changes to the font controls already trigger UpdateSampleStyle, which reads them.
TAskForFieldF::TAskForFieldF(const QString& tableName, const TObject_Data& element, bool editing, QWidget* parent)
    : QDialog(parent ? parent : QApplication::activeWindow()), tableName_(tableName), record_(element),
      editing_(editing)
{
    setObjectName(QStringLiteral("TAskForFieldF"));
    setWindowTitle(BiDiText(QStringLiteral("تفاصيل الحقل"), QStringLiteral("Field Details")));
    setLayoutDirection(QApplication::layoutDirection());
    fontColorValue_ = record_.FontColor;
    backColorValue_ = record_.BackColor;
    borderColorValue_ = record_.BorderColor;
    build();
    fillColumns();
    showValues();
    AttachStyledForm(this, QStringLiteral("تفاصيل الحقل"), QStringLiteral("Field Details"), FoAutoCenter);
}

// Creates the controls, kind and columns on the left, looks on the right, and connects signals at
// the very end. Filling a combo box or list can change its current item, so connecting earlier
// would run handlers that use widgets not yet created.
void TAskForFieldF::build()
{
    auto* root = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    root->addLayout(left, 1);
    root->addLayout(right, 2);

    auto* kindBox = new QGroupBox(BiDiText(QStringLiteral("نوع الحقل"), QStringLiteral("Field type")), this);
    auto* kindLayout = new QVBoxLayout(kindBox);
    kinds_ = new QListWidget(kindBox);
    kinds_->setObjectName(QStringLiteral("lstFieldType"));
    // Rows follow the order of DialogKinds(), since kind() turns a row number straight into an
    // index of that list. Sorting or filtering the rows here would make it return the wrong kind.
    for (CardElementKind kind : DialogKinds())
        kinds_->addItem(KindItemText(kind));
    kindLayout->addWidget(kinds_);
    left->addWidget(kindBox);

    auto* sides = new QHBoxLayout;
    // Both radio buttons have the dialog as parent, so Qt makes them exclusive: checking one
    // clears the other.
    front_ = new QRadioButton(BiDiText(QStringLiteral("الوجه الأمامي"), QStringLiteral("Front side")), this);
    back_ = new QRadioButton(BiDiText(QStringLiteral("الوجه الخلفي"), QStringLiteral("Back side")), this);
    sides->addWidget(front_);
    sides->addWidget(back_);
    left->addLayout(sides);

    fieldGroup_ = new QGroupBox(BiDiText(QStringLiteral("اسم الحقل"), QStringLiteral("Field Name")), this);
    auto* fieldLayout = new QVBoxLayout(fieldGroup_);
    fields_ = new QListWidget(fieldGroup_);
    fields_->setObjectName(QStringLiteral("cbOnePage"));
    fieldLayout->addWidget(fields_);
    left->addWidget(fieldGroup_, 1);

    labelGroup_ = new QWidget(this);
    auto* labelLayout = new QFormLayout(labelGroup_);
    labelLayout->setContentsMargins(0, 0, 0, 0);
    label_ = new QLineEdit(labelGroup_);
    label_->setObjectName(QStringLiteral("XFieldData"));
    labelLayout->addRow(BiDiText(QStringLiteral("عنوان الحقل"), QStringLiteral("Field Label")), label_);
    right->addWidget(labelGroup_);

    // Font tool bar.
    fontGroup_ = new QWidget(this);
    auto* fontLayout = new QHBoxLayout(fontGroup_);
    fontLayout->setContentsMargins(0, 0, 0, 0);
    fontName_ = new QFontComboBox(fontGroup_);
    fontSize_ = new QSpinBox(fontGroup_);
    fontSize_->setObjectName(QStringLiteral("FontSize"));
    // A spin box clamps what it is given, so a record with size 2 is shown as 4, and OK then
    // stores 4. The rotation box below clamps to 0..360 in the same way.
    fontSize_->setRange(4, 96);
    fontColor_ = new QPushButton(BiDiText(QStringLiteral("لون الخط"), QStringLiteral("Font")), fontGroup_);
    bold_ = StyleButton(QStringLiteral("B"), fontGroup_);
    italic_ = StyleButton(QStringLiteral("I"), fontGroup_);
    underline_ = StyleButton(QStringLiteral("U"), fontGroup_);
    fontLayout->addWidget(fontName_, 1);
    fontLayout->addWidget(fontSize_);
    fontLayout->addWidget(fontColor_);
    fontLayout->addWidget(bold_);
    fontLayout->addWidget(italic_);
    fontLayout->addWidget(underline_);
    // The order left, centre, right fixes the meaning of the indexes 0, 1 and 2 used by
    // showValues, chooseTextAlign, UpdateSampleStyle and Collect.
    const QString alignTexts[3] = {BiDiText(QStringLiteral("يسار"), QStringLiteral("Left")),
                                   BiDiText(QStringLiteral("وسط"), QStringLiteral("Center")),
                                   BiDiText(QStringLiteral("يمين"), QStringLiteral("Right"))};
    for (int i = 0; i < 3; ++i) {
        alignButtons_[i] = StyleButton(alignTexts[i], fontGroup_);
        fontLayout->addWidget(alignButtons_[i]);
    }
    right->addWidget(fontGroup_);

    // The sample and the picture preview.
    sample_ = new TLabelPanel(this);
    sample_->setObjectName(QStringLiteral("stTextSample"));
    sample_->setCaption(QStringLiteral("AaBbYy  أبجد "));
    // Drawn as on the card surface, which keeps left-to-right coordinates.
    sample_->setLayoutDirection(Qt::LeftToRight);
    sample_->setMinimumSize(220, 60);
    right->addWidget(sample_);
    pictureGroup_ = new QWidget(this);
    auto* pictureLayout = new QHBoxLayout(pictureGroup_);
    pictureLayout->setContentsMargins(0, 0, 0, 0);
    picture_ = new TImagePanel(pictureGroup_);
    picture_->setObjectName(QStringLiteral("PF5"));
    picture_->setMinimumSize(120, 90);
    pictureButton_ =
        new QPushButton(BiDiText(QStringLiteral("إضافة - تعديل صورة"), QStringLiteral("Add - Edit Image")), pictureGroup_);
    pictureButton_->setObjectName(QStringLiteral("btnChangeLogo"));
    pictureLayout->addWidget(picture_, 1);
    pictureLayout->addWidget(pictureButton_);
    right->addWidget(pictureGroup_);

    // Kept in form_ because applyKind hides whole rows through it. A row is looked up by the
    // widget added to it, so the pointer passed there must be the field widget itself.
    auto* form = form_ = new QFormLayout;
    backColor_ = new QPushButton(this);
    form->addRow(BiDiText(QStringLiteral("اللون"), QStringLiteral("Color")), backColor_);
    borderGroup_ = new QWidget(this);
    auto* borderLayout = new QHBoxLayout(borderGroup_);
    borderLayout->setContentsMargins(0, 0, 0, 0);
    borderStyle_ = new QComboBox(borderGroup_);
    borderStyle_->setObjectName(QStringLiteral("cmbBorderStyle"));
    borderStyle_->addItems(BorderStyleItems());
    borderColor_ = new QPushButton(borderGroup_);
    borderLayout->addWidget(borderStyle_, 1);
    borderLayout->addWidget(borderColor_);
    form->addRow(BiDiText(QStringLiteral("الإطار"), QStringLiteral("Borders")), borderGroup_);
    align_ = new QComboBox(this);
    align_->setObjectName(QStringLiteral("lstALign"));
    // The position in this list is what PositionOfAlign and AlignOfPosition translate to and from,
    // so adding or moving an entry means changing both of them too.
    align_->addItems({BiDiText(QStringLiteral("بدون"), QStringLiteral("None")),
                      BiDiText(QStringLiteral("أسفل"), QStringLiteral("Bottom")),
                      BiDiText(QStringLiteral("يسار"), QStringLiteral("Left")),
                      BiDiText(QStringLiteral("يمين"), QStringLiteral("Right")),
                      BiDiText(QStringLiteral("كامل"), QStringLiteral("Client"))});
    form->addRow(BiDiText(QStringLiteral("المحاذاة"), QStringLiteral("Align")), align_);
    // The spin box is the row's own field widget, so the group pointer and the control pointer are
    // the same object. The barcode list below does likewise.
    rotationGroup_ = rotation_ = new QSpinBox(this);
    rotation_->setObjectName(QStringLiteral("RotationAngle"));
    rotation_->setRange(0, 360);
    form->addRow(BiDiText(QStringLiteral("الدوران"), QStringLiteral("Rotation")), rotation_);
    barcodeGroup_ = barcode_ = new QComboBox(this);
    barcode_->setObjectName(QStringLiteral("cbBarcodeType"));
    barcode_->addItems(BarcodeTypeNames());
    form->addRow(BiDiText(QStringLiteral("نوع الباركود"), QStringLiteral("Barcode Type")), barcode_);
    right->addLayout(form);

    textOptions_ = new QWidget(this);
    auto* textLayout = new QGridLayout(textOptions_);
    textLayout->setContentsMargins(0, 0, 0, 0);
    hideZero_ = new QCheckBox(BiDiText(QStringLiteral("إخفاء الصفر"), QStringLiteral("Hide Zero")), textOptions_);
    autoWidth_ = new QCheckBox(BiDiText(QStringLiteral("عرض تلقائي"), QStringLiteral("Auto Width")), textOptions_);
    stretchText_ = new QCheckBox(BiDiText(QStringLiteral("تمديد"), QStringLiteral("Stretch")), textOptions_);
    rtlReading_ = new QCheckBox(BiDiText(QStringLiteral("قراءة من اليمين"), QStringLiteral("RTLReading")), textOptions_);
    wysiwyg_ = new QCheckBox(QStringLiteral("Wysiwyg"), textOptions_);
    wordWrap_ = new QCheckBox(BiDiText(QStringLiteral("التفاف النص"), QStringLiteral("Word wrap")), textOptions_);
    const QList<QCheckBox*> textBoxes{hideZero_, autoWidth_, stretchText_, rtlReading_, wysiwyg_, wordWrap_};
    // Three boxes to a row: i = 4 (Wysiwyg) gives row 4 / 3 = 1 and column 4 % 3 = 1, the middle
    // of the second row.
    for (int i = 0; i < textBoxes.size(); ++i)
        textLayout->addWidget(textBoxes[i], i / 3, i % 3);
    right->addWidget(textOptions_);

    pictureOptions_ = new QWidget(this);
    auto* pictureOptions = new QHBoxLayout(pictureOptions_);
    pictureOptions->setContentsMargins(0, 0, 0, 0);
    stretch_ = new QCheckBox(BiDiText(QStringLiteral("تمديد"), QStringLiteral("Stretch")), this);
    center_ = new QCheckBox(BiDiText(QStringLiteral("توسيط"), QStringLiteral("Center")), this);
    aspect_ = new QCheckBox(BiDiText(QStringLiteral("حفظ النسبة"), QStringLiteral("Keep ratio")), this);
    transparent_ = new QCheckBox(BiDiText(QStringLiteral("شفاف"), QStringLiteral("Transparent")), this);
    autoSize_ = new QCheckBox(BiDiText(QStringLiteral("حجم تلقائي"), QStringLiteral("Auto Size")), this);
    // The boxes become children of pictureOptions_, so applyKind can hide all five by hiding that
    // one widget.
    for (QCheckBox* b : {stretch_, center_, aspect_, transparent_, autoSize_}) {
        b->setParent(pictureOptions_);
        pictureOptions->addWidget(b);
    }
    right->addWidget(pictureOptions_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    ok_ = new QPushButton(BiDiText(QStringLiteral("موافق"), QStringLiteral("Ok")), this);
    ok_->setDefault(true);
    cancel_ = new QPushButton(BiDiText(QStringLiteral("إلغاء"), QStringLiteral("Cancel")), this);
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    right->addStretch();
    right->addLayout(buttons);

    connect(kinds_, &QListWidget::currentRowChanged, this, [this] { applyKind(); });
    connect(fontName_, &QFontComboBox::currentFontChanged, this, [this] { UpdateSampleStyle(); });
    connect(fontSize_, &QSpinBox::valueChanged, this, [this] { UpdateSampleStyle(); });
    // clicked() is not emitted by setChecked(), so showValues and chooseTextAlign can set these
    // buttons without starting their handlers again.
    for (QToolButton* b : {bold_, italic_, underline_})
        connect(b, &QToolButton::clicked, this, [this] { UpdateSampleStyle(); });
    connect(alignButtons_[0], &QToolButton::clicked, this, [this] { chooseTextAlign(TextLeft); });
    connect(alignButtons_[1], &QToolButton::clicked, this, [this] { chooseTextAlign(TextCenter); });
    connect(alignButtons_[2], &QToolButton::clicked, this, [this] { chooseTextAlign(TextRight); });
    // chooseColor gets the member by reference and writes the choice into it, so one method serves
    // all three colours.
    connect(fontColor_, &QPushButton::clicked, this, [this] { chooseColor(fontColor_, fontColorValue_); });
    connect(backColor_, &QPushButton::clicked, this, [this] { chooseColor(backColor_, backColorValue_); });
    connect(borderColor_, &QPushButton::clicked, this, [this] { chooseColor(borderColor_, borderColorValue_); });
    connect(borderStyle_, &QComboBox::currentIndexChanged, this, [this] { UpdateSampleStyle(); });
    connect(pictureButton_, &QPushButton::clicked, this, [this] { pickPicture(); });
    connect(ok_, &QPushButton::clicked, this, [this] { okClicked(); });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

// Fills the column list from the table's own structure. Without a table name the list stays empty,
// and the dialog can still be used for kinds that need no column.
void TAskForFieldF::fillColumns()
{
    fields_->clear();
    if (tableName_.isEmpty())
        return;
    QString quoted;
    // The name becomes part of the query text, so it has to pass BracketedTableName first. A name
    // refused with invalid_argument shows a message and leaves the list empty, while the dialog
    // still opens.
    try {
        quoted = BracketedTableName(tableName_);
    } catch (const std::invalid_argument& e) {
        ShowError(QString::fromUtf8(e.what()));
        return;
    }
    dataset::ClientDataSet columns;
    // The condition 1=2 is never true, so no rows come back; the field definitions of the empty
    // result are all that is needed.
    OpenRemoteDataSet(columns, QStringLiteral("Ask_Field"), QStringLiteral(" Select * from ") + quoted
                                                                  + QStringLiteral(" where 1=2"), true);
    QStringList names;
    for (const auto& field : columns.fields())
        names << field.name;
    for (const QString& name : OfferedColumns(names, GeneralSetup.ShowallTableField, GeneralSetup.ShowAllCardDesignData)) {
        // Passing the list to the constructor adds the item to it. The check state must be set
        // explicitly, because Qt draws no check box for an item that has none.
        auto* item = new QListWidgetItem(name, fields_);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

// Loads the record into the controls in two stages: options shared by new and existing elements
// first, then the values that only an existing element shows. Font and border changes here redraw
// the sample several times; the closing applyKind draws the final state.
void TAskForFieldF::showValues()
{
    // An element sits on exactly one side, with the front preferred: a record with both flags or
    // with neither shows as front, and only OnBack without OnFront selects the back.
    front_->setChecked(record_.OnFront || !record_.OnBack);
    back_->setChecked(!front_->isChecked());
    fontName_->setCurrentFont(QFont(record_.FontName));
    fontSize_->setValue(record_.FontSize);
    ShowColor(fontColor_, fontColorValue_);
    ShowColor(backColor_, backColorValue_);
    ShowColor(borderColor_, borderColorValue_);
    // A new element too starts from the record's options (a picture:
    // Stretch, Center and Keep ratio ticked).
    stretch_->setChecked(record_.Stretch);
    center_->setChecked(record_.Center);
    aspect_->setChecked(record_.KeepAspectRatio);
    autoSize_->setChecked(record_.AutoSize);
    transparent_->setChecked(record_.Transparent);
    wordWrap_->setChecked(record_.WordWrap);
    wysiwyg_->setChecked(record_.Wysiwyg);
    rtlReading_->setChecked(record_.RTLReading);
    hideZero_->setChecked(record_.HideZero);
    autoWidth_->setChecked(record_.AutoWidth);
    stretchText_->setChecked(record_.StretchText);
    const std::optional<CardElementKind> kind = KindOfElement(record_);
    // An existing record whose kind cannot be told is treated like a new one: first kind in the
    // list, no alignment to an edge, Code 39, and its caption, ticked columns, font style and
    // rotation not shown.
    if (!editing_ || !kind) {
        barcode_->setCurrentIndex(BarcodeTypeIndex(QStringLiteral("bcCode39")));
        align_->setCurrentIndex(0);
        kinds_->setCurrentRow(0);
        // Called directly because setCurrentRow emits no signal when the row is already current,
        // and the groups would then keep their earlier visibility.
        applyKind();
        return;
    }
    label_->setText(record_.Caption);
    // Name can hold several columns joined by '|'. "First|Last" ticks both columns, "First||Last"
    // does the same since empty parts are skipped, and case is ignored when matching.
    for (const QString& name : record_.Name.split(u'|', Qt::SkipEmptyParts))
        for (int i = 0; i < fields_->count(); ++i)
            if (fields_->item(i)->text().compare(name, Qt::CaseInsensitive) == 0)
                fields_->item(i)->setCheckState(Qt::Checked);
    // FontStyle is a set of bits, so each button tests its own bit and any combination can be on
    // together.
    bold_->setChecked(record_.FontStyle & StyleBold);
    italic_->setChecked(record_.FontStyle & StyleItalic);
    underline_->setChecked(record_.FontStyle & StyleUnderline);
    // An alignment that is none of the three leaves all buttons up, and UpdateSampleStyle and
    // Collect then go by the dialog's layout direction.
    alignButtons_[0]->setChecked(record_.Alignment == TextLeft);
    alignButtons_[1]->setChecked(record_.Alignment == TextCenter);
    alignButtons_[2]->setChecked(record_.Alignment == TextRight);
    // Collect passes on whether the preview holds a picture when it validates, so loading it here
    // also counts as having chosen one.
    if (!record_.PictureFile.isEmpty() && AbilitiesOf(*kind).isAsset)
        picture_->loadPicture(record_.PictureFile);   // a picture that cannot be read leaves it empty
    borderStyle_->setCurrentIndex(PositionOfBorderStyle(record_.BorderStyle));
    rotation_->setValue(record_.Rotation);
    // Must come before applyKind: for a background that method forces the Client alignment, which
    // a later load from the record would overwrite.
    align_->setCurrentIndex(PositionOfAlign(record_.Align));
    barcode_->setCurrentIndex(BarcodeTypeIndex(record_.BarcodeType));
    kinds_->setCurrentRow(DialogKindIndex(*kind));
    applyKind();
}

// With no current row (-1) the kind is Field, so callers always get a usable value.
CardElementKind TAskForFieldF::kind() const
{
    const int row = kinds_->currentRow();
    return row >= 0 && row < int(DialogKinds().size()) ? DialogKinds()[std::size_t(row)] : CardElementKind::Field;
}

// Works through the list's currentRowChanged signal, so the controls adapt as they do after a
// user's click. Setting the row that is already current does nothing.
void TAskForFieldF::setKind(CardElementKind kind)
{
    kinds_->setCurrentRow(DialogKindIndex(kind));
}

// Shows the controls that suit the chosen kind. Hiding a control does not reset it, and Collect
// still reads hidden ones, so values entered before a change of kind reappear when the user
// switches back.
void TAskForFieldF::applyKind()
{
    const KindControls c = ShowControlsForKind(kind());
    sample_->setVisible(c.sample);
    fieldGroup_->setVisible(c.fieldList);
    labelGroup_->setVisible(c.label);
    pictureGroup_->setVisible(c.picture);
    // Rows of the form go with their labels.
    form_->setRowVisible(barcodeGroup_, c.barcodeType);
    form_->setRowVisible(borderGroup_, c.border);
    form_->setRowVisible(backColor_, c.font);
    form_->setRowVisible(rotationGroup_, c.rotation);
    fontGroup_->setVisible(c.font);
    textOptions_->setVisible(c.font);
    pictureOptions_->setVisible(c.picture);
    // Choosing Background moves the alignment list to Client. Switching to another kind afterwards
    // leaves it there until the user picks something else.
    if (kind() == CardElementKind::Background)
        align_->setCurrentIndex(PositionOfAlign(AlignClient));
    UpdateSampleStyle();
}

// Restyles the sample and the picture frame from the current controls. It works on a scratch copy,
// so record_ is unchanged and the preview commits nothing.
void TAskForFieldF::UpdateSampleStyle()
{
    TObject_Data look = record_;
    look.FontName = fontName_->currentFont().family();
    look.FontSize = fontSize_->value();
    look.FontColor = fontColorValue_;
    look.BackColor = backColorValue_;
    look.FontStyle = (bold_->isChecked() ? StyleBold : 0) | (italic_->isChecked() ? StyleItalic : 0)
                     | (underline_->isChecked() ? StyleUnderline : 0);
    // The starting value applies when no alignment button is pressed: right in a right-to-left
    // dialog, left otherwise.
    look.Alignment = layoutDirection() == Qt::RightToLeft ? TextRight : TextLeft;
    if (alignButtons_[0]->isChecked())
        look.Alignment = TextLeft;
    else if (alignButtons_[2]->isChecked())
        look.Alignment = TextRight;
    else if (alignButtons_[1]->isChecked())
        look.Alignment = TextCenter;
    look.BorderStyle = BorderStyleOfPosition(borderStyle_->currentIndex());
    look.BorderColor = borderColorValue_;
    const QSize size = sample_->size();
    QFont font(look.FontName);
    font.setPointSize(look.FontSize);
    font.setBold(look.FontStyle & StyleBold);
    font.setItalic(look.FontStyle & StyleItalic);
    font.setUnderline(look.FontStyle & StyleUnderline);
    sample_->setFont(font);
    sample_->setFontColor(look.FontColor);
    sample_->setColor(look.BackColor);
    sample_->setAlignment(look.Alignment == TextCenter ? Qt::AlignHCenter
                          : look.Alignment == TextRight ? Qt::AlignRight
                                                        : Qt::AlignLeft);
    sample_->setRectangle(true, look.BorderStyle, look.BorderColor);
    // Puts back the size read before the setters ran, so restyling leaves the sample as large as
    // it was.
    sample_->resize(size);
    picture_->setRectangle(true, look.BorderStyle, look.BorderColor);
    sample_->update();
    picture_->update();
}

// Cancelling the colour dialog returns an invalid colour, and then nothing changes. Otherwise the
// member is updated before UpdateSampleStyle, which reads the colour from it.
void TAskForFieldF::chooseColor(QPushButton* button, QColor& color)
{
    const QColor chosen = QColorDialog::getColor(color, this);
    if (!chosen.isValid())
        return;
    color = chosen;
    ShowColor(button, color);
    UpdateSampleStyle();
}

// Leaves exactly one alignment button pressed. Clicking the pressed button first releases it, and
// this presses it again, so a click cannot clear the choice.
void TAskForFieldF::chooseTextAlign(int alignment)
{
    const int index = alignment == TextLeft ? 0 : alignment == TextCenter ? 1 : 2;
    for (int i = 0; i < 3; ++i)
        alignButtons_[i]->setChecked(i == index);
    UpdateSampleStyle();
}

// Loads the file before touching anything: when it cannot be read, the failure is logged and the
// earlier picture and file name remain. On success the name goes straight into record_, from which
// Collect copies it.
bool TAskForFieldF::setPictureFile(const QString& fileName)
{
    QImage image(fileName);
    if (image.isNull()) {
        WriteLogLine(QStringLiteral("Button_Img_Click:cannot read ") + fileName);
        return false;
    }
    picture_->setPicture(image);
    record_.PictureFile = fileName;
    return true;
}

// Nothing changes when the editor returns false.
void TAskForFieldF::pickPicture()
{
    // Logos, footers and backgrounds are edited from their current picture;
    // the other kinds start the editor empty.
    QString fileName = AbilitiesOf(kind()).isAsset ? record_.PictureFile : QString();
    if (editor::EditImageFile(fileName, false))
        setPictureFile(fileName);
}

// Starts from a copy of record_, so values without a control here, such as the picture file, carry
// over. out is assigned at the very end, which leaves it untouched when a choice is refused.
QString TAskForFieldF::Collect(TObject_Data& out) const
{
    TObject_Data r = record_;
    const CardElementKind k = kind();
    QStringList checked;
    for (int i = 0; i < fields_->count(); ++i)
        if (fields_->item(i)->checkState() == Qt::Checked)
            checked << fields_->item(i)->text();
    // Checked before the fixed names below replace it, so the validation sees the user's column
    // choice.
    r.Name = JoinCheckedColumns(checked, k);
    const QString error = ElementChoiceError(k, !picture_->picture().isNull(), r.Name, label_->text(),
                                             front_->isChecked() || back_->isChecked());
    if (!error.isEmpty())
        return error;
    r.OnFront = front_->isChecked();
    r.OnBack = !r.OnFront;
    SetKindFlags(r, k);
    r.FontName = fontName_->currentFont().family();
    r.FontSize = fontSize_->value();
    r.FontColor = fontColorValue_;
    r.BackColor = backColorValue_;
    r.FontStyle = (bold_->isChecked() ? StyleBold : 0) | (italic_->isChecked() ? StyleItalic : 0)
                  | (underline_->isChecked() ? StyleUnderline : 0);
    // No more than one button is pressed, so the order of the tests does not matter; the last
    // branch is the same fallback the sample uses.
    r.Alignment = alignButtons_[1]->isChecked()   ? TextCenter
                  : alignButtons_[2]->isChecked() ? TextRight
                  : alignButtons_[0]->isChecked() ? TextLeft
                                                  : (layoutDirection() == Qt::RightToLeft ? TextRight : TextLeft);
    r.BarcodeType = barcode_->currentText();
    // Kinds without a frame, and backgrounds, keep the border already in the record, although the
    // sample draws whatever the border controls show.
    if (AbilitiesOf(k).hasFrame && k != CardElementKind::Background) {
        r.BorderStyle = BorderStyleOfPosition(borderStyle_->currentIndex());
        r.BorderColor = borderColorValue_;
    }
    // Logos and backgrounds go by a fixed name and kind text, which replace any columns ticked in
    // the list.
    if (k == CardElementKind::Logo) {
        r.Kind = ElementKindText::Logo;
        r.Name = AssetName::Logo;
    } else if (k == CardElementKind::Background) {
        r.Kind = ElementKindText::Background;
        r.Name = QStringLiteral("Background");
    }
    r.Stretch = stretch_->isChecked();
    r.Center = center_->isChecked();
    r.KeepAspectRatio = aspect_->isChecked();
    r.AutoSize = autoSize_->isChecked();
    r.Transparent = transparent_->isChecked();
    r.WordWrap = wordWrap_->isChecked();
    r.Wysiwyg = wysiwyg_->isChecked();
    r.RTLReading = rtlReading_->isChecked();
    r.HideZero = hideZero_->isChecked();
    r.AutoWidth = autoWidth_->isChecked();
    r.StretchText = stretchText_->isChecked();
    r.Rotation = rotation_->value();
    // A negative result means the position has no alignment to store, and the record keeps its
    // own.
    const int align = AlignOfPosition(align_->currentIndex());
    if (align >= 0)
        r.Align = align;
    r.Caption = label_->text();
    out = r;
    return {};
}

// Collects into a local record, so a refused choice shows its message and leaves record_ and the
// open dialog as they are.
void TAskForFieldF::okClicked()
{
    TObject_Data r;
    const QString error = Collect(r);
    if (!error.isEmpty()) {
        ShowError(error);
        return;
    }
    record_ = r;
    accept();
}

namespace {
// The dialog's controls outlive exec(), so Collect can read them once more. Its result is not
// checked because okClicked accepts the dialog only after the same controls passed, and Cancel
// returns before element is written.
bool Ask(const QString& tableName, TObject_Data& element, bool editing)
{
    TAskForFieldF dialog(tableName, element, editing);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    dialog.Collect(element);
    return true;
}
} // namespace

// With editing false, showValues stops after the shared options: font, colours, side and check
// boxes come from the record, while the label starts blank and no column is ticked.
bool AskNewField(const QString& tableName, TObject_Data& element)
{
    return Ask(tableName, element, false);
}

// Works as an edit only if KindOfElement recognises the record; otherwise the dialog starts as for
// a new element.
bool AskEditField(const QString& tableName, TObject_Data& element)
{
    return Ask(tableName, element, true);
}

} // namespace prismara
