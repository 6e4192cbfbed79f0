/*
 * Moves the theme between the global SetupData and the MainTheme section of the INI file. Numbers
 * and flags go through small typed readers that replace an unusable value with its default and log
 * it, so one bad entry does not affect the others. The style number is not stored but looked up in
 * kStyles, the table that also supplies the options dialog's names. A new stored field needs a
 * line in both ReadThemeSettings and WriteThemeSettings, under the same key.
 */
#include "framework/skin/ThemeSettings.h"

#include "framework/core/IniSettings.h"
#include "framework/core/Log.h"
#include "framework/core/TextHelpers.h"

#include <QStringList>

#include <array>
#include <utility>

namespace prismara {

TSetupDataRec SetupData;

namespace {

// The order matters: the dialog's list is built from it and MSStylei is a position in it, so
// moving an entry changes what stored positions mean. Position and style number differ: position 2
// is "Windows 10", style 20.
const std::array<std::pair<const char*, int>, 16> kStyles{{
    {"Windows 7", 11},          {"Windows 8", 16},           {"Windows 10", 20},
    {"Terminal", 12},           {"Office 2010 Blue", 13},    {"Office 2010 Silver", 14},
    {"Office 2010 Black", 15},  {"Office 2013 White", 17},   {"Office 2013 Light gray", 18},
    {"Office 2013 Gray", 19},   {"Office 2016 White", 21},   {"Office 2016 Gray", 22},
    {"Office 2016 Black", 23},  {"Office 2019 White", 24},   {"Office 2019 Gray", 25},
    {"Office 2019 Black", 26},
}};
constexpr int kWindows10 = 20;

QString key(const char* field)
{
    return QStringLiteral("SetupData.") + QString::fromLatin1(field);
}

QString readText(const char* field, const QString& def)
{
    return ReadIniSetting(QString::fromLatin1(kThemeSection), key(field), def).toString();
}

void logBadValue(const char* field, const QString& text)
{
    WriteLogLine(QStringLiteral("Theme: ") + key(field) + QStringLiteral(" has a bad value \"") + text
                 + QStringLiteral("\"; the default is used"));
}

void readInt(const char* field, qint32& target, qint32 def)
{
    // The default travels as text, so a missing key passes through the same conversion and gives
    // the default without a log line.
    const QString text = readText(field, QString::number(def));
    int value = 0;
    if (TryStrToInt(text.trimmed(), value)) {
        target = value;
    } else {
        logBadValue(field, text);
        target = def;
    }
}

// "True"/"False" in any case, or a number (non-zero is true).
void readBool(const char* field, bool& target, bool def)
{
    const QString text = readText(field, def ? QStringLiteral("True") : QStringLiteral("False")).trimmed();
    int number = 0;
    // The words are tried before the number, so "TRUE" and "-1" both give true and "0" gives
    // false.
    if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        target = true;
    else if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        target = false;
    else if (TryStrToInt(text, number))
        target = number != 0;
    else {
        logBadValue(field, text);
        target = def;
    }
}

void writeValue(const char* field, const QVariant& value)
{
    WriteIniSetting(QString::fromLatin1(kThemeSection), key(field), value);
}

} // namespace

const QStringList& StyleNamesOfOptionsDialog()
{
    // Built once on the first call; the returned reference stays valid until the program ends.
    static const QStringList names = [] {
        QStringList list;
        for (const auto& [name, number] : kStyles)
            list << QString::fromLatin1(name);
        return list;
    }();
    return names;
}

int MSStyleFromName(const QString& name, int index)
{
    const QString wanted = name.trimmed();
    for (const auto& [styleName, number] : kStyles)
        if (wanted.compare(QLatin1String(styleName), Qt::CaseInsensitive) == 0)
            return number;
    // Only positions 0 to 15 are taken from the table; -1 or 16 falls through to "Windows 10".
    if (index >= 0 && index < int(kStyles.size()))
        return kStyles[size_t(index)].second;
    return kWindows10;
}

void ReadThemeSettings()
{
    // A fresh record supplies the defaults, so they are stated only once, in the struct's
    // initialisers.
    const TSetupDataRec defaults;
    TSetupDataRec& s = SetupData;
    readInt("Maincolor", s.Maincolor, defaults.Maincolor);
    readInt("Tocolor", s.Tocolor, defaults.Tocolor);
    readInt("FromColor", s.FromColor, defaults.FromColor);
    readInt("buttonColors", s.buttonColors, defaults.buttonColors);
    readInt("Hovercolor", s.Hovercolor, defaults.Hovercolor);
    readInt("MenuBackground", s.MenuBackground, defaults.MenuBackground);
    readInt("CornerRadius", s.CornerRadius, defaults.CornerRadius);
    readInt("Rounding", s.Rounding, defaults.Rounding);
    readBool("Transparent", s.Transparent, defaults.Transparent);
    readBool("Flat", s.Flat, defaults.Flat);
    s.fontbutton = TextToFont(readText("fontbutton", QString::fromLatin1(kDefaultButtonFontText)));
    s.MSStyleName = readText("MSStyleName", defaults.MSStyleName);
    readInt("MSStylei", s.MSStylei, defaults.MSStylei);
    readBool("UseglassButton", s.UseglassButton, defaults.UseglassButton);
    s.BorderSkinName = readText("BorderSkinName", defaults.BorderSkinName);
    // Must follow the reading of MSStyleName and MSStylei, since it needs both: an unknown name
    // with position 1 gives style 16, "Windows 8".
    s.Style = MSStyleFromName(s.MSStyleName, s.MSStylei);
}

void WriteThemeSettings()
{
    const TSetupDataRec& s = SetupData;
    writeValue("Maincolor", s.Maincolor);
    writeValue("Tocolor", s.Tocolor);
    writeValue("FromColor", s.FromColor);
    writeValue("buttonColors", s.buttonColors);
    writeValue("Hovercolor", s.Hovercolor);
    writeValue("MenuBackground", s.MenuBackground);
    writeValue("CornerRadius", s.CornerRadius);
    writeValue("Rounding", s.Rounding);
    writeValue("Transparent", s.Transparent);
    writeValue("Flat", s.Flat);
    writeValue("fontbutton", FontToText(s.fontbutton));
    writeValue("MSStyleName", s.MSStyleName);
    // Goes out as text, unlike the other numbers; readInt does not mind, because it reads each
    // value as text anyway.
    writeValue("MSStylei", QString::number(s.MSStylei));
    writeValue("UseglassButton", s.UseglassButton);
    writeValue("BorderSkinName", s.BorderSkinName);
}

} // namespace prismara
