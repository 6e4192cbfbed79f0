/*
 * Moves the shared settings between the server's Settings table and the global records, and
 * formats dates, times and numbers for display and storage. Each setting is a row that binds an
 * id, a name and a default to functions writing and reading the field itself, so loading and
 * saving are loops over the same list. After a load, ApplyDateFormat has to run before the loaded
 * date settings reach FormatSettings. The date and time functions read FormatSettings at each
 * call, and the grids are pointed at them once during static initialization.
 */
#include "client/session/GeneralSettings.h"

#include "client/session/RemoteData.h"
#include "client/session/SettingRows.h"
#include "framework/core/Log.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/TemporalDisplay.h"

#include <QLocale>

#include <algorithm>

namespace prismara {

TSetupDataRec_ GeneralSetup;
TFormatSettings FormatSettings;

namespace {

// Set only when a load gets through its whole list. A load that fails leaves it unchanged, so
// ForgetGeneralSettings is what makes an earlier success stop counting.
bool g_loaded = false;

QString BoolText(bool v) { return v ? QStringLiteral("True") : QStringLiteral("False"); }
// Matches the words in either case and the digits 1 and 0; other text, the empty one included,
// gives the default.
bool TextToBool(const QString& t, bool def)
{
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || t == QLatin1String("1"))
        return true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0 || t == QLatin1String("0"))
        return false;
    return def;
}
// Text that is empty, has trailing letters or exceeds 32 bits gives the default.
qint32 TextToInt(const QString& t, qint32 def)
{
    bool ok = false;
    const qint32 v = t.trimmed().toInt(&ok);
    return ok ? v : def;
}

// The functions keep a reference to the field, so the field must outlive the row; the default is
// copied into the load function. The name is passed twice because a row created while loading and
// one created while saving take their names from separate members.
SettingRow IntRow(int id, const char* name, qint32& field, qint32 def)
{
    return {id, QLatin1String(name), QLatin1String(name), QString::number(def),
            [&field, def](const QString& t) { field = TextToInt(t, def); },
            [&field] { return QString::number(field); }};
}
SettingRow ShortRow(int id, const char* name, qint16& field, qint16 def)
{
    return {id, QLatin1String(name), QLatin1String(name), QString::number(def),
            [&field, def](const QString& t) { field = qint16(TextToInt(t, def)); },
            [&field] { return QString::number(field); }};
}
SettingRow BoolRow(int id, const char* name, bool& field, bool def)
{
    return {id, QLatin1String(name), QLatin1String(name), BoolText(def),
            [&field, def](const QString& t) { field = TextToBool(t, def); },
            [&field] { return BoolText(field); }};
}
// Loading needs no default here because ReadRow has already replaced empty text. A text setting
// saved as empty therefore returns as its default: an empty DateSeparator comes back as "-".
SettingRow TextRow(int id, const char* name, QString& field, const QString& def)
{
    return {id, QLatin1String(name), QLatin1String(name), def,
            [&field](const QString& t) { field = t; },
            [&field] { return field; }};
}
SettingRow DoubleRow(int id, const char* name, double& field, double def)
{
    return {id, QLatin1String(name), QLatin1String(name), SettingDoubleText(def),
            [&field, def](const QString& t) { field = SettingTextToDouble(t, def); },
            [&field] { return SettingDoubleText(field); }};
}

// These three fields together identify a row; the value lists given to locate must keep this
// order.
const QString kLocateFields = QStringLiteral("Setting_id;User_ID;Dept_ID");

// The stored text of one row, or the default; a missing row is created.
QString ReadRow(dataset::ClientDataSet& ds, const SettingRow& row, int userId, int deptId)
{
    // Starting from the default means that a failed lookup still yields a usable value.
    QString result = row.defaultText;
    try {
        if (ds.locate(kLocateFields, {row.id, userId, deptId})) {
            result = ds.value(QStringLiteral("Setting_value")).toString();
        } else {
            // A row that cannot be created is logged and its default used, so one refusal does not
            // stop the remaining settings from loading.
            try {
                ds.append();
                ds.setValue(QStringLiteral("Setting_id"), row.id);
                ds.setValue(QStringLiteral("User_ID"), userId);
                ds.setValue(QStringLiteral("Dept_ID"), deptId);
                ds.setValue(QStringLiteral("Setting_name"), row.name);
                ds.setValue(QStringLiteral("Setting_value"), row.defaultText);
                ApplyRemoteDelta(ds, RemoteProviderOf(ds));
            } catch (const std::exception& e) {
                WriteLogLine(QStringLiteral("CopyStreamToFile1:") + QString::fromUtf8(e.what()));
                // An unfinished append is cancelled first, then the pending changes are dropped,
                // so the refused row is not sent again along with the next one.
                if (ds.state() != dataset::DataSetState::Browse)
                    ds.cancel();
                ds.cancelUpdates();
            }
        }
    } catch (...) {
    }
    // An existing row with an empty value counts as unset.
    if (result.isEmpty())
        result = row.defaultText;
    return result;
}

