#pragma once

// The camera snapshot dialog: the live picture of the camera (drawn from the
// frames the camera hands over, at most 15 a second), Capture takes
// the frame on show, Ok returns the last snapshot as a GIF in the Temp
// folder (taking one first when none was taken). Without a working camera
// it says why and offers only Cancel: it never returns true without a file.

#include <QDialog>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <memory>

class QLabel;

namespace prismara {

class PicturePreview;
class Tx11BitBtn;
class Tx11Form;

namespace devices {
class CameraSource;
}

class TCamCaptureForm : public QDialog {
    Q_OBJECT
public:
    explicit TCamCaptureForm(QWidget* owner = nullptr);
    ~TCamCaptureForm() override;

    // The GIF returned after Ok.
    QString ResultFile() const { return resultFile_; }
    // The last snapshot (empty before the first).
    QString SnapshotFile() const { return snapshotFile_; }
    QString StatusText() const;

    Tx11BitBtn* BtnCapture() const { return btnCapture_; }
    Tx11BitBtn* BtnOk() const { return btnOk_; }
    Tx11BitBtn* BtnCancel() const { return btnCancel_; }
    QLabel* MyLabel() const { return myLabel_; }

private:
    void cameraFailed(const QString& error);
    bool capture();
    void okClicked();

    Tx11Form* fx_ = nullptr;
    std::unique_ptr<devices::CameraSource> camera_;
    // Snapshots are this dialog's own; only the GIF goes to the Temp folder.
    QTemporaryDir snapshots_;
    QString snapshotFile_;
    QString resultFile_;
    void showFrame();

    QElapsedTimer lastShown_;
    PicturePreview* myPanel_;
    QLabel* myLabel_;
    Tx11BitBtn* btnCapture_;
    Tx11BitBtn* btnCancel_;
    Tx11BitBtn* btnOk_;
};

// Shows the dialog modally; true with FileName set to the snapshot's GIF
// after Ok, else false with FileName cleared.
bool ExecuteCamCapture(QString& FileName);

} // namespace prismara
