/*
 * Builds the picture editor's window and ties its menus, toolbar and tool dialogs to one
 * EditorDocument. An action either sends a command word to the document, which calls back into
 * RunDialog for words that need a dialog, or changes the document directly and refreshes the view.
 * Ok writes the picture to a new PNG in the temp folder, and EditImageFile hands that name to its
 * caller. Cancel and closing pass through CloseQuery first, and closing_ records that the question
 * is settled so it is not asked twice.
 */
#include "client/imagectrl/editor/ImageEdit.h"

#include "client/imagectrl/editor/ImageView.h"
#include "platform/imaging/PixelLimit.h"
#include "client/imagectrl/editor/dialogs/FilterDialogs.h"
#include "client/imagectrl/editor/dialogs/GeometryDialogs.h"
#include "client/imagectrl/editor/dialogs/InfoDialogs.h"
#include "client/imagectrl/editor/dialogs/LiveDialogs.h"
#include "client/imagectrl/editor/dialogs/TextToolDialog.h"
#include "client/imagectrl/editor/EditorLanguage.h"
#include "framework/core/AppPaths.h"
#include "framework/core/IniSettings.h"
#include "framework/ui/GuardedSlot.h"
#include "framework/ui/Messages.h"
#include "framework/ui/Q11FormMsg.h"
#include "platform/imaging/PictureFiles.h"

#include "client/imagectrl/editor/ops/Pixels.h"

#include <QActionGroup>
#include <QApplication>
#include <QBuffer>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace prismara::editor {

namespace {

class EditorError : public std::runtime_error {
public:
    // toStdString gives UTF-8, so Arabic messages survive the way through what().
    explicit EditorError(const QString& text) : std::runtime_error(text.toStdString()) {}
};

QIcon ToolIcon(QStyle* style, QStyle::StandardPixmap pixmap) { return style->standardIcon(pixmap); }

QIcon TextToolIcon()
{
    QPixmap pixmap(16, 16);
    // A new QPixmap has undefined content, so it is cleared before the letter is drawn.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QFont font = painter.font();
    font.setPixelSize(15);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral("T"));
    return QIcon(pixmap);
}

} // namespace