// Puts one row's value into the dataset; the apply comes once for all rows.
void StageRow(dataset::ClientDataSet& ds, const SettingRow& row, int userId, int deptId)
{
    if (ds.locate(kLocateFields, {row.id, userId, deptId})) {
        ds.edit();
    } else {
        ds.append();
        ds.setValue(QStringLiteral("Setting_id"), row.id);
        ds.setValue(QStringLiteral("User_ID"), userId);
        ds.setValue(QStringLiteral("Dept_ID"), deptId);
        ds.setValue(QStringLiteral("Setting_name"), row.saveName);
    }
    // Fills in the name of an existing row that has none; a name already stored is kept.
    if (ds.value(QStringLiteral("Setting_name")).toString().isEmpty())
        ds.setValue(QStringLiteral("Setting_name"), row.saveName);
    ds.setValue(QStringLiteral("Setting_value"), row.save());
    // Ends the edit before the next row's locate moves the cursor.
    ds.post();
}

std::vector<SettingRow> AllRows()
{
    std::vector<SettingRow> rows = GeneralSettingRows();
    // The temporary vector lives until the loop ends, so its rows can be moved out.
    for (auto& r : ThemeSettingRows())
        rows.push_back(std::move(r));
    return rows;
}

} // namespace

// The id is what finds a stored value. Changing one leaves the old value behind under the old id
// and makes the next load create a new row with the default.
std::vector<SettingRow> GeneralSettingRows()
{
    // The rows refer to the global record itself, so loading a row changes GeneralSetup at once.
    // The defaults below repeat the initial values in TSetupDataRec_; change both together, or the
    // program behaves differently before and after the first load.
    auto& g = GeneralSetup;
    return {
        IntRow(109, "BadgeDigits", g.BadgeDigits, 5),
        BoolRow(110, "LeaveEarly", g.LeaveEarly, false),
        BoolRow(111, "IgnoreTransbef", g.IgnoreTransbef, false),
        TextRow(112, "IgnoreTransbefTime", g.IgnoreTransbefTime, QString()),
        IntRow(113, "BadgeOffset", g.BadgeOffset, 0),
        IntRow(114, "MaxBadgeDigits", g.MaxBadgeDigits, 5),
        BoolRow(115, "AlphaNumericBabge", g.AlphaNumericBabge, false),
        ShortRow(116, "BadgeSeq", g.BadgeSeq, 0),
        TextRow(117, "BadgeSeqStart", g.BadgeSeqStart, QStringLiteral("1")),
        TextRow(118, "DateFormat", g.DateFormat, QStringLiteral("dd/mm/yyyy")),
        TextRow(119, "DateSeparator", g.DateSeparator, QStringLiteral("-")),
        BoolRow(120, "TimeAM_PM", g.TimeAM_PM, false),
        ShortRow(121, "GRowCount", g.GRowCount, 31),
        BoolRow(122, "AutoPoll", g.AutoPoll, false),
        TextRow(123, "AutPDays", g.AutPDays, QStringLiteral("0000000")),
        TextRow(124, "AutoPExecT", g.AutoPExecT, QStringLiteral("00:00")),
        ShortRow(125, "AutoPExecM", g.AutoPExecM, 15),
        DoubleRow(126, "AutoPollLastDate", g.AutoPollLastDate, 0),
        BoolRow(128, "KeepTransFile", g.KeepTransFile, true),
        IntRow(129, "OverTimeUnit", g.OverTimeUnit, 30),
        DoubleRow(130, "OverTimeScale", g.OverTimeScale, 1),
        DoubleRow(131, "HOverTimeScale", g.HOverTimeScale, 1),
        BoolRow(133, "ClockReset", g.ClockReset, false),
        BoolRow(134, "UseSerialAmano", g.UseSerialAmano, false),
        BoolRow(135, "UseBeginEndShifts", g.UseBeginEndShifts, false),
        BoolRow(136, "PrintNeedAdminPassword", g.PrintNeedAdminPassword, false),
        IntRow(137, "maxPrint_count", g.maxPrint_count, 0),
        BoolRow(139, "ShowallTableField", g.ShowallTableField, true),
        BoolRow(140, "ShowAllCardDesignData", g.ShowAllCardDesignData, true),
        TextRow(141, "LogoPath", g.LogoPath, QString()),
    };
}

