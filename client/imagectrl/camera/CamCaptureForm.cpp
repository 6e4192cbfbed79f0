/*
 * Shows live camera frames in a dialog and returns one of them as a GIF file. Arriving frames go
 * to the preview through showFrame; capture writes the latest one as a BMP snapshot, and okClicked
 * converts that snapshot into the Temp folder and closes the dialog. A camera failure replaces the
 * preview with a message and blocks further captures, but a snapshot already taken can still be
 * returned. ExecuteCamCapture runs the dialog and hands over the file name.
 */
#include "client/imagectrl/camera/CamCaptureForm.h"

#include "client/imagectrl/DialogParts.h"
#include "client/imagectrl/ImageFiles.h"
#include "client/imagectrl/PicturePreview.h"
#include "client/imagectrl/PictureTurns.h"
#include "framework/controls/Tx11Buttons.h"
#include "framework/controls/Tx11Label.h"
#include "framework/core/AppPaths.h"
#include "framework/core/Language.h"
#include "framework/core/Log.h"
#include "framework/skin/Restyle.h"
#include "framework/ui/GuardedSlot.h"
#include "framework/ui/Tx11Form.h"
#include "platform/devices/camera/CameraSource.h"
#include "platform/imaging/PictureFiles.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace prismara {

TCamCaptureForm::TCamCaptureForm(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("CamCaptureForm"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);

    auto* caption = MakeCaptionBar(this, QStringLiteral("التقاط صورة"), QStringLiteral("Capture Image"));
    myPanel_ = new PicturePreview(this);
    myPanel_->setObjectName(QStringLiteral("MyPanel"));
    myPanel_->setMinimumSize(480, 300);
    myLabel_ = new QLabel(this);
    myLabel_->setObjectName(QStringLiteral("MyLabel"));
    myLabel_->setAlignment(Qt::AlignCenter);
    myLabel_->setWordWrap(true);
    QFont big = myLabel_->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    myLabel_->setFont(big);
    // Hidden until cameraFailed swaps it with the preview, which has the same stretch in the
    // layout.
    myLabel_->hide();

    btnCapture_ = MakeButton(this, "btnCapture", QStringLiteral("التقاط"), QStringLiteral("Capture"));
    btnCancel_ = MakeButton(this, "btnCancel", QStringLiteral("إلغاء"), QStringLiteral("Cancel"), Qt::Key_Escape);
    btnOk_ = MakeButton(this, "btnOk", QStringLiteral("موافق"), QStringLiteral("Ok"), Qt::Key_Return);
    auto* toolbar = new QHBoxLayout;
    toolbar->addWidget(btnCapture_);
    toolbar->addStretch();
    toolbar->addWidget(btnOk_);
    toolbar->addWidget(btnCancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(caption);
    layout->addWidget(myPanel_, 1);
    layout->addWidget(myLabel_, 1);
    layout->addLayout(toolbar);
    resize(669, 394);

    const QString context = QStringLiteral("CamCaptureForm");
    connect(btnCapture_, &QPushButton::clicked, this, GuardedSlot(context, [this] { capture(); }));
    connect(btnOk_, &QPushButton::clicked, this, GuardedSlot(context, [this] { okClicked(); }));
    connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);

    fx_ = new Tx11Form(this);
    fx_->SetCaption_a(QStringLiteral("التقاط صورة"));
    fx_->SetCaption_e(QStringLiteral("Capture Image"));
    fx_->SetOptions(FoAutoCenter);
    fx_->SetBeforeOpen([](QWidget* form, bool&) { ApplyFormStyle(form, false); });
    fx_->Loaded();
    fx_->SetLanguage(QApplication::layoutDirection());

    camera_ = devices::CreateCamera();
    // Both signals are connected before start, so a frame or failure reported during the start is
    // not missed.
    connect(camera_.get(), &devices::CameraSource::frameArrived, this, [this] { showFrame(); });
    connect(camera_.get(), &devices::CameraSource::failed, this,
            GuardedSlot(context, [this](const QString& error) { cameraFailed(error); }));
    // A failed start still leaves a usable dialog that shows the reason and can be cancelled.
    if (!camera_->start())
        cameraFailed(camera_->errorText());
}

// Stops the camera while the widgets and members its signals work on still exist.
TCamCaptureForm::~TCamCaptureForm()
{
    if (camera_)
        camera_->stop();
}

void TCamCaptureForm::showFrame()
{
    // Converting a frame costs: a preview of 15 frames a second is enough.
    if (lastShown_.isValid() && lastShown_.elapsed() < 66)
        return;
    // The timer is not valid before its first start, so the first frame is shown at once; after
    // that 66 ms, about 1000 / 15, must pass between frames.
    lastShown_.start();
    myPanel_->setPicture(camera_->latestFrame());
}

QString TCamCaptureForm::StatusText() const
{
    // isHidden tells whether the label itself was hidden, so the text is also available while the
    // dialog is not on screen.
    return myLabel_->isHidden() ? QString() : myLabel_->text();
}

void TCamCaptureForm::cameraFailed(const QString& error)
{
    // Compared with the exact English text, which must stay the same as the one the camera source
    // reports.
    const bool none = error == QStringLiteral("No camera");
    myLabel_->setText(none ? LangText(QStringLiteral("لا توجد كاميرا"), QStringLiteral("No camera"))
                           : LangText(QStringLiteral("الكاميرا لا تعمل: "), QStringLiteral("The camera does not work: ")) + error);
    myLabel_->show();
    myPanel_->hide();
    WriteLogLine(QStringLiteral("CamCapture: ") + error);
    btnCapture_->setEnabled(false);
    // A snapshot taken before the camera failed can still be returned.
    btnOk_->setEnabled(!snapshotFile_.isEmpty());
}

// Answers whether a new snapshot was written; a disabled button means the camera has failed.
// okClicked calls this too.
bool TCamCaptureForm::capture()
{
    if (!btnCapture_->isEnabled())
        return false;
    const QImage frame = camera_->latestFrame();
    if (frame.isNull()) {
        myLabel_->setText(LangText(QStringLiteral("لم تصل صورة من الكاميرا بعد"), QStringLiteral("No picture from the camera yet")));
        return false;
    }
    const QString file = imaging::pictureTempFileName(QStringLiteral(".bmp"), snapshots_.path());
    WriteBmpFile(file, frame);
    // Set only after the write succeeded, so a throw keeps the previous snapshot as the one to
    // return.
    snapshotFile_ = file;
    return true;
}

void TCamCaptureForm::okClicked()
{
    // Ok without an earlier capture takes the picture now; if that fails the dialog stays open.
    if (snapshotFile_.isEmpty() && !capture())
        return;
    // The conversion writes into this folder, so it has to exist first.
    QDir().mkpath(TempFolder());
    QString gif;
    // Format 0 is GIF; the snapshot BMP is only the source.
    ConvertImageFile(snapshotFile_, 80, 0, gif);
    resultFile_ = gif;
    accept();
}

// FileName is empty whenever this returns false, including after Cancel.
bool ExecuteCamCapture(QString& FileName)
{
    FileName.clear();
    TCamCaptureForm form(QApplication::activeWindow());
    if (form.exec() != QDialog::Accepted || form.ResultFile().isEmpty())
        return false;
    FileName = form.ResultFile();
    return true;
}

} // namespace prismara
