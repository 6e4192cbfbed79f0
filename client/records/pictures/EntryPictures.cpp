/*
 * Builds a box with a picture label and four command buttons for a field and carries the
 * operator's choice to RecordPictures. The commands that bring in a picture first obtain a local
 * file, from a dialog, the camera, the scanner, the editor or an earlier copy, and hand it to
 * UploadFile, which stores it, reloads the boxes and emits picturesChanged. LoadImages keeps the
 * full-size images, and showScaled derives the visible pixmaps from them. Boxes must be added
 * before LoadImages can fill them, and Reset must run when the form drops its controls, because
 * the labels are held as plain pointers.
 */
#include "client/records/pictures/EntryPictures.h"

#include "client/imagectrl/camera/CamCaptureForm.h"
#include "client/imagectrl/scanner/ScanForm.h"
#include "client/imagectrl/viewer/FormEditImage.h"
#include "client/records/entry/RecordStore.h"
#include "framework/controls/Tx11Buttons.h"
#include "framework/core/IniSettings.h"
#include "framework/core/Language.h"
#include "framework/core/Log.h"
#include "framework/ui/Messages.h"
#include "platform/dataset/ClientDataSet.h"

#include <QContextMenuEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QVBoxLayout>

#include <algorithm>

namespace prismara {

namespace {

// Holds the field name in its original case on the label; eventFilter and showScaled find their
// way back to the field through it.
const char* const kFieldProperty = "pictureField";

Tx11BitBtn* SmallButton(QWidget* parent, const QString& name, const QString& arabic, const QString& english)
{
    auto* b = new Tx11BitBtn(parent);
    b->setObjectName(name);
    b->setCaptions(arabic, english);
    b->setText(LangText(arabic, english));
    return b;
}

} // namespace

// pictures__ keeps a reference to cache_, so cache_ has to stay declared before it in the class.
EntryPictures::EntryPictures(QWidget* form, RecordStore& store)
    : QObject(form), form_(form), store_(store), pictures__(store, cache_)
{
}

// The returned box belongs to parent, and only the label is remembered, under the lower-cased
// field name. Adding the same field again replaces the remembered label, so LoadImages would then
// fill the newer box only.
QWidget* EntryPictures::AddPictureBox(QWidget* parent, const QString& field, QRect geometry)
{
    auto* box = new QFrame(parent);
    box->setObjectName(field + QStringLiteral("_Box"));
    box->setFrameShape(QFrame::Box);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(2);
    auto* picture = new QLabel(box);
    picture->setObjectName(field + QStringLiteral("_Img"));
    picture->setProperty(kFieldProperty, field);
    picture->setToolTip(field);
    picture->setAlignment(Qt::AlignCenter);
    picture->setMinimumSize(60, 60);
    // A large picture must not grow the label over the buttons.
    picture->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    // Resizes, double-clicks and context menus of the label reach eventFilter through this.
    picture->installEventFilter(this);
    row->addWidget(picture, 1);
    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(1);
    struct Spec {
        const char* name;
        const char* arabic;
        const char* english;
        void (EntryPictures::*action)(const QString&);
    };
    // One row per button: the suffix of its object name, its two captions and the command it runs.
    // A further button needs only a row here and a method taking the field name.
    const Spec specs[] = {
        {"_Camera", "كاميرا", "Camera", &EntryPictures::CameraPicture},
        {"_Browse", "استعراض", "Browse", &EntryPictures::BrowsePicture},
        {"_Scanner", "ماسح", "Scanner", &EntryPictures::ScanPicture},
        {"_Clear", "مسح", "Clear", &EntryPictures::ClearPicture},
    };
    for (const Spec& s : specs) {
        auto* b = SmallButton(box, field + QString::fromLatin1(s.name), QString::fromUtf8(s.arabic),
                              QString::fromUtf8(s.english));
        b->setToolTip(field);
        // The field is captured by value because the button outlives this call. Exceptions are
        // stopped here, since Qt does not support them leaving a slot.
        connect(b, &QPushButton::clicked, this, [this, field, action = s.action] {
            try {
                (this->*action)(field);
            } catch (const std::exception& e) {
                ShowError(QString::fromUtf8(e.what()));
            }
        });
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    row->addLayout(buttons);
    // The picture keeps the field's whole place; the button column is added
    // beside it, on the left in a right-to-left form.
    const int column = buttons->sizeHint().width() + row->spacing();
    // With a field at left 200 and 100 wide, and a column of 62, the box becomes 162 wide;
    // right-to-left it also moves to left 138, so the right edge stays where it was.
    geometry.setWidth(geometry.width() + column);
    if (parent && parent->isRightToLeft())
        geometry.moveLeft(geometry.left() - column);
    geometry.setHeight(std::max(geometry.height(), row->sizeHint().height()));
    box->setGeometry(geometry);
    pictures_.insert(field.toLower(), picture);
    box->show();
    return box;
}

// The widgets are not deleted here, only forgotten. A copied picture is dropped too, unlike in
// ClearRecordPictures.
void EntryPictures::Reset()
{
    pictures_.clear();
    images_.clear();
    cache_.clear();
    copiedFile_.clear();
}

// Picture turns its failures into a null image, so one unreadable picture empties its own box and
// the loop goes on to the others.
void EntryPictures::LoadImages()
{
    for (auto it = pictures_.cbegin(); it != pictures_.cend(); ++it) {
        QLabel* label = it.value();
        images_.insert(it.key(), pictures__.Picture(label->property(kFieldProperty).toString()));
        showScaled(label);
    }
}

// Scales from the stored full-size image each time, so repeated resizing does not wear the picture
// down. An 800x600 image in a 100x100 label is drawn at 100x75.
void EntryPictures::showScaled(QLabel* label)
{
    const QImage image = images_.value(label->property(kFieldProperty).toString().toLower());
    if (image.isNull()) {
        label->clear();
        return;
    }
    // A label that has not been laid out yet can have no area; at least one pixel keeps the
    // scaling target valid.
    const QSize room = label->contentsRect().size().expandedTo(QSize(1, 1));
    label->setPixmap(QPixmap::fromImage(image).scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

// The boxes, the cache and the copied file stay, so a picture copied from one record can be pasted
// into the next.
void EntryPictures::ClearRecordPictures()
{
    images_.clear();
    for (QLabel* label : std::as_const(pictures_))
        label->clear();
}

void EntryPictures::UploadFile(const QString& field, const QString& file, PictureSource source)
{
    try {
        // Read again for each upload, so a changed INI applies without reopening the form; the
        // current settings serve as the fallback for an unknown image type.
        pictures__.setSettings(PictureSettings::FromIni(pictures__.settings()));
        pictures__.Upload(field, file, source);
    } catch (const RecordError& e) {
        WriteLogLine(QStringLiteral("Upload_Image:") + e.text());
        ShowError(e.text());
    }
    // Reached after a reported RecordError as well, so the boxes go back to what the record holds.
    // Other exceptions pass through to the button handler or eventFilter.
    LoadImages();
    emit picturesChanged();
}

void EntryPictures::BrowsePicture(const QString& field)
{
    const QString file = QFileDialog::getOpenFileName(
        form_, LangText(QStringLiteral("اختر صورة"), QStringLiteral("Open Picture")), QString(),
        LangText(QStringLiteral("الصور"), QStringLiteral("Pictures"))
            + QStringLiteral(" (*.png *.jpg *.jpeg *.bmp *.gif *.tif *.tiff);;* (*)"));
    if (!file.isEmpty())
        UploadFile(field, file, PictureSource::Other);
}

void EntryPictures::CameraPicture(const QString& field)
{
    QString file;
    // A configured CameraFileExe selects the outside program, whose picture is uploaded as Camera
    // and so is never resized. Without it the built-in capture form is used, and its picture
    // follows the resize setting.
    const bool outside =
        !ReadIniSetting(QStringLiteral("GenSetting"), QStringLiteral("CameraFileExe"), QString()).toString().isEmpty();
    if (outside) {
        if (ExecuteEditImage(file, true))
            UploadFile(field, file, PictureSource::Camera);
    } else if (ExecuteCamCapture(file)) {
        UploadFile(field, file, PictureSource::Other);
    }
}

void EntryPictures::ScanPicture(const QString& field)
{
    QString file;
    if (ExecuteScan(file))
        UploadFile(field, file, PictureSource::Other);
}

void EntryPictures::ClearPicture(const QString& field)
{
    if (!Sure(LangText(QStringLiteral("مسح الصورة"), QStringLiteral("Clear Image")), false))
        return;
    try {
        pictures__.Clear(field);
    } catch (const RecordError& e) {
        ShowError(e.text());
    }
    LoadImages();
    emit picturesChanged();
}

void EntryPictures::EditPicture(const QString& field)
{
    QString file = pictures__.PictureFile(field);
    if (file.isEmpty())
        return;
    // Passed as Camera so that the size chosen in the editor survives the upload even with
    // resizing switched on.
    if (ExecuteEditImage(file, false))
        UploadFile(field, file, PictureSource::Camera);
}

void EntryPictures::CopyPicture(const QString& field)
{
    copiedFile_ = pictures__.PictureFile(field);
}

void EntryPictures::PastePicture(const QString& field)
{
    if (copiedFile_.isEmpty())
        return;
    // The copy is good for one paste: it is released before the upload, so a failed upload does
    // not leave it pending either.
    const QString file = copiedFile_;
    copiedFile_.clear();
    UploadFile(field, file, PictureSource::Other);
}

void EntryPictures::showMenu(const QString& field, const QPoint& at)
{
    QMenu menu(form_);
    menu.setObjectName(QStringLiteral("pm1"));
    QAction* copy = menu.addAction(LangText(QStringLiteral("نسخ"), QStringLiteral("Copy")));
    QAction* paste = menu.addAction(LangText(QStringLiteral("لصق"), QStringLiteral("Paste")));
    // Copy and Paste exclude each other: while a file is held only Paste is offered, and pasting
    // makes Copy available again. Closing the menu without a choice gives null and matches
    // neither.
    copy->setEnabled(!HasCopy());
    paste->setEnabled(HasCopy());
    QAction* chosen = menu.exec(at);
    if (chosen == copy)
        CopyPicture(field);
    else if (chosen == paste)
        PastePicture(field);
}

// Handles only objects that carry the field property. A resize is redrawn but not consumed, so the
// label still gets its own event; a handled double-click or context menu ends here.
bool EntryPictures::eventFilter(QObject* watched, QEvent* event)
{
    const QString field = watched->property(kFieldProperty).toString();
    if (!field.isEmpty()) {
        if (event->type() == QEvent::Resize) {
            if (auto* label = qobject_cast<QLabel*>(watched))
                showScaled(label);
            return false;
        }
        try {
            if (event->type() == QEvent::MouseButtonDblClick) {
                EditPicture(field);
                return true;
            }
            if (event->type() == QEvent::ContextMenu) {
                showMenu(field, static_cast<QContextMenuEvent*>(event)->globalPos());
                return true;
            }
        } catch (const std::exception& e) {
            // Failures of the editor or the menu commands that were not already reported go to the
            // log, and the event then continues to the base class.
            WriteLogLine(QStringLiteral("EditPicture:") + QString::fromUtf8(e.what()));
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace prismara
