#pragma once

// Pieces the editor's tool dialogs share: texts in the interface language,
// a bar with its number box, the OK/Cancel row and a picture preview.

#include <QDialog>
#include <QDialogButtonBox>
#include <QImage>
#include <QLabel>
#include <QWidget>

#include <functional>

class QDialogButtonBox;
class QLineEdit;
class QSlider;

namespace prismara::editor {

// The English or the Arabic text, by the interface language.
QString Bi(const char* english, const char* arabic);

// A horizontal bar with the box that shows its position. Enter in the box,
// leaving it, or OK reads it (Arabic-Indic digits too; not a number counts
// as 0), limits it to the range and moves the bar.
class BarWithBox : public QWidget {
    Q_OBJECT
public:
    BarWithBox(const QString& caption, int min, int max, int position, QWidget* parent = nullptr);
    QSlider* Bar() const { return bar_; }
    QLineEdit* Box() const { return box_; }
    QLabel* Caption() const { return caption_; }
    int Value() const;
    void SetValue(int value);
    void SetRange(int min, int max);
    // How the box shows a position (default: the whole number).
    void SetBoxText(std::function<QString(int)> format);
    // How the box is read (default: a whole number).
    void SetBoxReader(std::function<int(const QString&)> read);
    // Reads the box into the bar now.
    void Commit();

signals:
    void Changed(int value);

private:
    void ShowPosition();
    QLabel* caption_;
    QSlider* bar_;
    QLineEdit* box_;
    std::function<QString(int)> format_;
    std::function<int(const QString&)> read_;
};

// OK and Cancel (Enter and Esc) wired to accept and reject.
QDialogButtonBox* OkCancelRow(QDialog* dialog);

// A label that shows a picture scaled into its size, nearest neighbour.
class PicturePreview : public QLabel {
public:
    explicit PicturePreview(QSize size, QWidget* parent = nullptr);
    void Show(const QImage& picture);
};

// Where a live-preview dialog sends each new result (the editor draws it
// into its work picture).
using PreviewSink = std::function<void(const QImage& result)>;

} // namespace prismara::editor
