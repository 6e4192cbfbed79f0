/*
 * Keeps a month's database dumps in one zip archive, with a JSON manifest as their index. Reading
 * trusts the manifest alone for the sets and their entry names, and extraction looks up a position
 * there before it touches a dump. Appending works out the next position from the old manifest,
 * then writes the dump and the new manifest in one commit, so that the index and the entries
 * change together.
 */
#include "server/backup/MonthFile.h"
#include "server/backup/BackupError.h"
#include "server/backup/ZipArchive.h"

#include "framework/core/TextHelpers.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace prismara {
namespace {

const QString kManifest = QStringLiteral("manifest.json");
const QString kFormat = QStringLiteral("prismara-month-backup");

// Text that is not a JSON object, or lacks the format mark, is refused. Missing fields inside a
// set are not: without a number it gets position 0, without a type it counts as full, and without
// a readable time its date is invalid.
TMonthFile ParseManifest(const QByteArray& bytes, const QString& monthFile)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (doc.isNull() || !doc.isObject() || doc.object().value(QStringLiteral("format")).toString() != kFormat)
        throw BackupError(QStringLiteral("%1 is not a backup file of this program.").arg(monthFile));
    TMonthFile month;
    month.Database = doc.object().value(QStringLiteral("database")).toString();
    QList<TBackupSetInfo>& sets = month.Sets;
    for (const QJsonValue& v : doc.object().value(QStringLiteral("sets")).toArray()) {
        const QJsonObject o = v.toObject();
        TBackupSetInfo set;
        set.Position = o.value(QStringLiteral("position")).toInt();
        set.BackupType = o.value(QStringLiteral("type")).toInt(BackupSetFull);
        set.BackupFinishDate = QDateTime::fromString(o.value(QStringLiteral("finished")).toString(), Qt::ISODate);
        set.Entry = o.value(QStringLiteral("entry")).toString();
        sets.append(set);
    }
    return month;
}

QByteArray ManifestBytes(const QList<TBackupSetInfo>& sets, const QString& database)
{
    QJsonArray array;
    for (const TBackupSetInfo& s : sets)
        array.append(QJsonObject{{QStringLiteral("position"), s.Position},
                                 {QStringLiteral("type"), s.BackupType},
                                 {QStringLiteral("finished"), s.BackupFinishDate.toString(Qt::ISODate)},
                                 {QStringLiteral("entry"), s.Entry}});
    return QJsonDocument(QJsonObject{{QStringLiteral("format"), kFormat},
                                     {QStringLiteral("version"), 1},
                                     {QStringLiteral("database"), database},
                                     {QStringLiteral("sets"), array}})
        .toJson();
}

// Position 7 gives 007.dump.
QString EntryName(int position)
{
    return IntToStrZeroPad(3, position) + QStringLiteral(".dump");
}

} // namespace

TMonthFile ReadMonthFile(const QString& monthFile)
{
    const ZipReader reader(monthFile);
    if (!reader.contains(kManifest))
        throw BackupError(QStringLiteral("%1 is not a backup file of this program.").arg(monthFile));
    return ParseManifest(reader.readAll(kManifest), monthFile);
}

QList<TBackupSetInfo> ReadMonthSets(const QString& monthFile)
{
    return ReadMonthFile(monthFile).Sets;
}

int AppendMonthSet(const QString& monthFile, const QString& dumpFile, const QDateTime& finished,
                   const QString& database)
{
    TBackupSetInfo set;
    set.BackupType = BackupSetFull;
    set.BackupFinishDate = finished;
    if (!QFileInfo::exists(monthFile)) {
        set.Position = 1;
        set.Entry = EntryName(1);
        ZipWriter writer(monthFile);
        writer.addFile(dumpFile, set.Entry, true); // a custom-format dump is compressed already
        writer.addBytes(ManifestBytes({set}, database), kManifest);
        writer.commit();
        return set.Position;
    }
    // A file that is no month file makes this throw before the appender opens it, so it stays
    // unchanged.
    QList<TBackupSetInfo> sets = ReadMonthSets(monthFile);
    // The next number is the highest one plus one, not the count plus one: sets 1, 2 and 5 give 6,
    // whose entry name 006.dump is still free. An empty list gives 1.
    for (const TBackupSetInfo& s : sets)
        set.Position = std::max(set.Position, s.Position);
    ++set.Position;
    set.Entry = EntryName(set.Position);
    sets.append(set);
    // libzip writes the new archive beside the old one and renames it over.
    ZipAppender appender(monthFile);
    appender.addFile(dumpFile, set.Entry, true);
    // The manifest entry exists already, so it is replaced, not added. The database name in it
    // comes from the caller and is not carried over from the old manifest.
    appender.replaceBytes(ManifestBytes(sets, database), kManifest);
    appender.commit();
    return set.Position;
}

void ExtractMonthSet(const QString& monthFile, int position, const QString& destination)
{
    for (const TBackupSetInfo& set : ReadMonthSets(monthFile)) {
        if (set.Position == position) {
            // The entry name comes from the manifest, not from the position, and the first set
            // with the wanted position is taken.
            ZipReader(monthFile).extractTo(set.Entry, destination);
            return;
        }
    }
    throw BackupError(QStringLiteral("%1 holds no backup set %2.").arg(monthFile).arg(position));
}

} // namespace prismara