bool GeneralSettingsLoaded() { return g_loaded; }
// Clears only the flag; the values in GeneralSetup stay as they were.
void ForgetGeneralSettings() { g_loaded = false; }

void LoadGeneralSettings(int userId, int deptId)
{
    dataset::ClientDataSet ds;
    try {
        OpenRemoteDataSet(ds, QStringLiteral("Settingdb_"), QStringLiteral("Select * from Settings"), true);
        // Without an open dataset neither the records nor the loaded flag change.
        if (!ds.isActive())
            return;
        // ReadRow keeps its own errors to itself, so what can end this loop early is an exception
        // from a row's load function. Fields already assigned then keep their new values.
        for (const SettingRow& row : AllRows())
            row.load(ReadRow(ds, row, userId, deptId));
        // Has to follow the loop, when the theme rows have their final values.
        ThemeRowsLoaded();
        g_loaded = true;
    } catch (const std::exception& e) {
        WriteLogLine(QStringLiteral("LoadGeneralSettings:") + QString::fromUtf8(e.what()));
    }
}

bool SaveGeneralSettings(int userId, int deptId, QString* error)
{
    // Lets each failure exit set the reason, if the caller asked for one, and return false in one
    // statement.
    const auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    dataset::ClientDataSet ds;
    OpenRemoteDataSet(ds, QStringLiteral("Settingdb"), QStringLiteral("Select * from Settings"), true);
    if (!ds.isActive())
        return fail(QStringLiteral("SaveGeneralSettings: the settings could not be read from the server."));
    try {
        // Staging changes only the local dataset. The single apply after the loop sends the rows
        // together, so an exception while staging leaves the server untouched.
        for (const SettingRow& row : AllRows())
            StageRow(ds, row, userId, deptId);
        ApplyRemoteDelta(ds, RemoteProviderOf(ds));
    } catch (const std::exception& e) {
        // The clean-up has its own handler so that an error in it cannot replace the reason
        // reported below.
        try {
            if (ds.state() != dataset::DataSetState::Browse)
                ds.cancel();
            ds.cancelUpdates();
        } catch (...) {
        }
        return fail(QString::fromUtf8(e.what()));
    }
    ThemeRowsLoaded();
    return true;
}

void ApplyDateFormat()
{
    const QString sep = GeneralSetup.DateSeparator;
    // Only the first character counts, so "/ " gives '/'.
    FormatSettings.DateSeparator = sep.isEmpty() ? QLatin1Char('-') : sep.at(0);
    // LongTimeFormat is not touched here, so the long form of FormatTimeText keeps its own
    // pattern.
    FormatSettings.ShortDateFormat = GeneralSetup.DateFormat;
    FormatSettings.ShortTimeFormat = QStringLiteral("HH:mm");
    FormatSettings.LongDateFormat = QStringLiteral("hh:mm tt");
}

