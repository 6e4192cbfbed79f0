#pragma once

// The picture viewer dialog. Edit mode: one picture to zoom, pan, magnify,
// turn, mirror, crop or mark in red; every turn, mirror or crop adds a new
// BMP to the list (a history), and Ok returns the version on show. Camera
// mode: an outside camera program is started, the folder it writes into is
// watched, each complete new picture is added and shown, and Ok returns the
// one on show.

#include <QDialog>
#include <QTimer>

#include <memory>

class QLabel;
class QMenu;
class QSlider;

namespace prismara {

class CameraFolderWatch;
class TMinNavigation;
class TZSImage;
class Tx11BitBtn;
class Tx11Form;
class Tx11SpeedButton;

class TFormEditImage : public QDialog {
    Q_OBJECT
public:
    // cameraFolder empty: edit mode. In camera mode the folder must have
    // passed CheckCameraFolder.
    TFormEditImage(const QString& cameraProgram, const QString& cameraFolder, QWidget* owner = nullptr);
    ~TFormEditImage() override;

    // Adds a file to the list and shows it (edit mode's first picture).
    void AddAndShow(const QString& fileName);
    QString ResultFile() const { return resultFile_; }
    bool CameraMode() const { return !cameraFolder_.isEmpty(); }
    void SetWatchInterval(int ms) { timer_.setInterval(ms); }

    TZSImage* ZSImage() const { return zsImage_; }
    TMinNavigation* MinNavigation() const { return minNavigation_; }
    QSlider* TBStretchFactor() const { return tbStretchFactor_; }
    QLabel* LabelStretchFactor() const { return labelStretchFactor_; }
    Tx11SpeedButton* BtnGoBack() const { return btnGoBack_; }
    Tx11SpeedButton* BtnGoForward() const { return btnGoForward_; }
    Tx11SpeedButton* BtnRotateLeft() const { return btnRotateLeft_; }
    Tx11SpeedButton* BtnRotateRight() const { return btnRotateRight_; }
    Tx11SpeedButton* BtnFHorzontal() const { return btnFHorzontal_; }
    Tx11SpeedButton* BtnFVertical() const { return btnFVertical_; }
    Tx11SpeedButton* MagnifierBtn() const { return magnifierBtn_; }
    Tx11SpeedButton* SelResizeableBtn() const { return selResizeableBtn_; }
    Tx11SpeedButton* SelMagneticBtn() const { return selMagneticBtn_; }
    Tx11BitBtn* ResizeBtn() const { return resizeBtn_; }
    Tx11BitBtn* BtnOk() const { return btnOk_; }
    Tx11BitBtn* BtnCancel() const { return btnCancel_; }
    QMenu* PopupMenu() const { return popupMenu_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildWindow();
    void buildPopupMenu();
    void startCamera();
    void watchTick();
    void showEntry(int index);
    void zoomChanged(int position);
    void toolClicked(Tx11SpeedButton* button);
    void applyTools();
    void turn(int code);
    void crop();
    void markPicture();
    void okClicked();

    Tx11Form* fx_ = nullptr;
    QString cameraProgram_;
    QString cameraFolder_;
    QString resultFile_;
    bool started_ = false;
    QTimer timer_;
    std::unique_ptr<CameraFolderWatch> watch_;

    TZSImage* zsImage_;
    TMinNavigation* minNavigation_;
    QSlider* tbStretchFactor_;
    QLabel* labelStretchFactor_;
    Tx11SpeedButton* btnGoBack_;
    Tx11SpeedButton* btnGoForward_;
    Tx11SpeedButton* btnRotateLeft_;
    Tx11SpeedButton* btnRotateRight_;
    Tx11SpeedButton* btnFHorzontal_;
    Tx11SpeedButton* btnFVertical_;
    Tx11SpeedButton* magnifierBtn_;
    Tx11SpeedButton* selResizeableBtn_;
    Tx11SpeedButton* selMagneticBtn_;
    Tx11BitBtn* resizeBtn_;
    Tx11BitBtn* btnOk_;
    Tx11BitBtn* btnCancel_;
    QMenu* popupMenu_ = nullptr;
};

// Edit mode: FileName must name an existing file. Camera mode: the INI
// section GenSetting names the program (CameraFileExe) and its folder
// (CameraImageFolder); no program gives false at once, a folder that fails
// CheckCameraFolder a message and false. True with FileName set to the
// picture on show after Ok; otherwise false with FileName cleared.
bool ExecuteEditImage(QString& FileName, bool CameraMode);

} // namespace prismara
