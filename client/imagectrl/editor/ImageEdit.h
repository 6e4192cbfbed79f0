#pragma once

// The picture editor window: one picture, one selection, one undo copy,
// the command words of EditorDocument behind menus and a toolbar, and the
// tool dialogs. EditImageFile is the one way in.

#include "client/imagectrl/editor/EditorDocument.h"

#include <QDialog>

#include <memory>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QMenuBar;

namespace prismara::editor {

class ImageView;
class TBinaryCTRLForm;
class TBlendCtrlForm;
class TContrastCTRLForm;
class TEffectsCTRLForm;
class THistogramCTRLForm;
class TPropertiesCTRLForm;
class TResizeCtrlForm;
class TRotateCTRLForm;
class TSelectionForm;
class TSkewCTRLForm;
class TTextToolForm;
class Tconvctrlform;
class TcoloradjCTRLForm;

class TTImageEdit_ : public QDialog {
    Q_OBJECT
public:
    explicit TTImageEdit_(QWidget* parent = nullptr);
    ~TTImageEdit_() override;

    // Loads a picture file (any readable format) as the work picture. A
    // missing file, or noLoad, leaves the picture and disables Undo.
    void LoadImageFile(const QString& fileName, bool noLoad = false);
    QString CurrentFileName() const { return fileName_; }

    // Runs a command word through the document with the editor's dialogs,
    // reporting failures in the error box.
    void RunImageCommand(const QString& word);
    // Writes the picture to fileName, encoded by its extension.
    void Save(const QString& fileName);

    EditorDocument& Document() { return document_; }
    ImageView* View() const { return view_; }
    QComboBox* ZoomBox() const { return zoom_; }
    QLabel* PointerStatus() const { return pointer_; }
    // The editor's action with this object name ("actUndo", "actCrop", ...).
    QAction* Action(const QString& name) const;

    // The tool dialogs, for tests that answer them.
    TContrastCTRLForm* ContrastDialog() const { return contrast_; }
    TEffectsCTRLForm* EffectsDialog() const { return effects_; }
    TRotateCTRLForm* RotateDialog() const { return rotate_; }
    Tconvctrlform* ConvolutionDialog() const { return convolution_; }
    TBinaryCTRLForm* BinaryDialog() const { return binary_; }
    TcoloradjCTRLForm* ColorDialog() const { return color_; }
    TSkewCTRLForm* SkewDialog() const { return skew_; }
    TResizeCtrlForm* ResizeDialog() const { return resize_; }
    TSelectionForm* SelectionDialog() const { return selection_; }
    TTextToolForm* TextDialog() const { return text_; }

    // Relabels and mirrors the editor and its tool windows in the language
    // of the direction (right to left: Arabic). The editor also follows the
    // application's direction when it changes while the editor is open.
    void SwitchLanguage(Qt::LayoutDirection direction);
    // "Paste As New Image": the clipboard picture becomes the whole picture.
    void PasteAsNewImage();
    // The text tool's click: asks for the text and writes it at point.
    void WriteTextAt(QPoint point);

public slots:
    void accept() override; // OK: the picture as a new PNG in the Temp folder
    void reject() override; // Cancel, Esc and closing ask about unsaved changes

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void BuildMenus(QMenuBar* menus);
    QAction* AddAction(const QString& name, const QString& text, std::function<void()> run,
                       const QKeySequence& keys = {});
    bool RunDialog(const QString& word, QImage& region, const QRect& selection);
    void Refresh();
    bool CloseQuery();
    void ApplyZoomText(const QString& text);
    void ZoomBy(bool in);
    void FitToScreen();
    void SetZoom(double factor, const QString& text);
    void OpenFiles();
    void SaveAs();

    EditorDocument document_;
    QString fileName_;
    ImageView* view_ = nullptr;
    QComboBox* zoom_ = nullptr;
    QLabel* pointer_ = nullptr;
    QAction* undo_ = nullptr;
    bool closing_ = false;

    TResizeCtrlForm* resize_;
    TContrastCTRLForm* contrast_;
    TRotateCTRLForm* rotate_;
    TSkewCTRLForm* skew_;
    TPropertiesCTRLForm* properties_;
    TEffectsCTRLForm* effects_;
    Tconvctrlform* convolution_;
    TSelectionForm* selection_;
    TBinaryCTRLForm* binary_;
    TcoloradjCTRLForm* color_;
    THistogramCTRLForm* histogram_;
    TBlendCtrlForm* blend_;
    TTextToolForm* text_;
    // The tool windows that follow the interface language (the resize
    // dialog stays English).
    std::vector<QDialog*> followers_;
};

// Opens the editor on fileName (empty for a new picture). On OK returns
// true with fileName naming the new PNG in the Temp folder; otherwise
// false with fileName empty. With askCamera and no camera program set up
// (GenSetting/CameraFileExe) it returns false at once, leaving fileName.
bool EditImageFile(QString& fileName, bool askCamera);

} // namespace prismara::editor
