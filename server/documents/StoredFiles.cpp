/*
 * Finds the storage folder and turns stored names into paths inside it. StorageFolder ends its
 * result with a slash, and StoredFilePath relies on that because it joins folder and name
 * directly. The form of the name is checked before the disk is touched.
 */
#include "server/documents/StoredFiles.h"
#include "common/tableop/TableOperation.h"
#include "framework/core/AppPaths.h"
#include "framework/data/Tx11AdoConnection.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace prismara {

bool IsStoredName(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9A-F]{32}$"));
    return pattern.match(name).hasMatch();
}

QString NewStoredName()
{
    return TTable_Operation::NewTempFileName(QString(), false);
}

QString EnsureDefaultStorageFolder()
{
    const QString folder = AppFolder() + QStringLiteral("Files");
    QDir().mkpath(folder);
    return folder;
}

QString StorageFolder(Tx11AdoConnection& connection, bool createDefault)
{
    QString folder = connection.ReadSetting(2, QString()).toString().trimmed();
    if (folder.isEmpty()) {
        if (createDefault) {
            folder = EnsureDefaultStorageFolder();
            connection.WriteSetting(2, QStringLiteral("Storage path"), folder);
        } else {
            // The default is only computed here; neither the folder nor the setting is written, so
            // a plain lookup changes nothing.
            folder = AppFolder() + QStringLiteral("Files");
        }
    }
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

QString StoredFilePath(const QString& folder, const QString& name)
{
    if (!IsStoredName(name))
        return {};
    const QString path = folder + name;
    const QFileInfo info(path);
    // A directory of that name does not count as a stored file.
    return info.isFile() ? path : QString();
}

} // namespace prismara
