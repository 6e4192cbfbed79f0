#pragma once
// The PostgreSQL servers the wizard offers: the clusters of this computer,
// found by their sockets (".s.PGSQL.<port>" in /var/run/postgresql and
// /tmp), as "<socket folder>:<port>", then the host:port entries the
// installer typed before (INI section `Servers`, key `Typed`, joined by ";").
#include <QString>
#include <QStringList>

namespace prismara {

QStringList ListLocalPostgresServers(const QStringList& socketFolders = {QStringLiteral("/var/run/postgresql"),
                                                                          QStringLiteral("/tmp")});
QStringList TypedPostgresServers();
void RememberTypedPostgresServer(const QString& server);

} // namespace prismara