namespace {

// A date format in the stored notation ("dd/mm/yyyy", '/' the separator)
// as a Qt format, literal text quoted.
QString QtDateFormat(const QString& stored, QChar separator)
{
    QString out;
    // With '-' as separator, "dd/mm/yyyy" becomes dd'-'MM'-'yyyy, which prints 5 March 2024 as
    // 05-03-2024. Months must be a capital M because a lower-case m means minutes in Qt. The
    // quotes keep a separator or stray letter from being read as a format code.
    for (const QChar c : stored) {
        if (c == QLatin1Char('/'))
            out += QLatin1Char('\'') + QString(separator) + QLatin1Char('\'');
        else if (c == QLatin1Char('m') || c == QLatin1Char('M'))
            out += QLatin1Char('M');
        else if (c == QLatin1Char('d') || c == QLatin1Char('D'))
            out += QLatin1Char('d');
        else if (c == QLatin1Char('y') || c == QLatin1Char('Y'))
            out += QLatin1Char('y');
        else if (c.isLetter())
            out += QLatin1Char('\'') + QString(c) + QLatin1Char('\'');
        else
            out += c;
    }
    return out;
}

// A time format in the stored notation ("hh:nn:ss", "hh:mm tt") as a Qt
// format: "n" and an "m" after an hour are minutes, "tt"/"ampm" the AM/PM
// mark, and hours count 0-23 unless the format has that mark.
QString QtTimeFormat(const QString& stored)
{
    const QString lower = stored.toLower();
    // Decided before the loop because the hours normally stand ahead of the AM/PM mark that
    // determines how they count.
    const bool twelveHours = lower.contains(QLatin1String("tt")) || lower.contains(QLatin1String("ampm"))
        || lower.contains(QLatin1String("am/pm"));
    QString out;
    // Works on runs of the same letter, ignoring case. "hh:mm tt" becomes "hh:mm AP" and shows
    // 14:05 as 02:05 PM; "hh:nn:ss" becomes "HH:mm:ss" and shows 14:05:09 unchanged.
    for (qsizetype i = 0; i < stored.size();) {
        const QChar c = stored.at(i).toLower();
        qsizetype run = 1;
        while (i + run < stored.size() && stored.at(i + run).toLower() == c)
            ++run;
        // Longer runs are cut to two letters, while a single letter stays single and prints
        // without a leading zero.
        const int n = int(std::min<qsizetype>(run, 2));
        if (c == QLatin1Char('h'))
            out += QString(n, twelveHours ? QLatin1Char('h') : QLatin1Char('H'));
        else if (c == QLatin1Char('n') || c == QLatin1Char('m'))
            out += QString(n, QLatin1Char('m'));
        else if (c == QLatin1Char('s'))
            out += QString(n, QLatin1Char('s'));
        else if (c == QLatin1Char('t'))
            out += QLatin1String("AP");
        else if (lower.mid(i, 5) == QLatin1String("am/pm")) {
            out += QLatin1String("AP");
            // Steps over the whole mark; otherwise its "m" would be read as minutes on the next
            // pass.
            run = 5;
        } else if (lower.mid(i, 4) == QLatin1String("ampm")) {
            out += QLatin1String("AP");
            run = 4;
        } else if (c.isLetter())
            out += QLatin1Char('\'') + stored.mid(i, run) + QLatin1Char('\'');
        else
            out += stored.mid(i, run);
        i += run;
    }
    return out;
}

} // namespace

QString FormatDateText(const QDate& date)
{
    // The C locale keeps the digits ASCII in both languages.
    return QLocale::c().toString(date, QtDateFormat(FormatSettings.ShortDateFormat, FormatSettings.DateSeparator));
}

QString FormatTimeText(const QTime& time, bool longFormat)
{
    return QLocale::c().toString(
        time, QtTimeFormat(longFormat ? FormatSettings.LongTimeFormat : FormatSettings.ShortTimeFormat));
}

QString SettingDoubleText(double value)
{
    // Fifteen significant digits keep 0.1 as "0.1" instead of exposing its binary rounding, and
    // whole numbers get no decimals: 1 is stored as "1".
    return QString::number(value, 'g', 15);
}

namespace {
// Every grid writes dates and times in the site's formats.
const bool kGridsUseSiteFormats = [] {
    // The grids get functions, not finished formats, so a later ApplyDateFormat takes effect
    // without registering again. The lambda fixes grid times to the short format.
    dataset::SetTemporalDisplay({&FormatDateText, [](const QTime& time) { return FormatTimeText(time, false); }});
    return true;
}();
} // namespace

double SettingTextToDouble(const QString& text, double def)
{
    QString t = text.trimmed();
    bool ok = false;
    double v = t.toDouble(&ok);
    if (!ok) {
        // A decimal comma is tried only after the plain reading fails: "1,5" gives 1.5. Commas are
        // not thousands marks, so "1,234" gives 1.234, and "1,234.5" turns into "1.234.5" and ends
        // as the default.
        t.replace(QLatin1Char(','), QLatin1Char('.'));
        v = t.toDouble(&ok);
    }
    return ok ? v : def;
}

} // namespace prismara
