#pragma once

// The picture editor's state and commands without any window: the work
// picture, the one undo copy, the selection and the command words. The
// editor window shows it; the tests drive it directly.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QRectF>
#include <QString>

#include <functional>
#include <optional>

namespace prismara::editor {

// Select mode: off when the program starts, kept from one editor to the next.
bool SelectMode();
void SetSelectMode(bool on);

// A dragged rectangle: corners ordered, cut at the picture's edges.
QRectF DragRectangle(QPointF a, QPointF b, QSize picture);

class EditorDocument {
public:
    // Runs a dialog command on the region; true for OK (the region then holds
    // the dialog's picture). Unknown to the document: the window's dialogs.
    using DialogRunner = std::function<bool(const QString& word, QImage& region, const QRect& selection)>;

    const QImage& Picture() const { return picture_; }
    void SetPicture(const QImage& picture);
    const QImage& UndoCopy() const { return undo_; }
    bool CommandRan() const { return commandRan_; }
    bool Modified() const { return modified_; }
    void SetModified(bool modified) { modified_ = modified; }

    // The selection in picture coordinates, as the view holds it.
    const std::optional<QRectF>& Selection() const { return selection_; }
    // Creates or moves the selection; nothing while select mode is off.
    void Select(const QRectF& rect);
    void SelectAll();
    void Deselect() { selection_.reset(); }
    // Whole pixels (left and top rounded up, right and bottom down) within
    // the picture; empty without a selection.
    QRect SelectionPixels() const;

    // Runs one command word (any letter case) on the selection or the whole
    // picture, after taking the undo copy. A failure (an exception) leaves
    // the picture as it was and is passed on.
    void RunImageCommand(const QString& word, const DialogRunner& dialogs = {});

    // Direct commands; each takes the undo copy too, so Undo after a crop
    // gives back the picture from before the crop.
    void Greyscale();
    void Crop();
    // Replaces the whole picture (skew, resize results).
    void ReplaceWhole(const QImage& picture);
    void Undo();
    // "Paste As New Image": the clipboard's picture replaces the whole
    // picture and the selection goes; false (nothing changed) when the
    // clipboard holds no picture. Throws ClipboardError as a paste does.
    bool PasteAsNewImage();
    // The text tool: writes text with its top-left corner at point. False
    // when there is no picture to write on.
    bool DrawText(const QString& text, const QFont& font, const QColor& color, QPoint at);

    // A live preview: at rect when there is a selection, else the whole
    // picture.
    void ShowPreview(const QImage& result, const QRect& rect);
    // Draws a region's top-left part into the picture at rect, clipped.
    void WriteRegion(const QImage& region, const QRect& rect);

    static bool IsDialogWord(const QString& word);

private:
    QImage picture_;
    QImage undo_;
    std::optional<QRectF> selection_;
    bool commandRan_ = false;
    bool modified_ = false;
};

// Zoom box texts.
// "Fit" is handled by the caller; other texts lose their last character,
// read as a whole number (0 when not one), limited to 10..1600, / 100.
double ZoomFromBoxText(const QString& text);
// Zoom In / Out from the box text (decimal before its last character):
// doubled up to 16 or halved down to 0.125; nothing when it is not a number.
std::optional<double> ZoomStep(const QString& text, bool in);
QString ZoomBoxText(double factor);
double FitFactor(QSize viewport, QSize picture);

} // namespace prismara::editor
