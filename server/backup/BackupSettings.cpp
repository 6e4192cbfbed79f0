/*
 * Moves the backup settings between their numbered table rows and one process-wide struct. Reading
 * and writing go row by row inside a try block, and a failure is logged instead of thrown, so the
 * caller carries on with what is in memory. The daily backup changes BackupLastDate in that
 * struct, and WriteBackupSettings() carries the change back to the table.
 */
#include "server/backup/BackupSettings.h"
#include "server/backup/BackupFiles.h"

#include "framework/core/AppPaths.h"
#include "framework/core/Log.h"
#include "framework/core/TextHelpers.h"
#include "framework/data/Tx11AdoConnection.h"

#include <exception>

namespace prismara {

TBackupSettings& BackupSettings()
{
    static TBackupSettings settings;
    return settings;
}

QString DefaultBackupPath()
{
    return AppFolder() + QStringLiteral("BackUp/");
}

void ReadBackupSettings(Tx11AdoConnection& conn)
{
    TBackupSettings& s = BackupSettings();
    try {
        // The default is an empty path, which ArchiveFolder() takes as having no storage folder.
        s.StoragePath = conn.ReadSetting(RowStoragePath, QString()).toString();
        // Each field is assigned as soon as its row is read, so a failure at the third row leaves
        // the first two new and the rest as they were.
        s.DoBackup = SettingIsTrue(conn.ReadSetting(RowDoBackup, false));
        s.BackupPath = conn.ReadSetting(RowBackupPath, DefaultBackupPath()).toString();
        s.BackupCount = StrToIntDef0(conn.ReadSetting(RowBackupCount, 10).toString());
        s.BackupLastDate = StrToIntDef0(conn.ReadSetting(RowBackupLastDate, QStringLiteral("0")).toString());
    } catch (const std::exception& e) {
        WriteLogLine(QStringLiteral("ReadBackupSettings:") + QString::fromUtf8(e.what()));
    }
}

void WriteBackupSettings(Tx11AdoConnection& conn)
{
    const TBackupSettings& s = BackupSettings();
    try {
        conn.WriteSetting(RowStoragePath, QStringLiteral("Storage_path"), s.StoragePath);
        conn.WriteSetting(RowDoBackup, QStringLiteral("DoBackup"), s.DoBackup);
        conn.WriteSetting(RowBackupPath, QStringLiteral("BackupPath"), s.BackupPath);
        conn.WriteSetting(RowBackupCount, QStringLiteral("BackupCount"), s.BackupCount);
        // The date number is written as text, such as "20240315", matching the text default used
        // when the row is read.
        conn.WriteSetting(RowBackupLastDate, QStringLiteral("BackupLastDate"), QString::number(s.BackupLastDate));
    } catch (const std::exception& e) {
        WriteLogLine(QStringLiteral("WriteBackupSettings:") + QString::fromUtf8(e.what()));
    }
}

bool SettingIsTrue(const QVariant& value)
{
    const QString text = value.toString().trimmed();
    return IsTrueText(text) || text == u"1" || text == u"-1";
}

QString ReadBackupPath(Tx11AdoConnection& conn)
{
    // Reads the row itself, not BackupSettings(), so a path changed in the table counts at once.
    return WithTrailingSlash(conn.ReadSetting(RowBackupPath, DefaultBackupPath()).toString());
}

} // namespace prismara
