// The theme rows of the shared settings (517..531) over the theme record.
#include "client/session/SettingRows.h"

#include "framework/core/FontText.h"
#include "framework/skin/Skins.h"
#include "framework/skin/ThemeSettings.h"

namespace prismara {

namespace {

QString BoolText(bool v) { return v ? QStringLiteral("True") : QStringLiteral("False"); }

// The row holds a reference to the field, so it must not outlive the record the field belongs to.
// The default is kept by value and serves both as the row's default text and as the fallback for
// unreadable input.
SettingRow ColorRow(int id, const char* name, TColor& field, TColor def)
{
    return {id, QLatin1String(name), QLatin1String(name), QString::number(def),
            [&field, def](const QString& t) {
                bool ok = false;
                // Colours are stored as decimal text: 0xB9EBA0 is saved as "12184480". Only the
                // low 24 bits are kept, so "-1" loads as 16777215, while an empty text or one in
                // hex notation is not a decimal number and gives the default.
                const qint64 v = t.trimmed().toLongLong(&ok);
                field = ok ? TColor(v & 0xFFFFFF) : def;
            },
            [&field] { return QString::number(field); }};
}
SettingRow IntRow(int id, const char* name, qint32& field, qint32 def)
{
    return {id, QLatin1String(name), QLatin1String(name), QString::number(def),
            [&field, def](const QString& t) {
                bool ok = false;
                // Text that is no number, or one beyond 32 bits, gives the default and not 0.
                const qint32 v = t.trimmed().toInt(&ok);
                field = ok ? v : def;
            },
            [&field] { return QString::number(field); }};
}
SettingRow BoolRow(int id, const char* name, bool& field, bool def)
{
    return {id, QLatin1String(name), QLatin1String(name), BoolText(def),
            [&field, def](const QString& t) {
                // Letter case does not matter but blanks do: "TRUE" loads as true, while "1" or "
                // True" falls to the default.
                if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
                    field = true;
                else if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
                    field = false;
                else
                    field = def;
            },
            [&field] { return BoolText(field); }};
}
// Takes the text as it comes, so an empty stored text makes the field empty; the default is not
// put in its place.
SettingRow TextRow(int id, const char* name, QString& field, const QString& def)
{
    return {id, QLatin1String(name), QLatin1String(name), def, [&field](const QString& t) { field = t; },
            [&field] { return field; }};
}

} // namespace

std::vector<SettingRow> ThemeSettingRows()
{
    // All the rows are bound to the global SetupData: loading a row changes it at once, and saving
    // reads what it holds at that moment.
    TSetupDataRec& t = SetupData;
    return {
        ColorRow(517, "Maincolor", t.Maincolor, 0xB9EBA0),
        ColorRow(518, "Tocolor", t.Tocolor, 0xE3D6C6),
        ColorRow(519, "FromColor", t.FromColor, 0xF9FAF5),
        ColorRow(520, "Hovercolor", t.Hovercolor, 0xF0FBFF),
        ColorRow(521, "buttonColors", t.buttonColors, 0xE3D6C6),
        BoolRow(522, "Transparent", t.Transparent, true),
        BoolRow(523, "Flat", t.Flat, true),
        ColorRow(524, "MenuBackground", t.MenuBackground, 0xE3D6C6),
        // The loader names a row it creates "StrToFont", the saver "fontbutton".
        {525, QStringLiteral("StrToFont"), QStringLiteral("fontbutton"), QStringLiteral("Tahoma, 8"),
         [&t](const QString& text) { t.fontbutton = TextToFont(text); },
         [&t] { return FontToText(t.fontbutton); }},
        TextRow(526, "MSStyleName", t.MSStyleName, QStringLiteral("Windows 10")),
        IntRow(527, "MSStylei", t.MSStylei, 2),
        BoolRow(528, "UseglassButton", t.UseglassButton, false),
        TextRow(529, "BorderSkinName", t.BorderSkinName, QStringLiteral("Air (internal)")),
        IntRow(530, "CornerRadius", t.CornerRadius, 22),
        IntRow(531, "Rounding", t.Rounding, 8),
    };
}

// Must run after the rows are loaded, since it works from the MSStyleName, MSStylei and
// BorderSkinName they have set. Style has no row of its own and is derived first, so that it is up
// to date before the theme is written and the skin activated.
void ThemeRowsLoaded()
{
    SetupData.Style = MSStyleFromName(SetupData.MSStyleName, SetupData.MSStylei);
    try {
        WriteThemeSettings();
    } catch (...) {
        // The INI copy of the theme is a cache; the shared rows stay the truth.
    }
    ActivateSkin(SetupData.BorderSkinName);   // an unknown skin keeps the present look
}

} // namespace prismara
