#pragma once

// The text tool's dialog: the words to write on the picture, their font,
// size and colour. The editor draws them where the operator clicked.

#include <QColor>
#include <QDialog>
#include <QFont>

class QFontComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace prismara::editor {

class TTextToolForm : public QDialog {
    Q_OBJECT
public:
    explicit TTextToolForm(QWidget* parent = nullptr);

    QLineEdit* TextEdit() const { return text_; }
    QFontComboBox* FontBox() const { return font_; }
    QSpinBox* SizeBox() const { return size_; }
    QPushButton* ColorButton() const { return colorButton_; }

    QString Text() const;
    // The chosen family at the chosen pixel size.
    QFont ChosenFont() const;
    QColor Color() const { return color_; }
    void SetColor(const QColor& color);

public slots:
    // Refuses an empty text with a message; the dialog stays open.
    void accept() override;

private:
    QLineEdit* text_;
    QFontComboBox* font_;
    QSpinBox* size_;
    QPushButton* colorButton_;
    QColor color_ = Qt::black;
};

} // namespace prismara::editor
