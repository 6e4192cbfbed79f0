#pragma once
// The program options as the options dialog holds them, without a window:
// read from the shared settings and this workstation's INI file, checked as
// a whole before anything is written, then stored (INI section GenSetting,
// the Settings rows, the print password through the server).
#include <QString>

#include <array>

namespace prismara {

// A device kept by name, with its list position as the older fallback.
struct DeviceChoice {
    QString name;     // what the list shows (printer name, scanner's text)
    QString device;   // scanners: the SANE device name the scanner dialog opens
    int index = -1;
};

struct ProgramOptions {
    // General Options
    QString DateFormat;
    QString DateSeparator;
    int GRowCount = 31;
    int OverTimeUnit = 30;
    double OverTimeScale = 1;
    double HOverTimeScale = 1;
    bool LeaveEarly = false;
    bool TimeAM_PM = false;
    bool PrintNeedAdminPassword = false;
    QString maxPrintCount = QStringLiteral("0");   // as typed
    QString PrintPassword;                         // typed text; empty keeps the one set
    bool ShowallTableField = true;
    bool ShowAllCardDesignData = true;
    // Clock Options
    bool IgnoreTransbef = false;
    QString IgnoreTransbefTime;                    // "hh:mm", or blank
    bool ClockReset = false;
    bool KeepTransFile = true;
    bool UseSerialAmano = false;
    bool UseBeginEndShifts = false;
    // Badge options
    int BadgeDigits = 5;
    int MaxBadgeDigits = 5;
    int BadgeOffset = 0;
    int BadgeSeq = 0;                              // 0 auto, 1 employee id, 2 manual
    QString BadgeSeqStart = QStringLiteral("1");
    bool AlphaNumericBabge = false;
    // AutoPoll
    bool AutoPoll = false;
    std::array<bool, 7> AutPDays{};                // Saturday first
    QString AutoPExecT = QStringLiteral("10:00");
    QString AutoPExecM = QStringLiteral("15");
    // Attached devices (this workstation)
    DeviceChoice DefaultPrinter;
    DeviceChoice CardPrinter;
    DeviceChoice Scanner;
    QString CameraFileExe;
    QString CameraImageFolder;
    bool ResizeImageBeforeSave = false;
    QString ImageWidth = QStringLiteral("800");   // as typed; empty reads as 800 x 600
    QString ImageHeight = QStringLiteral("600");
    QString ImageType = QStringLiteral("GIF");
    // Menu
    QString BorderSkinName;
};

// The date formats and separators the dialog offers.
const QStringList& DateFormatChoices();
const QStringList& DateSeparatorChoices();
const QStringList& ImageTypeChoices();

// The options as stored now: GeneralSetup and the theme (load them first)
// and the INI keys of GenSetting.
ProgramOptions CurrentProgramOptions();

// Which page a refusal belongs to.
enum class OptionsPage { General, Clock, Badge, AutoPoll, Devices, Menu };

struct OptionsRefusal {
    QString text;      // empty: nothing refused
    OptionsPage page = OptionsPage::General;
    explicit operator bool() const { return !text.isEmpty(); }
};

// The first value that cannot be stored, in the order the dialog checks.
OptionsRefusal CheckProgramOptions(const ProgramOptions& options);

// The numbers as they are stored: overtime unit at least 1, pay rates below
// 0 become 1, at most 10 badge digits and 40 maximum digits, the maximum no
// smaller than the length.
ProgramOptions CorrectedProgramOptions(ProgramOptions options);

// Checks, then writes: the INI keys, the print password (through the
// server, only when one was typed), then the shared settings in one apply.
// False with the reason in *error when refused or when a write fails; a
// refused value writes nothing.
bool StoreProgramOptions(const ProgramOptions& options, QString* error);

} // namespace prismara
