#pragma once
// The card element dialog: what one element is (data field, fixed text,
// picture, footer, logo, QR code, barcode, background) and how it looks,
// with a live sample. It works on a copy of the caller's record.
#include "client/carddesign/CardElement.h"
#include "client/carddesign/ElementKinds.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QFontComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QToolButton;
class QWidget;

namespace prismara {

class TImagePanel;
class TLabelPanel;

class TAskForFieldF : public QDialog {
    Q_OBJECT
public:
    TAskForFieldF(const QString& tableName, const TObject_Data& element, bool editing, QWidget* parent = nullptr);

    // The record as OK would write it; empty text when it may be confirmed,
    // else the refusal (the dialog stays open).
    QString Collect(TObject_Data& out) const;

    CardElementKind kind() const;
    void setKind(CardElementKind kind);
    QListWidget* fieldList() const { return fields_; }
    QLineEdit* labelEdit() const { return label_; }
    QSpinBox* fontSize() const { return fontSize_; }
    QSpinBox* rotation() const { return rotation_; }
    QComboBox* barcodeType() const { return barcode_; }
    QComboBox* borderStyle() const { return borderStyle_; }
    QComboBox* alignList() const { return align_; }
    QRadioButton* frontButton() const { return front_; }
    QRadioButton* backButton() const { return back_; }
    TLabelPanel* sample() const { return sample_; }
    TImagePanel* picturePreview() const { return picture_; }
    QPushButton* okButton() const { return ok_; }
    // "Add - Edit Image": opens the picture editor.
    QPushButton* pictureButton() const { return pictureButton_; }
    // Takes a picture file as "Add - Edit Image" does.
    bool setPictureFile(const QString& fileName);
    // Rebuilds the sample from the controls.
    void UpdateSampleStyle();

private:
    void build();
    void fillColumns();
    void showValues();
    void applyKind();
    void chooseColor(QPushButton* button, QColor& color);
    void chooseTextAlign(int alignment);
    void pickPicture();
    void okClicked();

    QString tableName_;
    TObject_Data record_;
    bool editing_ = false;

    QListWidget* kinds_ = nullptr;
    QRadioButton* front_ = nullptr;
    QRadioButton* back_ = nullptr;
    QListWidget* fields_ = nullptr;
    QLineEdit* label_ = nullptr;
    QFontComboBox* fontName_ = nullptr;
    QSpinBox* fontSize_ = nullptr;
    QToolButton* bold_ = nullptr;
    QToolButton* italic_ = nullptr;
    QToolButton* underline_ = nullptr;
    QToolButton* alignButtons_[3] = {};   // left, centre, right
    QPushButton* fontColor_ = nullptr;
    QPushButton* backColor_ = nullptr;
    QPushButton* borderColor_ = nullptr;
    QComboBox* borderStyle_ = nullptr;
    QComboBox* align_ = nullptr;
    QSpinBox* rotation_ = nullptr;
    QComboBox* barcode_ = nullptr;
    QCheckBox* hideZero_ = nullptr;
    QCheckBox* autoWidth_ = nullptr;
    QCheckBox* stretchText_ = nullptr;
    QCheckBox* rtlReading_ = nullptr;
    QCheckBox* wysiwyg_ = nullptr;
    QCheckBox* wordWrap_ = nullptr;
    QCheckBox* stretch_ = nullptr;
    QCheckBox* center_ = nullptr;
    QCheckBox* aspect_ = nullptr;
    QCheckBox* transparent_ = nullptr;
    QCheckBox* autoSize_ = nullptr;
    QPushButton* pictureButton_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    TLabelPanel* sample_ = nullptr;
    TImagePanel* picture_ = nullptr;
    QWidget* fontGroup_ = nullptr;
    QWidget* textOptions_ = nullptr;
    QWidget* pictureGroup_ = nullptr;
    QWidget* fieldGroup_ = nullptr;
    QWidget* labelGroup_ = nullptr;
    QWidget* borderGroup_ = nullptr;
    QWidget* rotationGroup_ = nullptr;
    QWidget* barcodeGroup_ = nullptr;
    QWidget* pictureOptions_ = nullptr;
    QFormLayout* form_ = nullptr;
    QColor fontColorValue_;
    QColor backColorValue_;
    QColor borderColorValue_;
};

// New element: true with the record filled on OK; the record is untouched on Cancel.
bool AskNewField(const QString& tableName, TObject_Data& element);
// An existing element, shown with its values; same result rules.
bool AskEditField(const QString& tableName, TObject_Data& element);

} // namespace prismara
