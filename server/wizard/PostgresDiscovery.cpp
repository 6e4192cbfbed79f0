/*
 * Builds the list of PostgreSQL servers from two sources: socket file names in the given folders,
 * and a short history kept as one INI text. The history functions read, reorder and write back
 * that whole text.
 */
#include "server/wizard/PostgresDiscovery.h"

#include "framework/core/IniSettings.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace prismara {

QStringList ListLocalPostgresServers(const QStringList& socketFolders)
{
    QStringList servers;
    for (const QString& folder : socketFolders) {
        const QDir dir(folder);
        // The socket files are hidden ("." first); their lock files end in ".lock".
        QStringList names = dir.entryList({QStringLiteral(".s.PGSQL.*")}, QDir::System | QDir::Hidden | QDir::Files);
        // Sorted as text, so port 10000 comes before 5432.
        std::sort(names.begin(), names.end());
        for (const QString& name : names) {
            bool ok = false;
            // ".s.PGSQL.5432" leaves "5432"; ".s.PGSQL.5432.lock" leaves "5432.lock", which is no
            // number and is skipped.
            const int port = name.mid(int(qstrlen(".s.PGSQL."))).toInt(&ok);
            if (!ok || port <= 0 || port > 65535)
                continue;
            const QString entry = QFileInfo(folder).absoluteFilePath() + u':' + QString::number(port);
            if (!servers.contains(entry))
                servers.append(entry);
        }
    }
    return servers;
}

QStringList TypedPostgresServers()
{
    const QString text = ReadIniSetting(QStringLiteral("Servers"), QStringLiteral("Typed"), QString()).toString();
    return text.split(u';', Qt::SkipEmptyParts);
}

void RememberTypedPostgresServer(const QString& server)
{
    const QString s = server.trimmed();
    // A semicolon inside an entry would split it in two at the next read.
    if (s.isEmpty() || s.contains(u';'))
        return;
    QStringList typed = TypedPostgresServers();
    // Removing before prepending moves a repeated server to the front, and the loop below drops
    // the oldest beyond ten.
    typed.removeAll(s);
    typed.prepend(s);
    while (typed.size() > 10)
        typed.removeLast();
    WriteIniSetting(QStringLiteral("Servers"), QStringLiteral("Typed"), typed.join(u';'));
}

} // namespace prismara