TTImageEdit_::TTImageEdit_(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TImageEdit_"));
    // A direction set explicitly no longer follows the application's by itself; event() passes
    // later changes on.
    setLayoutDirection(QApplication::layoutDirection());
    // CustomizeWindowHint drops the default window buttons, leaving a title bar with just its
    // text.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(694, 490);

    // The caption panel with OK and Cancel.
    auto* caption = new QWidget(this);
    caption->setObjectName(QStringLiteral("captionPanel"));
    caption->setAutoFillBackground(true);
    caption->setBackgroundRole(QPalette::Highlight);
    auto* title = new QLabel(Bi("Edit Picture", "تحرير الصورة"), caption);
    title->setForegroundRole(QPalette::HighlightedText);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    auto* ok = new QPushButton(Bi("Ok", "موافق"), caption);
    ok->setObjectName(QStringLiteral("btnOk"));
    auto* cancel = new QPushButton(Bi("Cancel", "إلغاء"), caption);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    // In a dialog, Enter presses an auto-default button. With these off, Enter in the zoom box
    // does not also press Ok or Cancel.
    ok->setAutoDefault(false);
    cancel->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, GuardedSlot(QStringLiteral("ImageEdit"), [this] { accept(); }));
    connect(cancel, &QPushButton::clicked, this, GuardedSlot(QStringLiteral("ImageEdit"), [this] { reject(); }));
    auto* captionRow = new QHBoxLayout(caption);
    captionRow->setContentsMargins(8, 2, 4, 2);
    captionRow->addWidget(title, 1);
    captionRow->addWidget(ok);
    captionRow->addWidget(cancel);

    view_ = new ImageView(document_, this);
    auto* menus = new QMenuBar(this);
    // Must come before the toolbar, which looks up actOpen among the actions made here.
    BuildMenus(menus);

    // The toolbar.
    auto* tools = new QToolBar(this);
    tools->setIconSize(QSize(16, 16));
    tools->addAction(Action(QStringLiteral("actOpen")));
    auto* group = new QActionGroup(this);
    QAction* arrow = AddAction(QStringLiteral("TBSArrow"), Bi("Arrow", "سهم"), [this] {
        // Select mode belongs to the whole process, so this choice also holds for the next editor.
        view_->SetArrowTool(true);
        SetSelectMode(false);
    });
    QAction* select = AddAction(QStringLiteral("TBSSelect"), Bi("Select All", "تحديد"), [this] {
        view_->SetArrowTool(false);
        SetSelectMode(true);
    });
    arrow->setIcon(ToolIcon(style(), QStyle::SP_ArrowUp));
    select->setIcon(ToolIcon(style(), QStyle::SP_DialogApplyButton));
    QAction* textTool = AddAction(QStringLiteral("TBSText"), Bi("Text", "نص"), [this] {
        view_->SetArrowTool(true);
        view_->SetTextTool(true);
    });
    textTool->setIcon(TextToolIcon());
    // Connected after the actions' own handlers, so choosing either tool ends the text tool as the
    // last step.
    for (QAction* a : {arrow, select})
        connect(a, &QAction::triggered, this, [this] { view_->SetTextTool(false); });
    for (QAction* a : {arrow, select, textTool}) {
        a->setCheckable(true);
        // The group is exclusive, so checking one tool unchecks the other two.
        group->addAction(a);
        tools->addAction(a);
    }
    // setChecked does not emit triggered, so the arrow's handler does not run here and select mode
    // keeps its value.
    arrow->setChecked(true);
    QAction* flipV = AddAction(QStringLiteral("ToolButton15"), Bi("Flip Vertical", "قلب عمودي"),
                               [this] { RunImageCommand(QStringLiteral("FLIPVERTICAL")); });
    QAction* flipH = AddAction(QStringLiteral("ToolButton16"), Bi("Flip Horizontal", "قلب أفقي"),
                               [this] { RunImageCommand(QStringLiteral("FLIPHORIZONTAL")); });
    flipV->setIcon(ToolIcon(style(), QStyle::SP_ArrowDown));
    flipH->setIcon(ToolIcon(style(), QStyle::SP_ArrowForward));
    tools->addAction(flipV);
    tools->addAction(flipH);
    zoom_ = new QComboBox(this);
    zoom_->setObjectName(QStringLiteral("ComboBox1"));
    zoom_->setEditable(true);
    for (int p : {10, 25, 50, 75, 100, 125, 150, 200, 400, 800, 1600})
        zoom_->addItem(QStringLiteral("%1%").arg(p));
    // The same in both languages: ApplyZoomText compares with exactly this text, and relabelling
    // leaves editable combo boxes alone.
    zoom_->addItem(QStringLiteral("Fit"));
    zoom_->setCurrentText(QStringLiteral("100%"));
    zoom_->setMinimumWidth(80);
    // textActivated fires for the user's choice or Enter, not for setCurrentText, so SetZoom can
    // write the box without coming back here.
    connect(zoom_, &QComboBox::textActivated, this, GuardedSlot(QStringLiteral("Zoom"), [this](const QString& t) { ApplyZoomText(t); }));
    tools->addSeparator();
    tools->addWidget(zoom_);

    // The status bar: pointer position, then two spare panels.
    auto* status = new QStatusBar(this);
    pointer_ = new QLabel(status);
    pointer_->setFixedWidth(180);
    status->addWidget(pointer_);
    for (int i = 0; i < 2; ++i) {
        auto* spare = new QLabel(status);
        spare->setFixedWidth(50);
        status->addWidget(spare);
    }
    connect(view_, &ImageView::PointerMoved, this,
            [this](QPoint p) { pointer_->setText(QStringLiteral("x:%1 - y:%2").arg(p.x()).arg(p.y())); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(caption);
    layout->addWidget(menus);
    layout->addWidget(tools);
    layout->addWidget(view_, 1);
    layout->addWidget(status);

    // The tool windows, made once per editor.
    resize_ = new TResizeCtrlForm(this);
    contrast_ = new TContrastCTRLForm(this);
    rotate_ = new TRotateCTRLForm(this);
    skew_ = new TSkewCTRLForm(this);
    properties_ = new TPropertiesCTRLForm(this);
    effects_ = new TEffectsCTRLForm(this);
    convolution_ = new Tconvctrlform(this);
    selection_ = new TSelectionForm(this);
    binary_ = new TBinaryCTRLForm(this);
    color_ = new TcoloradjCTRLForm(this);
    histogram_ = new THistogramCTRLForm(this);
    blend_ = new TBlendCtrlForm(this);
    text_ = new TTextToolForm(this);
    // Collects the tool dialogs that did not set a direction of their own. This has to follow
    // their creation and happen once: setLayoutDirection sets this same attribute, so a later test
    // would leave out the dialogs already switched.
    for (QDialog* tool : findChildren<QDialog*>(Qt::FindDirectChildrenOnly))
        if (!tool->testAttribute(Qt::WA_SetLayoutDirection))
            followers_.push_back(tool);
    connect(view_, &ImageView::TextPointChosen, this,
            GuardedSlot(QStringLiteral("ImageEdit"), [this](QPoint p) { WriteTextAt(p); }));
    setWindowTitle(Bi("Edit Picture", "تحرير الصورة"));
}

TTImageEdit_::~TTImageEdit_() = default;

// Finds an action by the object name AddAction gave it; null when there is none.
QAction* TTImageEdit_::Action(const QString& name) const { return findChild<QAction*>(name); }

// Makes a named action owned by the window and runs its function under GuardedSlot. The caller
// decides whether it also goes into a menu or the toolbar; without that, just its keys or a lookup
// by name reach it.
QAction* TTImageEdit_::AddAction(const QString& name, const QString& text, std::function<void()> run,
                                 const QKeySequence& keys)
{
    auto* action = new QAction(text, this);
    action->setObjectName(name);
    if (!keys.isEmpty()) {
        action->setShortcut(keys);
        addAction(action); // hidden entries' keys still act
    }
    connect(action, &QAction::triggered, this, GuardedSlot(QStringLiteral("ImageEdit"), [run] { run(); }));
    return action;
}

void TTImageEdit_::BuildMenus(QMenuBar* menus)
{
    // The returned function keeps the bare pointer, so word must be a string literal or live as
    // long as the action.
    auto command = [this](const char* word) { return [this, word] { RunImageCommand(QString::fromLatin1(word)); }; };

    QMenu* edit = menus->addMenu(Bi("&Edit", "&تحرير"));
    undo_ = AddAction(QStringLiteral("actUndo"), Bi("&Undo", "&تراجع"), [this] {
        document_.Undo();
        Refresh();
    }, QKeySequence::Undo);
    edit->addAction(undo_);
    edit->addAction(AddAction(QStringLiteral("actSelectAll"), Bi("&Select All", "تحديد ال&كل"), [this] {
        document_.SelectAll();
        Refresh();
    }));
    edit->addAction(AddAction(QStringLiteral("actDeselect"), Bi("&Deselect", "إلغاء الت&حديد"), [this] {
        document_.Deselect();
        Refresh();
    }));
    edit->addAction(AddAction(QStringLiteral("actDefineSelection"), Bi("Define Selection...", "تعريف التحديد..."), [this] {
        // The old selection goes first. With select mode off SelectAll does nothing, so none is
        // left then.
        document_.Deselect();
        document_.SelectAll();
        // The rectangle comes back through Select, so it too takes effect only while select mode
        // is on.
        selection_->Prepare(document_.Picture().size(), [this](const QRectF& r) {
            document_.Select(r);
            Refresh();
        });
        selection_->exec();
    }));
    // Hidden entries: their keys act.
    AddAction(QStringLiteral("actCut"), Bi("Cu&t", "&قص"), [this] {
        // Copying leaves the picture unchanged, so the undo copy CLEAR takes next still holds the
        // picture from before the cut, and one Undo brings it back.
        RunImageCommand(QStringLiteral("COPYTOCLIPBOARD"));
        RunImageCommand(QStringLiteral("CLEAR"));
    }, QKeySequence::Cut);
    AddAction(QStringLiteral("actCopy"), Bi("&Copy", "&نسخ"), command("COPYTOCLIPBOARD"), QKeySequence::Copy);
    AddAction(QStringLiteral("actPaste"), Bi("&Paste", "&لصق"), command("PASTEFROMCLIPBOARD"), QKeySequence::Paste);
    AddAction(QStringLiteral("actClear"), Bi("&Clear", "م&سح"), command("CLEAR"));
    edit->addSeparator();
    edit->addAction(AddAction(QStringLiteral("actPasteNew"), Bi("Paste As New &Image", "لصق ك&صورة جديدة"),
                              [this] { PasteAsNewImage(); }, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V)));
    AddAction(QStringLiteral("actOpen"), Bi("Open", "فتح"), [this] { OpenFiles(); })->setIcon(ToolIcon(style(), QStyle::SP_DialogOpenButton));
    AddAction(QStringLiteral("actSave"), Bi("&Save", "&حفظ"), [this] { Save(fileName_); });
    AddAction(QStringLiteral("actSaveAs"), Bi("Save &As...", "حفظ &باسم..."), [this] { SaveAs(); });
    AddAction(QStringLiteral("actResize"), Bi("&Resize...", "تغيير ال&حجم..."), [this] {
        // A picture the resize dialog turns down ends the command before the dialog opens.
        if (!resize_->SetPicture(document_.Picture()))
            return;
        if (resize_->exec() == QDialog::Accepted) {
            document_.ReplaceWhole(resize_->Result());
            Refresh();
        }
    });
    AddAction(QStringLiteral("actAutoLevels"), Bi("Auto Levels", "مستويات تلقائية"), command("HISTOSTRETCH"));
    AddAction(QStringLiteral("actProperties"), Bi("Image Properties...", "خصائص الصورة..."), [this] {
        properties_->Prepare(document_.Picture(), fileName_);
        properties_->exec();
    });
    AddAction(QStringLiteral("actArithmetic"), Bi("Arithmetic", "عمليات حسابية"), [this] { blend_->exec(); });
    AddAction(QStringLiteral("actConvolution"), Bi("Convolution", "مرشح الالتفاف"), command("CONVOLUTION"));

    QMenu* image = menus->addMenu(Bi("&Image", "&صورة"));
    image->addAction(AddAction(QStringLiteral("actCrop"), Bi("&Crop", "&قص الحواف"), [this] {
        document_.Crop();
        Refresh();
    }));
    image->addAction(AddAction(QStringLiteral("actRotate"), Bi("Ro&tate...", "ت&دوير..."), command("TRANSLATE")));
    image->addAction(AddAction(QStringLiteral("actSkew"), Bi("Skew", "إمالة"), [this] {
        skew_->SetPicture(document_.Picture());
        if (skew_->exec() == QDialog::Accepted) {
            const QImage result = skew_->Result();
            // Tested before ReplaceWhole, which would otherwise put an empty picture in place of
            // the work picture.
            if (result.isNull())
                throw EditorError(Bi("The corners do not make a picture.", "الزوايا لا تكوّن صورة."));
            document_.ReplaceWhole(result);
            Refresh();
        }
    }));
    image->addAction(AddAction(QStringLiteral("actAutoContrast"), QStringLiteral("AutoContrast"), command("AUTOCONTRAST")));
    image->addAction(AddAction(QStringLiteral("actContrast"), Bi("Adjust C&ontrast...", "ضبط ال&تباين..."),
                               command("CONTRASTBRIGHTNESSGAMMA")));
    image->addAction(AddAction(QStringLiteral("actAdjustColor"), Bi("&Adjust Color...", "ضبط الأ&لوان..."), command("ADJUSTCOLOR")));
    QMenu* convert = image->addMenu(Bi("Convert to...", "تحويل إلى..."));
    convert->addAction(AddAction(QStringLiteral("actGreyscale"), Bi("Greyscale", "تدرج رمادي"), [this] {
        document_.Greyscale();
        Refresh();
    }));
    convert->addAction(AddAction(QStringLiteral("actBinary"), Bi("Binary", "أبيض وأسود"), command("BINARIZE")));

    QMenu* filters = menus->addMenu(Bi("Fi&lters", "م&رشحات"));
    filters->addAction(AddAction(QStringLiteral("actInvert"), Bi("Invert", "عكس الألوان"), command("INVERT")));
    filters->addAction(AddAction(QStringLiteral("actGallery"), Bi("Filter Gallery", "معرض المرشحات"), command("EFFECT")));
    filters->addMenu(Bi("Blur", "تمويه"))
        ->addAction(AddAction(QStringLiteral("actBlur"), Bi("Blur", "تمويه"), command("BLURMORE")));
    filters->addMenu(Bi("Sharpen", "توضيح"))
        ->addAction(AddAction(QStringLiteral("actSharpen"), Bi("Sharpen", "توضيح"), command("SHARPEN")));

    QMenu* view = menus->addMenu(Bi("&View", "&عرض"));
    view->addAction(AddAction(QStringLiteral("actZoomOut"), Bi("Zoom Out", "تصغير"), [this] { ZoomBy(false); }));
    view->addAction(AddAction(QStringLiteral("actZoomIn"), Bi("Zoom In", "تكبير"), [this] { ZoomBy(true); }));
    view->addAction(AddAction(QStringLiteral("actFit"), Bi("Fit to Screen", "ملاءمة الشاشة"), [this] { FitToScreen(); }));
    view->addAction(AddAction(QStringLiteral("actActual"), Bi("Actual Pixels", "الحجم الفعلي"),
                              [this] { SetZoom(1.0, QStringLiteral("100%")); }));
    view->addSeparator();
    view->addAction(AddAction(QStringLiteral("actHistogram"), Bi("Histogram...", "المدرج التكراري..."), [this] {
        histogram_->SetPicture(document_.Picture());
        histogram_->exec();
    }));
}

