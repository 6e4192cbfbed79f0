/*
 * Looks after the client's temporary files and reads its picture settings, with small helpers for
 * file contents and date texts. Temporary names and clearing work on the folder of this process,
 * while the stale-folder sweep goes through the neighbouring folders under the same root.
 * LoadPictureSettings fills the shared PictureSettings, which holds its defaults until then.
 */
#include "client/session/ClientFiles.h"

#include "common/tableop/TableOperation.h"
#include "framework/core/AppPaths.h"
#include "framework/core/IniSettings.h"
#include "framework/core/IntDates.h"
#include "framework/core/TempFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QThread>

namespace prismara {

TPictureSettings PictureSettings;

QString NewTempFileName(const QString& extension, bool withPath)
{
    return TTable_Operation::NewTempFileNameIn(ProcessTempFolder(), extension, withPath);
}

void ClearProcessTempFolder() noexcept
{
    ClearFolder(ProcessTempFolder());
}

// A folder counts as stale when its name is a number, is not this process's id and has no entry
// under /proc. Symbolic links are skipped, so nothing is deleted through them. Errors are
// swallowed, since an exception leaving a noexcept function would end the program.
void RemoveStaleClientTempFolders() noexcept
{
    try {
        QDir temp(TempRootFolder());
        const qint64 own = QCoreApplication::applicationPid();
        for (const QString& name : temp.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            bool isNumber = false;
            const qint64 pid = name.toLongLong(&isNumber);
            if (!isNumber || pid == own || QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)))
                continue;
            const QFileInfo info(temp.filePath(name));
            if (info.isSymLink())
                continue;
            QDir(info.filePath()).removeRecursively();
        }
    } catch (...) {
    }
}

// An unreadable file and an empty one give the same result, so a caller that must tell them apart
// has to check the file itself.
QByteArray FileToMemoryStream(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Day 5, month 3 and year 2024 give "05/03/2024".
QString YMDToDMYText(int ymd)
{
    int year = 0, month = 0, day = 0;
    DecodeYMD(ymd, year, month, day);
    return QStringLiteral("%1/%2/%3")
        .arg(day, 2, 10, QLatin1Char('0'))
        .arg(month, 2, 10, QLatin1Char('0'))
        .arg(year, 4, 10, QLatin1Char('0'));
}

void LoadPictureSettings()
{
    const QString section = QStringLiteral("GenSetting");
    PictureSettings.ResizeImageBeforeSave =
        ReadIniSetting(section, QStringLiteral("ResizeImageBeforeSave"), false).toString().compare(
            QLatin1String("True"), Qt::CaseInsensitive) == 0;
    const QString type = ReadIniSetting(section, QStringLiteral("ImageType"), QStringLiteral("GIF")).toString();
    static const char* const names[] = {"GIF", "PNG", "JPG", "BMP"};
    static const char* const exts[] = {".gif", ".png", ".jpg", ".bmp"};
    // The match is case-sensitive. An unknown type such as "png" changes neither the code nor the
    // extension, so the values from before the call stay.
    for (int i = 0; i < 4; ++i) {
        if (type == QLatin1String(names[i])) {
            PictureSettings.ImageTypeCode = i;
            PictureSettings.ImageExt = QLatin1String(exts[i]);
        }
    }
    bool okW = false, okH = false;
    const int w = ReadIniSetting(section, QStringLiteral("ImageWidth"), 800).toString().trimmed().toInt(&okW);
    const int h = ReadIniSetting(section, QStringLiteral("ImageHeight"), 600).toString().trimmed().toInt(&okH);
    // A missing, empty or zero side reads as the whole default size.
    const bool whole = okW && okH && w > 0 && h > 0;
    // The sides are taken as a pair: a width of 1024 with a height of 0 gives 800 by 600, not 1024
    // by 600.
    PictureSettings.ImageWidth = whole ? w : 800;
    PictureSettings.ImageHeight = whole ? h : 600;
}

} // namespace prismara
