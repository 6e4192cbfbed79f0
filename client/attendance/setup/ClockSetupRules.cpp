/*
 * Turns the stored key=value text of a clock into grid rows for one connection type and back, and
 * holds the limits a clock row must meet. The key list decides what survives: SettingsGrid looks
 * up its keys in order, and SettingsText writes the rows it is given. The functions work from
 * their arguments alone.
 */
#include "client/attendance/setup/ClockSetupRules.h"

#include <QRegularExpression>

namespace prismara {

QStringList KeysOfConnection(int connectionType)
{
    switch (connectionType) {
    case 0: return {QStringLiteral("COM"), QStringLiteral("Baude")};
    case 1:
        return {QStringLiteral("COM"), QStringLiteral("Baude"), QStringLiteral("WAIT"), QStringLiteral("Init Str"),
                QStringLiteral("Dial Mode"), QStringLiteral("Phone No")};
    case 2:
        return {QStringLiteral("IP Address"), QStringLiteral("TCP Port"), QStringLiteral("User Name"),
                QStringLiteral("Password")};
    default: return {};
    }
}

QList<SettingPair> SettingsGrid(const QString& settingsText, int connectionType)
{
    QList<SettingPair> grid;
    const QStringList lines = QString(settingsText).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(QLatin1Char('\n'));
    for (const QString& key : KeysOfConnection(connectionType)) {
        QString value;
        for (const QString& line : lines) {
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            // Keys must match exactly, case included, and the first match wins. The split is at
            // the first '=', so "Password=a=b" yields "a=b".
            if (eq > 0 && line.left(eq) == key) {
                value = line.mid(eq + 1);
                break;
            }
        }
        grid.append({key, value});
    }
    return grid;
}

QString SettingsText(const QList<SettingPair>& grid)
{
    QStringList lines;
    for (const SettingPair& p : grid)
        lines << p.first + QLatin1Char('=') + p.second;
    return lines.join(QLatin1String("\r\n"));
}

bool SettingsValueFits(const QString& value)
{
    // Tabs, carriage returns and line feeds are in this category; an empty value passes.
    for (const QChar c : value)
        if (c.category() == QChar::Other_Control)
            return false;
    return true;
}

TClockRowDefaults NewClockRow(int nextId)
{
    TClockRowDefaults d;
    d.clockId = nextId;
    d.clockName = QStringLiteral("Clock%1").arg(nextId);
    return d;
}

TKindControls ControlsOfKind(int clockType)
{
    TKindControls k;
    k.amano = clockType == 7;
    k.config = clockType == 1;
    k.connection = clockType != 3;
    k.forcesTcp = clockType == 7 || clockType == 8;
    return k;
}

QString CheckClockRow(int clockId, const QString& terminalId, int connectionType, int clockType, bool arabic)
{
    // The first failing test decides the message. The form passes -1 for a list without a
    // selection, which is refused here or in the next test.
    if (connectionType < 0 || connectionType > 2)
        return arabic ? QStringLiteral("لابد من اختيار نوع الاتصال ") : QStringLiteral("You must select connection type");
    if (clockType < 1 || clockType > 9)
        return arabic ? QStringLiteral("يجب اختيار نوع الساعة") : QStringLiteral("You must select the type of Clock");
    if (clockId < 1 || clockId > 999)
        return arabic ? QStringLiteral("رقم الساعة من 1 إلى 999") : QStringLiteral("The clock ID must be from 1 to 999");
    // Separators are accepted beside digits, so "1,2" passes; an empty text or one of 11
    // characters does not.
    static const QRegularExpression ids(QStringLiteral("^[0-9 ,;/-]{1,10}$"));
    if (!ids.match(terminalId).hasMatch())
        return arabic ? QStringLiteral("رقم الطرفية أرقام فقط") : QStringLiteral("The terminal ID must be digits");
    return {};
}

} // namespace prismara