void TTImageEdit_::Refresh() { view_->Refresh(); }

void TTImageEdit_::PasteAsNewImage()
{
    if (!document_.PasteAsNewImage())
        throw EditorError(Bi("The clipboard holds no picture.", "لا تحوي الحافظة صورة."));
    // LoadImageFile switches Undo off when it has nothing to load, so it is switched on again once
    // an edit has stored an undo copy.
    undo_->setEnabled(true);
    Refresh();
}

void TTImageEdit_::WriteTextAt(QPoint point)
{
    // Asked before the dialog opens, so nobody types a text that has nowhere to go.
    if (document_.Picture().isNull())
        throw EditorError(Bi("There is no picture to write on.", "لا توجد صورة للكتابة عليها."));
    if (text_->exec() != QDialog::Accepted)
        return;
    // An empty text makes DrawText return false with nothing changed, and the steps below do no
    // harm then.
    document_.DrawText(text_->Text(), text_->ChosenFont(), text_->Color(), point);
    undo_->setEnabled(true);
    Refresh();
}

void TTImageEdit_::SwitchLanguage(Qt::LayoutDirection direction)
{
    // Setting the direction the window already has sends no change event, so nothing is relabelled
    // in that case.
    setLayoutDirection(direction);   // changeEvent relabels
}

