/*
 * Runs the picture editing dialog around one viewer and its slide show, a list of picture files
 * with one entry on show. Turning or cropping writes a new temporary file and appends it as a new
 * entry, so the earlier picture stays reachable with Back. In camera mode the list starts empty,
 * and a timer polls the camera folder and appends each finished picture. The three tool buttons
 * decide what the mouse does in the viewer. Ok returns the path of the entry on show, and
 * ExecuteEditImage checks its input before the dialog is built.
 */
#include "client/imagectrl/viewer/FormEditImage.h"

#include "client/imagectrl/DialogParts.h"
#include "client/imagectrl/ImageFiles.h"
#include "client/imagectrl/PictureTurns.h"
#include "client/imagectrl/viewer/CameraFolder.h"
#include "client/imagectrl/viewer/MinNavigation.h"
#include "client/imagectrl/viewer/ZSImage.h"
#include "framework/controls/Tx11Buttons.h"
#include "framework/controls/Tx11Label.h"
#include "framework/core/IniSettings.h"
#include "framework/core/Language.h"
#include "framework/core/Log.h"
#include "framework/core/TempFolder.h"
#include "framework/skin/Restyle.h"
#include "framework/ui/GuardedSlot.h"
#include "framework/ui/Messages.h"
#include "framework/ui/Tx11Form.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSlider>
#include <QVBoxLayout>

