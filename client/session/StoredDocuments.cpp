/*
 * Asks the server for one stored file, reads the stream whole into memory, then deletes its local
 * temporary file and frees the server's file list under the index from the same call.
 */
#include "client/session/StoredDocuments.h"

#include "client/session/DataModule.h"
#include "framework/core/Log.h"
#include "framework/core/UserInfo.h"

#include <QFile>
#include <QIODevice>

namespace prismara {

QByteArray FetchStoredDocument(int autoNo, const QString& tableName, const QString& column,
                               const QString& storedName)
{
    qint32 index = -1;
    const rpc::StreamPtr stream =
        MethodAdminClient().DocCopyOutForPreview(autoNo, CurrentUser.User_id, tableName, column, storedName, index);
    if (!stream)
        return {};
    if (!stream->isOpen())
        stream->open(QIODevice::ReadOnly);
    const QByteArray bytes = stream->readAll();
    // A received stream waits in a temporary file: it goes once read.
    stream->close();
    if (auto* file = qobject_cast<QFile*>(stream.get()))
        file->remove();
    // The bytes are already read, so a failed free costs only a log line and they are still
    // returned.
    try {
        MethodAdminClient().FreeFileList(index);
    } catch (const std::exception& e) {
        WriteLogLine(QStringLiteral("Metho_FreeF_List:") + QString::fromUtf8(e.what()));
    }
    return bytes;
}

} // namespace prismara