void TTImageEdit_::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LayoutDirectionChange) {
        const Qt::LayoutDirection direction = layoutDirection();
        // Qt passes a direction on to child widgets but not to child windows, so the tool dialogs
        // get it one by one. The constructor's own setLayoutDirection can lead here too, while the
        // list is still empty.
        for (QDialog* tool : followers_)
            tool->setLayoutDirection(direction);
        // The tool dialogs are children of this window, so this one call relabels them as well. A
        // title that is a file name has no twin and stays.
        RelabelInLanguage(this, direction == Qt::RightToLeft);
    }
    QDialog::changeEvent(event);
}

bool TTImageEdit_::event(QEvent* event)
{
    // The constructor set the direction explicitly, so QWidget would not take over the
    // application's new one.
    if (event->type() == QEvent::ApplicationLayoutDirectionChange)
        SwitchLanguage(QApplication::layoutDirection());
    return QDialog::event(event);
}

void TTImageEdit_::LoadImageFile(const QString& fileName, bool noLoad)
{
    // Name and title are set even when nothing is loaded, so the editor can start empty under a
    // name still to be written.
    fileName_ = fileName;
    setWindowTitle(fileName);
    if (noLoad || !QFileInfo::exists(fileName)) {
        undo_->setEnabled(false);
        return;
    }
    // The size is read without decoding the pixels, so an oversized picture is refused before
    // memory is spent on it. Some formats do not tell their size; those go straight on to
    // readPictureFile.
    const QSize size = QImageReader(fileName).size();
    if (size.isValid() && !imaging::WithinPixelLimit(size))
        throw EditorError(Bi("The picture is larger than the editor can hold.", "الصورة أكبر مما يستطيع المحرر تحميله."));
    document_.SetPicture(imaging::readPictureFile(fileName));
    view_->Refresh();
}

