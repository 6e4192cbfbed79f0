/*
 * Finds a skin's style sheet by name and puts it on the whole application. The built-in sheet is
 * tried first, then the files in SkinsFolder(); an empty sheet is the one sign of failure handed
 * up. ActivateSkin answers that sign by keeping the current look or falling back to the built-in
 * sheet, depending on g_applied. In the built-in sheet, "prismara--" stands for the namespace
 * prefix "prismara::", because Qt's selector syntax uses colons for states.
 */
#include "framework/skin/Skins.h"

#include "framework/core/AppPaths.h"
#include "framework/core/Log.h"
#include "framework/skin/ThemeSettings.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace prismara {

namespace {

// Light and airy: white surfaces, soft blue accents.
const char* const kAirSheet = R"QSS(
prismara--TsSpeedButtonMod, prismara--TsBitBtnMod, prismara--TsButtonMod,
prismara--TsDBSpeedButtonMod, prismara--TsDBButtonMod {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #e4eef9);
    border: 1px solid #9db7d8; border-radius: 4px; padding: 3px 8px; color: #1f3f6e;
}
prismara--TsSpeedButtonMod:hover, prismara--TsBitBtnMod:hover, prismara--TsButtonMod:hover,
prismara--TsDBSpeedButtonMod:hover, prismara--TsDBButtonMod:hover {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #fdfdf0, stop:1 #f6e7a8);
    border-color: #d9b64a;
}
prismara--TsSpeedButtonMod:pressed, prismara--TsBitBtnMod:pressed, prismara--TsButtonMod:pressed,
prismara--TsDBSpeedButtonMod:pressed, prismara--TsDBButtonMod:pressed { background: #cfe0f4; }
prismara--TsSpeedButtonMod:disabled, prismara--TsBitBtnMod:disabled, prismara--TsButtonMod:disabled,
prismara--TsDBSpeedButtonMod:disabled, prismara--TsDBButtonMod:disabled { color: #9aa4b0; background: #f2f4f7; }
*[skinSection="BUTTON_HUGE"] { min-height: 30px; font-weight: bold; border-radius: 6px; }
/* The Exit button's text colour also marks the side-menu buttons. */
QPushButton#btnExit { color: #1f3f6e; }
prismara--TsPanelMod { background: #f4f8fd; border: 1px solid #c9d7ea; }
QTableView { gridline-color: #d4dce6; selection-background-color: #cde3fb; selection-color: #102a4c; }
)QSS";

// Accepts only a name that can stand for one entry directly in the skins folder: "Blue" passes,
// "sub/Blue", ".." and a blank name do not.
bool isPlainName(const QString& name)
{
    return !name.trimmed().isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
        && name != QLatin1String(".") && name != QLatin1String("..");
}

// The sheet file of a skin name, whatever its letter case.
QString skinFile(const QString& name)
{
    if (!isPlainName(name))
        return {};
    const QString wanted = name + QStringLiteral(".qss");
    const QDir dir(SkinsFolder());
    // The folder is listed and compared instead of opening the name directly, so "blue" finds
    // "Blue.qss" on a case-sensitive file system too. If two files differ only in case, the first
    // one listed wins.
    for (const QString& entry : dir.entryList({QStringLiteral("*.qss"), QStringLiteral("*.QSS")}, QDir::Files))
        if (entry.compare(wanted, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    return {};
}

// Holds the built-in name from the start, although no sheet is set until ActivateSkin runs;
// g_applied tells these two states apart.
QString g_active = QString::fromLatin1(kDefaultSkinName);
bool g_applied = false;   // a sheet was put on the application

} // namespace

QStringList AvailableSkins()
{
    QStringList names{QString::fromLatin1(kDefaultSkinName)};
    const QDir dir(SkinsFolder());
    for (const QFileInfo& info : dir.entryInfoList({QStringLiteral("*.qss"), QStringLiteral("*.QSS")}, QDir::Files,
                                                   QDir::Name | QDir::IgnoreCase))
        names << info.completeBaseName();
    return names;
}

QString SkinStyleSheet(const QString& name)
{
    // The built-in name is tested before the folder, so a file of the same name does not replace
    // the built-in sheet.
    if (name.trimmed().compare(QLatin1String(kDefaultSkinName), Qt::CaseInsensitive) == 0)
        return QString::fromUtf8(kAirSheet);
    const QString path = skinFile(name.trimmed());
    if (path.isEmpty())
        return {};
    QFile file(path);
    // A file that cannot be opened gives the same empty result as a missing one, and so does an
    // empty file; ActivateSkin treats all three as not found.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

bool ActivateSkin(const QString& name)
{
    QString sheet = SkinStyleSheet(name);
    QString used = name.trimmed();
    if (sheet.isEmpty()) {
        // A skin that went away leaves the look as it is; before any skin
        // the built-in one gives the program its look.
        if (g_applied) {
            WriteLogLine(QStringLiteral("Skin: \"") + name + QStringLiteral("\" was not found; the skin stays ") + g_active);
            return false;
        }
        WriteLogLine(QStringLiteral("Skin: \"") + name + QStringLiteral("\" was not found; the built-in skin is used"));
        sheet = QString::fromUtf8(kAirSheet);
        used = QString::fromLatin1(kDefaultSkinName);
    }
    // The cast gives null when there is no application object or it is not a widget application;
    // the sheet is then not set, but the name is still recorded below.
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        app->setStyleSheet(sheet);
    g_active = used;
    g_applied = true;
    // After the fallback `used` holds the built-in name, so asking for a missing "Blue" returns
    // false even though a sheet was applied.
    return used.compare(name.trimmed(), Qt::CaseInsensitive) == 0;
}

QString ActiveSkinName()
{
    return g_active;
}

} // namespace prismara
