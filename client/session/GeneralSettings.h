#pragma once
#include <QDate>
#include <QString>
#include <QTime>

namespace prismara {

// Terminal settings carried in the general record; no Settings row fills
// them (kept so the whole record can be passed to the terminal readers).
struct TClockTexts1 { QString s1, s2, s3, s4; };
struct TClockTexts2 { QString s1, s2; };
struct TClockTexts4 { QString s1, s2, s3, s4, s5, s6; };

// The general settings all clients share (Settings rows 109..141). The admin
// print password is not among them: it is set through SetPrintPassword and
// only the server keeps its hash.
struct TSetupDataRec_ {
    qint32 BadgeDigits = 5;
    qint32 MaxBadgeDigits = 5;
    qint32 BadgeOffset = 0;
    qint16 BadgeSeq = 0;
    QString BadgeSeqStart = QStringLiteral("1");
    bool AlphaNumericBabge = false;
    bool IgnoreTransbef = false;
    QString IgnoreTransbefTime;
    bool LeaveEarly = false;
    bool KeepTransFile = true;
    qint32 OverTimeUnit = 30;
    double OverTimeScale = 1;
    double HOverTimeScale = 1;
    QString DateFormat = QStringLiteral("dd/mm/yyyy");
    QString DateSeparator = QStringLiteral("-");
    bool TimeAM_PM = false;
    qint16 GRowCount = 31;
    bool AutoPoll = false;
    QString AutPDays = QStringLiteral("0000000");
    QString AutoPExecT = QStringLiteral("00:00");
    qint16 AutoPExecM = 15;
    double AutoPollLastDate = 0;
    bool ClockReset = false;
    bool UseSerialAmano = false;
    bool UseBeginEndShifts = false;
    TClockTexts1 TClock1;
    TClockTexts2 TClock2;
    TClockTexts2 TClock3;
    TClockTexts4 TClock4;
    TClockTexts2 TClock5;
    bool PrintNeedAdminPassword = false;
    qint32 maxPrint_count = 0;
    QString LogoPath;
    bool ShowallTableField = true;
    bool ShowAllCardDesignData = true;
};

extern TSetupDataRec_ GeneralSetup;

// True once LoadGeneralSettings has read the Settings table since the last
// login. Printing is refused while it is false: without the shared rules
// the print password and count limits are unknown.
bool GeneralSettingsLoaded();
void ForgetGeneralSettings();

// Fills GeneralSetup and the theme (SetupData) from the server's Settings
// rows (user 0, department 0); a missing row is created with its default.
// Errors end the load quietly (logged); what was read stays.
void LoadGeneralSettings(int userId = 0, int deptId = 0);
// Writes both records back in one apply: every row or none. False with the
// server's reason in *error when it refuses or cannot be reached.
bool SaveGeneralSettings(int userId = 0, int deptId = 0, QString* error = nullptr);

// The program's date and time formats.
struct TFormatSettings {
    QChar DateSeparator = QLatin1Char('-');
    QString ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    QString ShortTimeFormat = QStringLiteral("HH:mm");
    QString LongTimeFormat = QStringLiteral("hh:nn:ss");
    QString LongDateFormat = QStringLiteral("dd/mm/yyyy");
};
extern TFormatSettings FormatSettings;

// Applies DateFormat and DateSeparator of GeneralSetup to FormatSettings,
// with the short time format "HH:mm" and the long date format "hh:mm tt".
void ApplyDateFormat();
// The long time format the program runs with after the login.
inline constexpr const char kStartUpLongTimeFormat[] = "hh:nn:ss";
// A date in the program's short date format, always with ASCII digits.
QString FormatDateText(const QDate& date);
// A time in the program's short or long time format ("hh:nn:ss" notation:
// "nn" minutes, "tt" the AM/PM mark, hours 0-23 without one), ASCII digits.
QString FormatTimeText(const QTime& time, bool longFormat = false);

// Setting values as stored: numbers with '.', Booleans "True"/"False".
QString SettingDoubleText(double value);
double SettingTextToDouble(const QString& text, double def);

} // namespace prismara