// Runs the tool dialog for a dialog word. True means region now holds the dialog's result; on
// false region is untouched and the document restores its undo copy.
bool TTImageEdit_::RunDialog(const QString& word, QImage& region, const QRect& selection)
{
    auto live = [&](LivePreviewDialog* dialog) {
        dialog->SetPicture(region);
        // The selection is captured by value, so the sink does not depend on the caller's
        // reference.
        dialog->SetPreviewSink([this, selection](const QImage& result) {
            document_.ShowPreview(result, selection);
            view_->Refresh();
        });
        const bool ok = dialog->exec() == QDialog::Accepted;
        // The dialog outlives this call. A sink left in place would draw later changes at this
        // command's selection.
        dialog->SetPreviewSink({});
        if (ok)
            region = dialog->Result();
        return ok;
    };
    const auto is = [&](const char* name) { return word.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    if (is("EFFECT")) {
        effects_->SetPicture(region);
        if (effects_->exec() != QDialog::Accepted)
            return false;
        region = effects_->Result();
        return true;
    }
    if (is("TRANSLATE")) {
        rotate_->SetPicture(region);
        if (rotate_->exec() != QDialog::Accepted)
            return false;
        region = rotate_->Result();
        return true;
    }
    if (is("CONVOLUTION")) {
        convolution_->SetPicture(region);
        if (convolution_->exec() != QDialog::Accepted)
            return false;
        region = convolution_->Result();
        return true;
    }
    if (is("ADJUSTCOLOR"))
        return live(color_);
    if (is("BINARIZE"))
        return live(binary_);
    // What remains is CONTRASTBRIGHTNESSGAMMA, because the document calls in only for words
    // IsDialogWord accepts. A new dialog word needs a branch above as well as its entry there, or
    // it opens this dialog.
    return live(contrast_);
}

void TTImageEdit_::RunImageCommand(const QString& word)
{
    RunGuarded(QStringLiteral("ImageEdit"), [&] {
        try {
            document_.RunImageCommand(word, [this](const QString& w, QImage& region, const QRect& selection) {
                return RunDialog(w, region, selection);
            });
        } catch (...) {
            // The picture may have changed before the failure, so the view is brought up to date
            // before the exception goes on to RunGuarded.
            view_->Refresh();
            throw;
        }
        view_->Refresh();
    });
}

void TTImageEdit_::Save(const QString& fileName)
{
    // With no format given, the writer chooses it by the file name's suffix.
    QImageWriter writer(fileName);
    if (!writer.canWrite() || !writer.write(document_.Picture()))
        throw EditorError(Bi("The picture could not be saved as ", "تعذر حفظ الصورة باسم ") + fileName + QStringLiteral(": ") +
                          writer.errorString());
    // Reached only after a successful write; a failed save leaves the picture marked as changed.
    document_.SetModified(false);
}

void TTImageEdit_::SaveAs()
{
    const QString name = QFileDialog::getSaveFileName(this, Bi("Save As", "حفظ باسم"), fileName_,
                                                      Bi("Pictures (*.jpg *.png *.bmp *.tif)", "الصور (*.jpg *.png *.bmp *.tif)"));
    // Cancel throws instead of returning, which is how CloseQuery learns that nothing was saved.
    if (name.isEmpty())
        throw EditorError(QStringLiteral("Operation aborted"));
    QString chosen = name;
    // The suffix picks the format, so "photo" becomes "photo.jpg" while "photo.png" stays.
    if (QFileInfo(chosen).suffix().isEmpty())
        chosen += QStringLiteral(".jpg");
    fileName_ = chosen;
    setWindowTitle(chosen);
    Save(chosen);
}

void TTImageEdit_::OpenFiles()
{
    const QStringList names = QFileDialog::getOpenFileNames(this, Bi("Open", "فتح"), QDir::currentPath(),
                                                            Bi("Pictures (*.png *.jpg *.jpeg *.bmp *.gif *.tif *.tiff)",
                                                               "الصور (*.png *.jpg *.jpeg *.bmp *.gif *.tif *.tiff)"));
    // The editor holds one picture, so each name replaces the one before and the last existing
    // file stays on show. A file that fails to load ends the loop.
    for (const QString& name : names)
        if (QFileInfo::exists(name)) {
            LoadImageFile(name);
            fileName_ = QFileInfo(name).fileName();
            setWindowTitle(fileName_);
        }
    if (!names.isEmpty())
        RunImageCommand(QStringLiteral("HISTOGRAM"));
}

// Ok: writes the picture to a new file and closes. Every failure throws before QDialog::accept, so
// the editor stays open with its picture.
void TTImageEdit_::accept()
{
    QDir().mkpath(TempFolder());
    const QString target = imaging::pictureTempFileName(QStringLiteral(".png"), TempFolder());
    // Straight to PNG: no lossy round trip through the source's format.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Encoded in memory first, so a picture that cannot be encoded leaves no file behind. Quality
    // 0 asks for the smallest file; PNG loses nothing by it.
    if (!document_.Picture().save(&buffer, "PNG", 0))
        throw EditorError(Bi("The picture could not be written.", "تعذرت كتابة الصورة."));
    imaging::writeNewFile(target, bytes);
    // EditImageFile returns this name to its caller.
    fileName_ = target;
    document_.SetModified(false);
    // Set before the base call, so a close event that follows finds the question settled.
    closing_ = true;
    QDialog::accept();
}

// Decides whether the editor may close, asking about unsaved changes when needed. False keeps it
// open: the user cancelled, or the save they asked for did not happen.
bool TTImageEdit_::CloseQuery()
{
    // Copying to the clipboard, for example, counts as a command run but changes nothing, so it
    // raises no question.
    if (closing_ || !document_.CommandRan() || !document_.Modified())
        return true;
    const int answer = AskYesNoCancel(Bi("Save Changes to ", "حفظ التغييرات في ")
                                      // Isolated: a Latin name keeps the "?" on the side the sentence ends.
                                      + QChar(0x2068) + fileName_ + QChar(0x2069) + QStringLiteral("?"));
    if (answer == TQ11FormMsg::kResultCancel)
        return false;
    // The dialog's Ok result stands for Yes here. An answer that is neither this nor Cancel closes
    // without saving.
    if (answer == TQ11FormMsg::kResultOk) {
        // Turns true only once SaveAs returns, so a cancelled or failed save keeps the editor
        // open.
        bool saved = false;
        RunGuarded(QStringLiteral("ImageEdit"), [&] {
            SaveAs();
            saved = true;
        });
        return saved;
    }
    return true;
}

// The Cancel button and the Esc key both end here.
void TTImageEdit_::reject()
{
    if (!CloseQuery())
        return;
    closing_ = true;
    QDialog::reject();
}

void TTImageEdit_::closeEvent(QCloseEvent* event)
{
    if (!CloseQuery()) {
        event->ignore();
        return;
    }
    // QDialog::closeEvent calls reject() on a visible dialog, which asks CloseQuery again; with
    // this set, the second call answers at once.
    closing_ = true;
    QDialog::closeEvent(event);
}

void TTImageEdit_::SetZoom(double factor, const QString& text)
{
    // The factor is applied as given; the text is only shown and is not read back here.
    view_->SetScale(factor);
    zoom_->setCurrentText(text);
}

void TTImageEdit_::ApplyZoomText(const QString& text)
{
    // Has to come first: read as a zoom text, "Fit" would lose its last letter, count as 0 and be
    // raised to 10%.
    if (text == QLatin1String("Fit"))
        FitToScreen();
    else
        view_->SetScale(ZoomFromBoxText(text));
    // Takes the keyboard away from the box, so the next keys go to the picture.
    view_->setFocus();
}

void TTImageEdit_::ZoomBy(bool in)
{
    // The step starts from the text in the box and not from the view's scale, so a typed value
    // counts even before Enter: "100%" becomes 2.0 and "200%".
    const auto factor = ZoomStep(zoom_->currentText(), in);
    if (!factor)
        throw EditorError(Bi("The zoom box does not hold a number.", "مربع التكبير لا يحوي رقما."));
    SetZoom(*factor, ZoomBoxText(*factor));
}

void TTImageEdit_::FitToScreen()
{
    // FitFactor takes 16 pixels off each side, so adding them here lets the picture fill the whole
    // viewport: 640 x 400 with a 1280 x 800 picture gives 0.5.
    const double factor = FitFactor(view_->viewport()->size() + QSize(16, 16), document_.Picture().size());
    // Only the text is rounded: a factor of 0.333 shows "33%" while the view keeps 0.333. The next
    // zoom step starts from the 33.
    SetZoom(factor, QStringLiteral("%1%").arg(RoundToInt(factor * 100)));
}

// Edits the named file and returns true with fileName set to the new PNG after Ok. An empty name
// opens an empty editor. With askCamera and no camera program in the settings it returns false and
// leaves fileName alone; the other false results clear it.
bool EditImageFile(QString& fileName, bool askCamera)
{
    if (askCamera && ReadIniSetting(QStringLiteral("GenSetting"), QStringLiteral("CameraFileExe"), QString()).toString().isEmpty())
        return false;
    // The active window is the parent, but the editor is destroyed here when the function ends,
    // after its file name has been read.
    auto editor = std::make_unique<TTImageEdit_>(QApplication::activeWindow());
    bool loaded = true;
    if (!fileName.isEmpty())
        loaded = RunGuarded(QStringLiteral("EditImageFile"), [&] { editor->LoadImageFile(fileName); });
    // A picture that failed to load never opens the editor.
    if (loaded && editor->exec() == QDialog::Accepted) {
        fileName = editor->CurrentFileName();
        return true;
    }
    fileName.clear();
    return false;
}

} // namespace prismara::editor
