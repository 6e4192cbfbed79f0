#pragma once
// A stored file of a record (a picture kept in the server's file store,
// named in a column) read into memory.
#include <QByteArray>
#include <QString>

namespace prismara {

// The file's bytes, empty when the server has none. The received stream's
// temporary file is removed and the server's file list freed (a failure to
// free is logged). Throws what the remote call throws.
QByteArray FetchStoredDocument(int autoNo, const QString& tableName, const QString& column,
                               const QString& storedName);

} // namespace prismara
