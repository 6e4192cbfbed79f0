#pragma once

// The scanner dialog: choose a scanner and its source, mode and resolution,
// scan one page or a feeder full, page through the pages, turn or mirror
// them, and return the file of the page on show. Scanning runs on the
// scanner's own thread; the window stays responsive and Stop cancels.

#include "client/imagectrl/scanner/ScanPages.h"
#include "platform/devices/scanner/ScanTypes.h"

#include <QDialog>

#include <memory>

class QComboBox;
class QLabel;
class QProgressBar;
class QSpinBox;

namespace prismara {

class PicturePreview;
class Tx11BitBtn;
class Tx11Form;
class Tx11SpeedButton;

namespace devices {
class ScannerWorker;
}

class TScanForm : public QDialog {
    Q_OBJECT
public:
    explicit TScanForm(QWidget* owner = nullptr);
    ~TScanForm() override;

    // The file of the page on show after Ok, else empty.
    QString ResultFile() const { return resultFile_; }
    const ScanPages& Pages() const { return *pages_; }
    bool Scanning() const { return scanning_; }
    bool DeviceReady() const { return deviceReady_; }
    QString StatusText() const;

    QComboBox* CbDevice() const { return cbDevice_; }
    QComboBox* CbSource() const { return cbSource_; }
    QComboBox* CbMode() const { return cbMode_; }
    QSpinBox* SeResolution() const { return seResolution_; }
    Tx11BitBtn* BtnScan() const { return btnScan_; }
    Tx11BitBtn* BtnStop() const { return btnStop_; }
    Tx11BitBtn* BtnOk() const { return btnOk_; }
    Tx11BitBtn* BtnCancel() const { return btnCancel_; }
    Tx11SpeedButton* GoBack() const { return goBack_; }
    Tx11SpeedButton* GoForward() const { return goForward_; }
    Tx11SpeedButton* BtnRotateRight() const { return btnRotateRight_; }
    Tx11SpeedButton* BtnRotateLeft() const { return btnRotateLeft_; }
    Tx11SpeedButton* BtnFHorzontal() const { return btnFHorzontal_; }
    Tx11SpeedButton* BtnFVertical() const { return btnFVertical_; }
    PicturePreview* Image() const { return image_; }
    QLabel* Current() const { return current_; }

    // Further device options for every scan (tests set the test device's).
    void SetExtraOptions(const QMap<QString, QVariant>& options) { extraOptions_ = options; }
    // A feeder run stops after this many pages (0: when the feeder is empty).
    void SetFeederPageLimit(int pages) { pageLimit_ = pages; }

private:
    void buildWindow();
    void openDevice(const QString& name, int index);
    void deviceOpened(const QList<devices::ScannerDevice>& list, const QString& chosen,
                      const devices::ScannerOptionSummary& options);
    void startScan();
    void pageArrived(const QImage& page);
    void scanEnded(const devices::ScanOutcome& outcome);
    void showCurrent();
    void turn(int code);
    void okClicked();
    void setStatus(const QString& arabic, const QString& english, const QString& detail = {});
    void updateButtons();

    Tx11Form* fx_ = nullptr;
    std::unique_ptr<ScanPages> pages_;
    std::unique_ptr<devices::ScannerWorker> worker_;
    QMap<QString, QVariant> extraOptions_;
    int pageLimit_ = 0;
    QString resultFile_;
    bool scanning_ = false;
    bool deviceReady_ = false;
    bool fillingCombos_ = false;

    QComboBox* cbDevice_;
    QComboBox* cbSource_;
    QComboBox* cbMode_;
    QSpinBox* seResolution_;
    Tx11SpeedButton* goBack_;
    Tx11SpeedButton* goForward_;
    QLabel* current_;
    Tx11SpeedButton* btnFVertical_;
    Tx11SpeedButton* btnFHorzontal_;
    Tx11SpeedButton* btnRotateLeft_;
    Tx11SpeedButton* btnRotateRight_;
    PicturePreview* image_;
    QProgressBar* pbProg_;
    QLabel* status_;
    Tx11BitBtn* btnScan_;
    Tx11BitBtn* btnStop_;
    Tx11BitBtn* btnCancel_;
    Tx11BitBtn* btnOk_;
};

// Shows the dialog modally; true with FileName set to the page on show
// after Ok, else false with FileName cleared.
bool ExecuteScan(QString& FileName);

} // namespace prismara
