#pragma once
// The program options dialog: the shared settings every client reads and
// this workstation's devices and picture settings. It only gathers and shows
// values; ProgramOptions.h checks and stores them.
#include "client/session/options/DeviceLists.h"
#include "client/session/options/ProgramOptions.h"

#include <QDialog>
#include <QFutureWatcher>

#include <array>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QWidget;

namespace prismara {

class Tx11BitBtn;
class Tx11Form;

class TSetupOptions : public QDialog {
    Q_OBJECT
public:
    explicit TSetupOptions(QWidget* owner = nullptr);
    ~TSetupOptions() override;

    // The values the controls hold, and the controls set from values.
    ProgramOptions Values() const;
    void SetValues(const ProgramOptions& options);

    // Checks and stores; a refusal or failure is shown and the dialog stays.
    void OkClick();
    // Closes storing nothing; a skin tried on is taken off again.
    void reject() override;

    QTabWidget* PC() const { return pc_; }
    Tx11BitBtn* BtnOk() const { return btnOk_; }
    Tx11BitBtn* BtnCancel() const { return btnCancel_; }
    // The printer and scanner lists have arrived.
    bool DevicesListed() const { return devicesListed_; }
    QWidget* Page(OptionsPage page) const;

signals:
    void devicesListed();

private:
    QWidget* buildGeneralPage();
    QWidget* buildClockPage();
    QWidget* buildBadgePage();
    QWidget* buildAutoPollPage();
    QWidget* buildDevicesPage();
    QWidget* buildMenuPage();
    void fillDevices(const AttachedDevices& found);
    DeviceChoice chosen(QComboBox* box, const DeviceChoice& stored) const;

    Tx11Form* fx_ = nullptr;
    ProgramOptions loaded_;
    QString skinAtOpen_;
    bool devicesListed_ = false;
    AttachedDevices devices_;
    QFutureWatcher<AttachedDevices> listing_;

    QTabWidget* pc_ = nullptr;
    // General Options
    QComboBox* cmbDateFormat_ = nullptr;
    QComboBox* cmbDateSep_ = nullptr;
    QSpinBox* growCount_ = nullptr;
    QSpinBox* overTimeUnit_ = nullptr;
    QDoubleSpinBox* overTimeScale_ = nullptr;
    QDoubleSpinBox* hOverTimeScale_ = nullptr;
    QCheckBox* leaveEarly_ = nullptr;
    QCheckBox* timeAmPm_ = nullptr;
    QCheckBox* chPrintAdminPassword_ = nullptr;
    QWidget* printPanel_ = nullptr;
    QSpinBox* xmaxPrintCount_ = nullptr;
    QLineEdit* xPrintPassword_ = nullptr;
    QCheckBox* chShowallTableField_ = nullptr;
    QCheckBox* chShowAllCardDesignData_ = nullptr;
    // Clock Options
    QCheckBox* chkIgnoreIn_ = nullptr;
    QLineEdit* ignoreTransbefTime_ = nullptr;
    QCheckBox* clockReset_ = nullptr;
    QCheckBox* keepTransFile_ = nullptr;
    QCheckBox* useSerialAmano_ = nullptr;
    QCheckBox* useBeginEndShifts_ = nullptr;
    // Badge options
    QSpinBox* badgeDigits_ = nullptr;
    QSpinBox* maxBadgeDigits_ = nullptr;
    QSpinBox* badgeOffset_ = nullptr;
    std::array<QRadioButton*, 3> badgeSeq_{};
    QLineEdit* babgeseqStart_ = nullptr;
    QCheckBox* alphaNumeric_ = nullptr;
    // AutoPoll
    QCheckBox* chkAutoPoll_ = nullptr;
    QWidget* autoPollPanel_ = nullptr;
    std::array<QCheckBox*, 7> days_{};
    QLineEdit* autoPollTime_ = nullptr;
    QLineEdit* autoPollTimeM_ = nullptr;
    // Attached devices
    QComboBox* cbDefaultPrinter_ = nullptr;
    QComboBox* cbCardPrinter_ = nullptr;
    QComboBox* cbScanner_ = nullptr;
    QLineEdit* xCamraFile_ = nullptr;
    QLineEdit* xCameraImageFolder_ = nullptr;
    QCheckBox* chlbAllowresize_ = nullptr;
    QWidget* sizePanel_ = nullptr;
    QLineEdit* xW_ = nullptr;
    QLineEdit* xH_ = nullptr;
    QComboBox* lstImageType_ = nullptr;
    // Menu
    QComboBox* sSkinSelector1_ = nullptr;

    Tx11BitBtn* btnOk_ = nullptr;
    Tx11BitBtn* btnCancel_ = nullptr;
};

// Loads the shared settings, shows the dialog modally and frees it; when
// the settings cannot be read it says so and opens nothing.
void ShowOptions();

} // namespace prismara
