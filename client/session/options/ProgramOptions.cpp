/*
 * Gathers the program options into one ProgramOptions and stores an edited one back. They live in
 * two places: the shared settings in the GeneralSetup and SetupData records, and this
 * workstation's devices and picture settings in the INI section. StoreProgramOptions checks the
 * typed values, corrects some ranges, finds out whether shared settings would change and checks
 * the user's right, all before it writes anything. It then writes the INI keys, the print password
 * and the shared settings, in that order, and stops at the first failure.
 */
#include "client/session/options/ProgramOptions.h"

#include "client/session/ClientFiles.h"
#include "client/session/DataModule.h"
#include "client/session/GeneralSettings.h"
#include "client/session/ServerProxies.h"
#include "client/session/SettingRows.h"
#include "client/session/security/AccountEditors.h"
#include "common/wire/WireText.h"
#include "framework/core/IniSettings.h"
#include "framework/core/Language.h"
#include "framework/skin/ThemeSettings.h"

#include <QRegularExpression>

#include <algorithm>

#include <optional>

namespace prismara {

namespace {

const QString kSection = QStringLiteral("GenSetting");

// Picture sizes the edits accept.
constexpr int kMaxPictureSide = 10000;

QString Ini(const char* key, const QVariant& def)
{
    return ReadIniSetting(kSection, QLatin1String(key), def).toString();
}

int IniInt(const char* key, int def)
{
    bool ok = false;
    const int v = Ini(key, def).trimmed().toInt(&ok);
    // A missing key and an unreadable value both end at the default.
    return ok ? v : def;
}

bool IniBool(const char* key)
{
    // Letter case is ignored because a bool turned into text by QVariant reads "true" or "false"
    // in lower case.
    return Ini(key, false).compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
}

// "hh:mm" with hours 0-23 and minutes 0-59, as minutes since midnight.
std::optional<int> Minutes(const QString& text)
{
    static const QRegularExpression form(QStringLiteral("^\\s*(\\d{1,2})\\s*:\\s*(\\d{1,2})\\s*$"));
    const auto m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    // One or two digits each, blanks allowed around them: " 7:5 " gives 7 * 60 + 5 = 425, "23:59"
    // gives 1439, and "24:00" is refused.
    const int h = m.captured(1).toInt(), min = m.captured(2).toInt();
    if (h > 23 || min > 59)
        return std::nullopt;
    return h * 60 + min;
}

// A time edit left at its mask: nothing but the separator and blanks.
bool BlankTime(const QString& text)
{
    // The mask "  :  " leaves only blanks and counts as no time, which the callers treat
    // differently from a wrong time.
    QString t = text;
    t.remove(QLatin1Char(':'));
    return t.trimmed().isEmpty();
}

std::optional<int> WholeNumber(const QString& text)
{
    // Empty text, "12a" and numbers too big for an int all give nothing, so a caller can tell them
    // from a typed 0.
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

QString PictureSide(const QString& typed, int fallback)
{
    const auto v = WholeNumber(typed);
    // Writes the number back in plain form, "0640" as "640"; zero, negative or unreadable text
    // becomes the fallback.
    return QString::number(v && *v > 0 ? *v : fallback);
}

OptionsRefusal Refuse(OptionsPage page, const QString& arabic, const QString& english)
{
    return {LangText(arabic, english), page};
}

} // namespace

const QStringList& DateFormatChoices()
{
    static const QStringList list = {QStringLiteral("dd/mm/yyyy"), QStringLiteral("dd/mm/yy"), QStringLiteral("mm/dd/yyyy"),
                                     QStringLiteral("mm/dd/yy"),   QStringLiteral("yyyy/mm/dd"), QStringLiteral("yy/mm/dd")};
    return list;
}

const QStringList& DateSeparatorChoices()
{
    static const QStringList list = {QStringLiteral("/"), QStringLiteral("-"), QStringLiteral(".")};
    return list;
}

const QStringList& ImageTypeChoices()
{
    static const QStringList list = {QStringLiteral("GIF"), QStringLiteral("JPG"), QStringLiteral("BMP")};
    return list;
}

ProgramOptions CurrentProgramOptions()
{
    const TSetupDataRec_& g = GeneralSetup;
    ProgramOptions o;
    o.DateFormat = g.DateFormat;
    o.DateSeparator = g.DateSeparator;
    o.GRowCount = g.GRowCount;
    o.OverTimeUnit = g.OverTimeUnit;
    o.OverTimeScale = g.OverTimeScale;
    o.HOverTimeScale = g.HOverTimeScale;
    o.LeaveEarly = g.LeaveEarly;
    o.TimeAM_PM = g.TimeAM_PM;
    o.PrintNeedAdminPassword = g.PrintNeedAdminPassword;
    o.maxPrintCount = QString::number(g.maxPrint_count);
    o.ShowallTableField = g.ShowallTableField;
    o.ShowAllCardDesignData = g.ShowAllCardDesignData;
    o.IgnoreTransbef = g.IgnoreTransbef;
    o.IgnoreTransbefTime = g.IgnoreTransbefTime;
    o.ClockReset = g.ClockReset;
    o.KeepTransFile = g.KeepTransFile;
    o.UseSerialAmano = g.UseSerialAmano;
    o.UseBeginEndShifts = g.UseBeginEndShifts;
    o.BadgeDigits = g.BadgeDigits;
    o.MaxBadgeDigits = g.MaxBadgeDigits;
    o.BadgeOffset = g.BadgeOffset;
    // A stored value outside the three choices moves to the nearest one, so 5 becomes 2.
    o.BadgeSeq = std::clamp<int>(g.BadgeSeq, 0, 2);
    o.BadgeSeqStart = g.BadgeSeqStart;
    o.AlphaNumericBabge = g.AlphaNumericBabge;
    o.AutoPoll = g.AutoPoll;
    // The days are a text of '1' and '0', one character per day. A text that is too short leaves
    // the remaining days off: "01" switches on the second day only.
    for (int i = 0; i < 7; ++i)
        o.AutPDays[size_t(i)] = i < g.AutPDays.size() && g.AutPDays.at(i) == QLatin1Char('1');
    o.AutoPExecT = g.AutoPExecT;
    o.AutoPExecM = QString::number(g.AutoPExecM);

    o.DefaultPrinter = {Ini("DPrinter", QString()), QString(), IniInt("DPrinterIndex", -1)};
    o.CardPrinter = {Ini("CPrinter", QString()), QString(), IniInt("CPrinterIndex", -1)};
    // The key Scanner holds the display text and ScannerName the device; FindScanner compares them
    // in just those roles.
    o.Scanner = {Ini("Scanner", QString()), Ini("ScannerName", QString()), IniInt("ScannerIndex", -1)};
    o.CameraFileExe = Ini("CameraFileExe", QString());
    o.CameraImageFolder = Ini("CameraImageFolder", QString());
    o.ResizeImageBeforeSave = IniBool("ResizeImageBeforeSave");
    const int w = IniInt("ImageWidth", 0), h = IniInt("ImageHeight", 0);
    // The two sides fall back together: a stored 640 x 0 is shown as 800 x 600, not as 640 x 600.
    const bool noSize = w <= 0 || h <= 0;
    o.ImageWidth = QString::number(noSize ? 800 : w);
    o.ImageHeight = QString::number(noSize ? 600 : h);
    const QString type = Ini("ImageType", QStringLiteral("GIF")).trimmed().toUpper();
    // A stored " jpg " is accepted as JPG; a type outside the list is shown as GIF, so the options
    // start with one that passes the check.
    o.ImageType = ImageTypeChoices().contains(type) ? type : QStringLiteral("GIF");
    o.BorderSkinName = SetupData.BorderSkinName;
    return o;
}

// Answers the first refusal found, together with the page it belongs to; an empty refusal at the
// end means that everything passed. It changes nothing, so it can be called at any time.
OptionsRefusal CheckProgramOptions(const ProgramOptions& o)
{
    if (!DateFormatChoices().contains(o.DateFormat) || !DateSeparatorChoices().contains(o.DateSeparator))
        return Refuse(OptionsPage::General, QStringLiteral("صيغة التاريخ غير صحيحة"), QStringLiteral("Invalid date format"));
    const auto maxCount = WholeNumber(o.maxPrintCount);
    if (!maxCount || *maxCount < 0)
        return Refuse(OptionsPage::General, QStringLiteral("الحد الأقصى لعدد مرات الطباعة يجب أن يكون رقماً صحيحاً"),
                      QStringLiteral("Max print_count for one card must be a whole number"));
    // A blank time is allowed here, because TakeIntoRecords then switches the IgnoreTransbef
    // option off.
    if (!BlankTime(o.IgnoreTransbefTime) && !Minutes(o.IgnoreTransbefTime))
        return Refuse(OptionsPage::Clock, QStringLiteral("الوقت غير صحيح (00:00 - 23:59)"),
                      QStringLiteral("Invalid time (00:00 - 23:59)"));
    // Polling that is switched on needs a day, a time and a margin. When it is off, only a time
    // that is filled in wrongly is refused, and the days and the margin are not looked at.
    if (o.AutoPoll) {
        if (std::none_of(o.AutPDays.begin(), o.AutPDays.end(), [](bool d) { return d; }))
            return Refuse(OptionsPage::AutoPoll, QStringLiteral("الرجاء اختيار يوم واحد على الأقل"),
                          QStringLiteral("please choose at least one day"));
        const auto at = Minutes(o.AutoPExecT);
        // Midnight is refused along with unreadable times: "00:00" gives 0 minutes, which counts
        // as no time set.
        if (!at || *at == 0)
            return Refuse(OptionsPage::AutoPoll, QStringLiteral("وقت التنفيذ غير صحيح"),
                          QStringLiteral("Invalid autopoll applying time"));
        const auto margin = WholeNumber(o.AutoPExecM);
        // The upper limit is that of the 16-bit field the margin is stored in; a larger number
        // would change its value in the cast.
        if (!margin || *margin <= 0 || *margin > 32767)
            return Refuse(OptionsPage::AutoPoll, QStringLiteral("قيمة الهامش غير صحيحة"),
                          QStringLiteral("Invalid margine value"));
    } else if (!BlankTime(o.AutoPExecT) && !Minutes(o.AutoPExecT)) {
        return Refuse(OptionsPage::AutoPoll, QStringLiteral("وقت التنفيذ غير صحيح"),
                      QStringLiteral("Invalid autopoll applying time"));
    }
    for (const QString& side : {o.ImageWidth, o.ImageHeight}) {
        // An empty side is no error: WriteIniKeys replaces the size with 800 x 600.
        if (side.trimmed().isEmpty())
            continue;
        const auto v = WholeNumber(side);
        if (!v || *v < 1 || *v > kMaxPictureSide)
            return Refuse(OptionsPage::Devices, QStringLiteral("أبعاد الصورة يجب أن تكون بين 1 و 10000"),
                          QStringLiteral("The picture size must be between 1 and 10000"));
    }
    if (!ImageTypeChoices().contains(o.ImageType))
        return Refuse(OptionsPage::Devices, QStringLiteral("نوع الصورة غير صحيح"), QStringLiteral("Invalid picture type"));
    return {};
}

// Brings numbers into range without a message, on a copy, so the caller's options keep what was
// typed. A negative scale becomes 1, while 0 is left as it is.
ProgramOptions CorrectedProgramOptions(ProgramOptions o)
{
    o.OverTimeUnit = std::max(1, o.OverTimeUnit);
    if (o.OverTimeScale < 0)
        o.OverTimeScale = 1;
    if (o.HOverTimeScale < 0)
        o.HOverTimeScale = 1;
    o.BadgeDigits = std::min(o.BadgeDigits, 10);
    o.MaxBadgeDigits = std::min(o.MaxBadgeDigits, 40);
    // Comes last because it compares two capped values: digits 12 with a maximum of 8 become 10
    // and 8, and then the maximum rises to 10. The result cannot pass 40, as the digits are at
    // most 10 by now.
    o.MaxBadgeDigits = std::max(o.MaxBadgeDigits, o.BadgeDigits);
    return o;
}

namespace {

// Both name and index are kept, because the lookup goes by name first and needs the index when the
// name is gone.
void WriteDevice(const char* nameKey, const char* indexKey, const DeviceChoice& d)
{
    WriteIniSetting(kSection, QLatin1String(nameKey), d.name.trimmed());
    WriteIniSetting(kSection, QLatin1String(indexKey), d.index);
}

void WriteIniKeys(const ProgramOptions& o)
{
    WriteDevice("DPrinter", "DPrinterIndex", o.DefaultPrinter);
    WriteDevice("CPrinter", "CPrinterIndex", o.CardPrinter);
    // No camera list on this platform: the program camera is the outside one.
    WriteIniSetting(kSection, QStringLiteral("Camera"), QString());
    WriteIniSetting(kSection, QStringLiteral("CameraIndex"), -1);
    WriteDevice("Scanner", "ScannerIndex", o.Scanner);
    WriteIniSetting(kSection, QStringLiteral("ScannerName"), o.Scanner.device);
    WriteIniSetting(kSection, QStringLiteral("CameraFileExe"), o.CameraFileExe.trimmed());
    WriteIniSetting(kSection, QStringLiteral("CameraImageFolder"), o.CameraImageFolder.trimmed());
    // An empty side keeps a whole size: 800 x 600.
    const bool noSize = o.ImageWidth.trimmed().isEmpty() || o.ImageHeight.trimmed().isEmpty();
    // One empty side resets both: 1024 with an empty height is stored as 800 x 600. PictureSide
    // only decides when both are filled in.
    WriteIniSetting(kSection, QStringLiteral("ImageWidth"), noSize ? QStringLiteral("800") : PictureSide(o.ImageWidth, 800));
    WriteIniSetting(kSection, QStringLiteral("ImageHeight"), noSize ? QStringLiteral("600") : PictureSide(o.ImageHeight, 600));
    WriteIniSetting(kSection, QStringLiteral("ResizeImageBeforeSave"), o.ResizeImageBeforeSave);
    WriteIniSetting(kSection, QStringLiteral("ImageType"), o.ImageType);
    LoadPictureSettings();
}

// Expects options that were checked and corrected, as the casts to 16 bits do not test their
// range. It only changes the records in memory; SaveGeneralSettings sends them on.
void TakeIntoRecords(const ProgramOptions& o)
{
    TSetupDataRec_& g = GeneralSetup;
    g.DateFormat = o.DateFormat;
    g.DateSeparator = o.DateSeparator;
    g.GRowCount = qint16(o.GRowCount);
    g.OverTimeUnit = o.OverTimeUnit;
    g.OverTimeScale = o.OverTimeScale;
    g.HOverTimeScale = o.HOverTimeScale;
    g.LeaveEarly = o.LeaveEarly;
    g.TimeAM_PM = o.TimeAM_PM;
    g.PrintNeedAdminPassword = o.PrintNeedAdminPassword;
    g.maxPrint_count = WholeNumber(o.maxPrintCount).value_or(0);
    g.ShowallTableField = o.ShowallTableField;
    g.ShowAllCardDesignData = o.ShowAllCardDesignData;
    // The option cannot be on without a time: ticked with a blank time, it is stored as off.
    g.IgnoreTransbef = o.IgnoreTransbef && !BlankTime(o.IgnoreTransbefTime);
    g.IgnoreTransbefTime = o.IgnoreTransbefTime;
    g.ClockReset = o.ClockReset;
    g.KeepTransFile = o.KeepTransFile;
    g.UseSerialAmano = o.UseSerialAmano;
    g.UseBeginEndShifts = o.UseBeginEndShifts;
    g.BadgeDigits = o.BadgeDigits;
    g.MaxBadgeDigits = o.MaxBadgeDigits;
    g.BadgeOffset = o.BadgeOffset;
    g.BadgeSeq = qint16(o.BadgeSeq);
    g.BadgeSeqStart = o.BadgeSeqStart;
    g.AlphaNumericBabge = o.AlphaNumericBabge;
    g.AutoPoll = o.AutoPoll;
    g.AutPDays.clear();
    // Writes one character per day in array order, the same form that CurrentProgramOptions reads
    // back.
    for (bool day : o.AutPDays)
        g.AutPDays += day ? QLatin1Char('1') : QLatin1Char('0');
    g.AutoPExecT = o.AutoPExecT;
    // The margin is unchecked while polling is off, so unreadable text can arrive here and is
    // stored as 0.
    g.AutoPExecM = qint16(WholeNumber(o.AutoPExecM).value_or(0));
    // An empty skin name means no choice was made and keeps the present skin.
    if (!o.BorderSkinName.isEmpty())
        SetupData.BorderSkinName = o.BorderSkinName;
}

} // namespace

namespace {

// The shared settings as their rows would store them now.
QStringList SharedSettingTexts()
{
    // The order is fixed, general rows and then theme rows, so two lists taken at different times
    // can be compared entry by entry.
    QStringList texts;
    for (const SettingRow& row : GeneralSettingRows())
        texts << row.save();
    for (const SettingRow& row : ThemeSettingRows())
        texts << row.save();
    return texts;
}

} // namespace

// The error pointer must not be null, since each refusal writes its text through it. A false
// answer does not mean that nothing was stored: INI keys written before a later step failed stay
// written.
bool StoreProgramOptions(const ProgramOptions& typed, QString* error)
{
    const OptionsRefusal refusal = CheckProgramOptions(typed);
    if (refusal) {
        *error = refusal.text;
        return false;
    }
    const ProgramOptions o = CorrectedProgramOptions(typed);

    // Whether the shared settings change at all: a user who only picks this
    // workstation's devices needs no right over them.
    const TSetupDataRec_ generalBefore = GeneralSetup;
    const TSetupDataRec themeBefore = SetupData;
    const QStringList textsBefore = SharedSettingTexts();
    // A trial run: the options go into the global records, the row texts are compared, and both
    // records are put back. Comparing texts means that only a difference that would be stored
    // counts; a print count typed as "03" over 3 is no change.
    TakeIntoRecords(o);
    const bool sharedChanged = SharedSettingTexts() != textsBefore;
    GeneralSetup = generalBefore;
    SetupData = themeBefore;
    // A new print password needs the same right as a shared setting, even when nothing else has
    // changed.
    if ((sharedChanged || !o.PrintPassword.isEmpty()) && !CurrentUser.GEditPerm) {
        *error = NoPermissionText();
        return false;
    }

    try {
        WriteIniKeys(o);
    } catch (const std::exception& e) {
        *error = QString::fromUtf8(e.what());
        return false;
    }
    // An empty password means that it was not edited, so the stored one is left alone.
    if (!o.PrintPassword.isEmpty()) {
        TMethodAdminClient& admin = MethodAdminClient();
        bool stored = false;
        try {
            stored = admin.SetPrintPassword(EncodeSqlText(o.PrintPassword));
        } catch (const std::exception& e) {
            *error = QString::fromUtf8(e.what());
            return false;
        }
        // The server can also refuse without an exception; its reason is then in ErrorMessage().
        if (!stored) {
            *error = admin.ErrorMessage();
            return false;
        }
    }
    if (sharedChanged) {
        // Needed a second time because the trial run above was undone; SaveGeneralSettings is
        // given no options and works from the records.
        TakeIntoRecords(o);
        if (!SaveGeneralSettings(0, 0, error)) {
            // What the server did not take is not what the program runs with.
            GeneralSetup = generalBefore;
            SetupData = themeBefore;
            return false;
        }
    }
    // Reached only when each step succeeded, so the date format applied is the one now in force.
    ApplyDateFormat();
    return true;
}

} // namespace prismara