namespace prismara {

namespace {

Tx11SpeedButton* ToolButton(QWidget* parent, const char* name, const QString& glyph, const QString& hintA,
                            const QString& hintE)
{
    auto* button = new Tx11SpeedButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setCaptions(glyph, glyph);
    button->setHints(hintA, hintE);
    button->setMinimumSize(34, 30);
    // Space pans the viewer: no button takes the focus, so none is pressed by it.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

TFormEditImage::TFormEditImage(const QString& cameraProgram, const QString& cameraFolder, QWidget* owner)
    : QDialog(owner), cameraProgram_(cameraProgram), cameraFolder_(cameraFolder)
{
    setObjectName(QStringLiteral("FormEditImage"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    // The controls are built before the form helper is set up, so they already exist when Loaded
    // and SetLanguage run.
    buildWindow();
    // The timer is only configured here; startCamera starts it. As the watch needs two matching
    // polls, a picture appears about one second after it was first seen at the earliest.
    timer_.setInterval(1000);
    connect(&timer_, &QTimer::timeout, this, [this] { watchTick(); });

    fx_ = new Tx11Form(this, QStringLiteral("x11Form1"));
    fx_->SetCaption_a(QStringLiteral("تحرير الصورة"));
    fx_->SetCaption_e(QStringLiteral("Edit Picture"));
    fx_->SetOptions(FoAutoCenter);
    fx_->SetBeforeOpen([](QWidget* form, bool&) { ApplyFormStyle(form, false); });
    fx_->Loaded();
    fx_->SetLanguage(QApplication::layoutDirection());
}

TFormEditImage::~TFormEditImage() = default;

void TFormEditImage::buildWindow()
{
    auto* caption = MakeCaptionBar(this, QStringLiteral("تحرير الصورة"), QStringLiteral("Edit Picture"));
    caption->setObjectName(QStringLiteral("PFFormCap"));

    zsImage_ = new TZSImage(this);
    zsImage_->setObjectName(QStringLiteral("ZSImage"));
    zsImage_->BkgColor = QColor(0x80, 0x80, 0x80);
    zsImage_->Margin = 20;
    zsImage_->BorderWidth = 2;
    zsImage_->BorderColor = Qt::black;
    zsImage_->MagnifierCursor = Qt::CrossCursor;

    btnGoBack_ = ToolButton(this, "btnGoBack", QString(), QStringLiteral("السابقة"), QStringLiteral("Back"));
    btnGoForward_ = ToolButton(this, "btnGoForward", QString(), QStringLiteral("التالية"), QStringLiteral("Forward"));
    // Replaces the empty glyphs given above. The first caption is the Arabic one, where reading
    // runs right to left, so Back points right there and left in English.
    btnGoBack_->setCaptions(QStringLiteral("▶"), QStringLiteral("◀"));
    btnGoForward_->setCaptions(QStringLiteral("◀"), QStringLiteral("▶"));
    minNavigation_ = new TMinNavigation(this);
    minNavigation_->setObjectName(QStringLiteral("MinNavigation"));
    minNavigation_->SetImage(zsImage_);
    btnRotateLeft_ = ToolButton(this, "btnRotateLeft", QStringLiteral("⟲"), QStringLiteral("تدوير لليسار"), QStringLiteral("Rotate left"));
    btnRotateRight_ = ToolButton(this, "btnRotateRight", QStringLiteral("⟳"), QStringLiteral("تدوير لليمين"), QStringLiteral("Rotate right"));
    btnFHorzontal_ = ToolButton(this, "btnFHorzontal", QStringLiteral("⇆"), QStringLiteral("قلب أفقي"), QStringLiteral("Mirror left-right"));
    btnFVertical_ = ToolButton(this, "btnFVertical", QStringLiteral("⇅"), QStringLiteral("قلب رأسي"), QStringLiteral("Mirror top-bottom"));
    tbStretchFactor_ = new QSlider(Qt::Horizontal, this);
    tbStretchFactor_->setObjectName(QStringLiteral("TBStretchFactor"));
    // Position 0 fits the picture to the window; 1 to 20 are steps of 25 percent, as zoomChanged
    // works out.
    tbStretchFactor_->setRange(0, 20);
    tbStretchFactor_->setFocusPolicy(Qt::NoFocus);
    labelStretchFactor_ = new QLabel(QStringLiteral("Taille écran"), this);
    labelStretchFactor_->setObjectName(QStringLiteral("LabelStretchFactor"));
    labelStretchFactor_->setAlignment(Qt::AlignCenter);
    magnifierBtn_ = ToolButton(this, "MagnifierBtn", QStringLiteral("🔍"), QStringLiteral("Loupe"), QStringLiteral("Loupe"));
    selResizeableBtn_ = ToolButton(this, "SelResizeableBtn", QStringLiteral("⬚"), QStringLiteral("Selection resizable"),
                                   QStringLiteral("Selection resizable"));
    selMagneticBtn_ = ToolButton(this, "SelMagneticBtn", QStringLiteral("✎"), QStringLiteral("Magnetic selection (drawing)"),
                                 QStringLiteral("Magnetic selection (drawing)"));
    // Checkable, because the pressed state of these buttons is the record of the chosen tool:
    // applyTools and the crop button's state are both derived from it. The buttons do not exclude
    // each other by themselves; toolClicked does that.
    for (Tx11SpeedButton* b : {magnifierBtn_, selResizeableBtn_, selMagneticBtn_})
        b->setCheckable(true);
    resizeBtn_ = MakeButton(this, "ResizeBtn", QStringLiteral("قص"), QStringLiteral("Resize"));
    btnOk_ = MakeButton(this, "btnOk", QStringLiteral("موافق"), QStringLiteral("Ok"), Qt::Key_Return);
    btnCancel_ = MakeButton(this, "btnCancel", QStringLiteral("إلغاء"), QStringLiteral("Cancel"), Qt::Key_Escape);
    // As with the tool buttons, Space must stay with the viewer. Ok and Cancel are given Return
    // and Escape instead.
    for (QWidget* b : std::initializer_list<QWidget*>{resizeBtn_, btnOk_, btnCancel_})
        b->setFocusPolicy(Qt::NoFocus);
    // Cropping needs the resizable tool and an active selection, and neither is there yet.
    resizeBtn_->setEnabled(false);

    auto* info = new QWidget(this);
    info->setObjectName(QStringLiteral("InfoPanel"));
    info->setFixedWidth(168);
    auto* panel = new QVBoxLayout(info);
    panel->setContentsMargins(4, 4, 4, 4);
    auto* paging = new QHBoxLayout;
    paging->addWidget(btnGoBack_);
    paging->addWidget(btnGoForward_);
    panel->addLayout(paging);
    panel->addWidget(minNavigation_, 0, Qt::AlignHCenter);
    auto* turns = new QHBoxLayout;
    for (QWidget* b : std::initializer_list<QWidget*>{btnRotateLeft_, btnRotateRight_, btnFHorzontal_, btnFVertical_})
        turns->addWidget(b);
    panel->addLayout(turns);
    panel->addWidget(tbStretchFactor_);
    panel->addWidget(labelStretchFactor_);
    auto* tools = new QHBoxLayout;
    for (QWidget* b : std::initializer_list<QWidget*>{magnifierBtn_, selResizeableBtn_, selMagneticBtn_})
        tools->addWidget(b);
    panel->addLayout(tools);
    panel->addWidget(resizeBtn_);
    panel->addStretch();
    panel->addWidget(btnOk_);
    panel->addWidget(btnCancel_);

    auto* body = new QHBoxLayout;
    body->addWidget(info);
    // The stretch of 1 gives the viewer all width the fixed side panel leaves when the window
    // grows.
    body->addWidget(zsImage_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(caption);
    layout->addLayout(body, 1);
    resize(818, 588);

    const QString context = QStringLiteral("FormEditImage");
    // The first entry (0) and an empty show (below 0) both fail this test, so Back does nothing
    // there.
    connect(btnGoBack_, &QToolButton::clicked, this, GuardedSlot(context, [this] {
                if (zsImage_->SlideShow().Current() > 0)
                    showEntry(zsImage_->SlideShow().Current() - 1);
            }));
    connect(btnGoForward_, &QToolButton::clicked, this, GuardedSlot(context, [this] {
                // With nothing on show Current() is -1 and next is 0, which the test for next > 0
                // refuses. On the last of three entries next is 3, which equals the count and is
                // refused too.
                const int next = zsImage_->SlideShow().Current() + 1;
                if (next > 0 && next < zsImage_->SlideShow().Count())
                    showEntry(next);
            }));
    connect(btnRotateLeft_, &QToolButton::clicked, this, GuardedSlot(context, [this] { turn(TurnLeft); }));
    connect(btnRotateRight_, &QToolButton::clicked, this, GuardedSlot(context, [this] { turn(TurnRight); }));
    connect(btnFHorzontal_, &QToolButton::clicked, this, GuardedSlot(context, [this] { turn(MirrorLeftRight); }));
    connect(btnFVertical_, &QToolButton::clicked, this, GuardedSlot(context, [this] { turn(MirrorTopBottom); }));
    connect(tbStretchFactor_, &QSlider::valueChanged, this, GuardedSlot(context, [this](int p) { zoomChanged(p); }));
    for (Tx11SpeedButton* b : {magnifierBtn_, selResizeableBtn_, selMagneticBtn_})
        connect(b, &QToolButton::clicked, this, GuardedSlot(context, [this, b] { toolClicked(b); }));
    connect(resizeBtn_, &QPushButton::clicked, this, GuardedSlot(context, [this] { crop(); }));
    connect(btnOk_, &QPushButton::clicked, this, GuardedSlot(context, [this] { okClicked(); }));
    connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(zsImage_, &TZSImage::selectionMouseDown, this, GuardedSlot(context, [this](Qt::MouseButton button) {
                if (button == Qt::LeftButton)
                    markPicture();
            }));
    // The comparison is exact: dragging marks only while the left button alone is held, and a
    // second button pressed during the drag pauses the marking.
    connect(zsImage_, &TZSImage::selectionMouseMove, this, GuardedSlot(context, [this](Qt::MouseButtons buttons) {
                if (buttons == Qt::LeftButton)
                    markPicture();
            }));
    // Follows the selection as it comes and goes. The magnetic tool also has an active selection,
    // so the check on the resizable button is what keeps cropping away from it.
    connect(zsImage_, &TZSImage::selectionChange, this, [this] {
        resizeBtn_->setEnabled(selResizeableBtn_->isChecked() && zsImage_->SelectionActive());
    });
    buildPopupMenu();
}

void TFormEditImage::buildPopupMenu()
{
    // The viewer's right-click menu repeats the panel's commands where the
    // mouse already is.
    popupMenu_ = new QMenu(this);
    popupMenu_->setObjectName(QStringLiteral("PopupMenu"));
    // Each entry clicks its panel button instead of calling the action itself, so the button's own
    // guards and error handling apply, and a disabled button ignores the click. The text is picked
    // once, when the menu is built.
    const auto add = [this](const char* name, const QString& arabic, const QString& english, QAbstractButton* button) {
        QAction* action = popupMenu_->addAction(LangText(arabic, english));
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, button, &QAbstractButton::click);
        return action;
    };
    QAction* back = add("mnuGoBack", QStringLiteral("السابقة"), QStringLiteral("Back"), btnGoBack_);
    QAction* forward = add("mnuGoForward", QStringLiteral("التالية"), QStringLiteral("Forward"), btnGoForward_);
    popupMenu_->addSeparator();
    add("mnuRotateLeft", QStringLiteral("تدوير لليسار"), QStringLiteral("Rotate left"), btnRotateLeft_);
    add("mnuRotateRight", QStringLiteral("تدوير لليمين"), QStringLiteral("Rotate right"), btnRotateRight_);
    add("mnuFHorzontal", QStringLiteral("قلب أفقي"), QStringLiteral("Mirror left-right"), btnFHorzontal_);
    add("mnuFVertical", QStringLiteral("قلب رأسي"), QStringLiteral("Mirror top-bottom"), btnFVertical_);
    popupMenu_->addSeparator();
    QAction* fit = popupMenu_->addAction(LangText(QStringLiteral("ملاءمة النافذة"), QStringLiteral("Fit to window")));
    fit->setObjectName(QStringLiteral("mnuFit"));
    // Goes through the slider, so its position, the label and the viewer's zoom change together in
    // zoomChanged. If the slider is already at 0, no signal is sent and nothing happens.
    connect(fit, &QAction::triggered, this, [this] { tbStretchFactor_->setValue(0); });
    QAction* cropAction = add("mnuResize", QStringLiteral("قص"), QStringLiteral("Resize"), resizeBtn_);
    // The states are worked out each time the menu opens, since entries and selection change in
    // between. On the first of two entries Back is off and Forward is on; with an empty show both
    // are off.
    connect(popupMenu_, &QMenu::aboutToShow, this, [this, cropAction, back, forward] {
        const int current = zsImage_->SlideShow().Current();
        cropAction->setEnabled(resizeBtn_->isEnabled());
        back->setEnabled(current > 0);
        forward->setEnabled(current >= 0 && current + 1 < zsImage_->SlideShow().Count());
    });
    zsImage_->SetPopupMenu(popupMenu_);
}

// A new entry goes to the end of the list, not behind the one on show. Turning entry 0 of three
// adds entry 3, and Back then leads to entry 2.
void TFormEditImage::AddAndShow(const QString& fileName)
{
    zsImage_->SlideShow().Add(fileName);
    showEntry(zsImage_->SlideShow().Count() - 1);
}

// Common path for paging and for new pictures. The small navigation view works on the same viewer,
// so it is refreshed after the picture has changed.
void TFormEditImage::showEntry(int index)
{
    zsImage_->ShowPicture(index, 1, 1);
    minNavigation_->Refresh();
}

// A dialog can be shown more than once, but the setup below must run only the first time: a second
// run would empty the camera folder and drop the pictures already listed.
void TFormEditImage::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (started_)
        return;
    started_ = true;
    applyTools();
    zsImage_->setFocus();
    if (CameraMode())
        startCamera();
}

// Relies on ExecuteEditImage having passed the folder through CheckCameraFolder, because the
// folder is emptied here without a further check. The emptying comes before the camera program
// starts, so none of its new pictures can be lost to it.
void TFormEditImage::startCamera()
{
    // Pictures already in the folder belong to an earlier session.
    ClearFolder(cameraFolder_);
    zsImage_->SlideShow().Clear();
    // A new watch has no memory of earlier files, so everything found from now on counts as new.
    watch_ = std::make_unique<CameraFolderWatch>(cameraFolder_);
    // A failed start is only logged and the folder is still watched, so pictures that reach it
    // another way are shown.
    if (!StartCameraProgram(cameraProgram_))
        WriteLogLine(QStringLiteral("EditImage: the camera program \"%1\" cannot be started").arg(cameraProgram_));
    timer_.start();
}

void TFormEditImage::watchTick()
{
    // Stopped during the poll, so that a message box or other nested event loop cannot start a
    // second poll inside this one. Restarting afterwards also gives a full interval of rest,
    // however long decoding took.
    timer_.stop();
    RunGuarded(QStringLiteral("EditImage camera folder"), [this] {
        // Files come oldest first and each is shown as it is added, so after a poll that finds
        // two, the newer one stays on show.
        for (const QString& file : watch_->Poll()) {
            zsImage_->SlideShow().Add(file);
            showEntry(zsImage_->SlideShow().Count() - 1);
        }
    });
    timer_.start();
}

// Slider position 4 gives factor 1.0 and the label 100%; the end position 20 gives 5.0 and 500%.
// Factor 0 stands for fitting the window, which is why position 0 has its own branch and label.
void TFormEditImage::zoomChanged(int position)
{
    if (position == 0) {
        zsImage_->SetStretchFactor(0);
        labelStretchFactor_->setText(QStringLiteral("Taille écran"));
    } else {
        zsImage_->SetStretchFactor(position * 0.25);
        labelStretchFactor_->setText(QString::number(position * 25) + QLatin1Char('%'));
    }
}

// The click has already toggled the button when this runs. Pressing a tool releases the other two;
// clicking the pressed tool again releases it and leaves no tool at all. setChecked does not emit
// clicked, so releasing the others does not call this again.
void TFormEditImage::toolClicked(Tx11SpeedButton* button)
{
    // One group: at most one of the three is down.
    if (button->isChecked())
        for (Tx11SpeedButton* other : {magnifierBtn_, selResizeableBtn_, selMagneticBtn_})
            if (other != button)
                other->setChecked(false);
    applyTools();
}

// Brings the viewer in line with the three buttons. The old selection is dropped first, so a
// rectangle drawn with one tool is never taken over by the next. Magnifier and selection exclude
// each other: each branch switches one off before it sets the other.
void TFormEditImage::applyTools()
{
    zsImage_->ClearSelection();
    if (selResizeableBtn_->isChecked()) {
        zsImage_->SetMagnifierActivated(false);
        zsImage_->SelectionCursor = Qt::SizeAllCursor;
        // This mode is for the rectangle that crop cuts out; markPicture acts only in mode 2, set
        // in the branch below.
        zsImage_->SelectionMode = 0;
        zsImage_->SetSelectionActive(true);
    } else if (selMagneticBtn_->isChecked()) {
        zsImage_->SetMagnifierActivated(false);
        zsImage_->SelectionCursor = Qt::PointingHandCursor;
        zsImage_->SelectionMode = 2;
        zsImage_->SetSelectionActive(true);
    } else {
        // Reached with the magnifier pressed or with no tool pressed; the button's state tells the
        // two apart.
        zsImage_->SetSelectionActive(false);
        zsImage_->SetMagnifierActivated(magnifierBtn_->isChecked());
    }
    resizeBtn_->setEnabled(selResizeableBtn_->isChecked() && zsImage_->SelectionActive());
}

// Works on the picture in memory and saves the result under a new temporary name. The file of the
// entry on show is not overwritten, so the caller's original stays as it was. A second turn starts
// from the result of the first, because that is then the entry on show.
void TFormEditImage::turn(int code)
{
    if (zsImage_->SlideShow().Current() < 0 || zsImage_->Picture().isNull())
        return;
    const QString file = PictureTempFileName(QStringLiteral(".bmp"), true);
    // The folder of the new file may not exist yet, and writing into a missing folder would fail.
    QDir().mkpath(QFileInfo(file).path());
    WriteBmpFile(file, TurnPicture(zsImage_->Picture(), code));
    AddAndShow(file);
}

void TFormEditImage::crop()
{
    QRect part, canvas;
    // Only the yes or no matters here: the rectangles are not used, as CropToSelection works from
    // the selection itself. Without a usable selection no file is made.
    if (!zsImage_->SelectionToPicture(part, canvas))
        return;
    const QString file = PictureTempFileName(QStringLiteral(".bmp"), true);
    QDir().mkpath(QFileInfo(file).path());
    zsImage_->CropToSelection(file);
    // Must follow the cropping, which still needs the selection. It must also go before the new
    // picture is shown, since its position belongs to the old one.
    zsImage_->ClearSelection();
    AddAndShow(file);
}

// Called for each left press and drag step, so a drag leaves a row of marks. Outside the magnetic
// tool, or with a grip other than 9 or 10, nothing is painted.
void TFormEditImage::markPicture()
{
    if (zsImage_->SelectionMode != 2 || !zsImage_->SelectionActive())
        return;
    const int grip = zsImage_->SelectionGrip();
    if (grip != 9 && grip != 10)
        return;
    QRect part, canvas;
    // The selection is converted to picture coordinates first, so the mark lands on the same spot
    // of the picture at any zoom.
    if (zsImage_->SelectionToPicture(part, canvas))
        zsImage_->PaintMark(part);
}

void TFormEditImage::okClicked()
{
    const int current = zsImage_->SlideShow().Current();
    // An entry that failed to decode can be paged to but not returned; the dialog stays open so
    // that another can be picked. With an empty show there is no entry to test and this check is
    // skipped.
    if (current >= 0 && !zsImage_->SlideShow().Decoded(current)) {
        ShowError(LangText(QStringLiteral("لا يمكن فتح هذه الصورة، لذا لا يمكن اختيارها."),
                           QStringLiteral("This picture cannot be opened, so it cannot be chosen.")));
        return;
    }
    resultFile_ = zsImage_->SlideShow().FileName(current);
    accept();
}

// FileName is both input and output. Outside camera mode it names the picture to open; in camera
// mode its value on entry is not read. Every return of false leaves it empty, so the caller cannot
// go on with an old path.
bool ExecuteEditImage(QString& FileName, bool CameraMode)
{
    QString program;
    QString folder;
    if (CameraMode) {
        program = ReadIniSetting(QStringLiteral("GenSetting"), QStringLiteral("CameraFileExe"), QString()).toString();
        folder = ReadIniSetting(QStringLiteral("GenSetting"), QStringLiteral("CameraImageFolder"), QString()).toString();
        // An unset camera program ends the call without a message, while an unusable folder is
        // reported to the operator.
        if (program.trimmed().isEmpty()) {
            FileName.clear();
            return false;
        }
        QString message;
        // Checked before the form exists, because showing the form in camera mode deletes what the
        // folder holds.
        if (!CheckCameraFolder(folder, message)) {
            ShowError(message);
            FileName.clear();
            return false;
        }
    } else if (!QFileInfo(FileName).isFile()) {
        FileName.clear();
        return false;
    }
    TFormEditImage form(program, folder, QApplication::activeWindow());
    // Added before exec, so the picture is in place when the window opens. In camera mode the list
    // is filled by the timer instead.
    if (!CameraMode)
        form.AddAndShow(FileName);
    // Ok with no picture counts as cancelled. In camera mode the returned file can lie in the
    // camera folder, which the next camera session empties, so a caller that wants to keep it must
    // copy it before then.
    const bool ok = form.exec() == QDialog::Accepted && !form.ResultFile().isEmpty();
    FileName = ok ? form.ResultFile() : QString();
    return ok;
}

} // namespace prismara
