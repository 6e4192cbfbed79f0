#pragma once
// Loads the rows of an uploaded XML datapacket into a card-holder table, as
// one transaction: a row that cannot be written makes the whole load fail,
// with nothing kept (stored files of its pictures included).
#include "platform/rpc/Value.h"

#include <QString>

class QIODevice;

namespace prismara {

class Tx11AdoConnection;

// tableExisted: the table was registered before. Then a picture field F
// whose table has a text column F_1 goes to a stored file named in F_1.
// AutoNo is never copied: every row gets the table's next number, so each
// row of every migrated table has its own. Blank rows are skipped. Every row
// gets User_ID, Card_Date (today) and Print_count 0 where the table has them.
// Progress: the row count every 100 rows. False with *error.
bool LoadTableData(const QString& tableName, QIODevice& stream, bool tableExisted, int userId, rpc::Callback* callback,
                   Tx11AdoConnection& connection, QString* error);

// The same inside a transaction the caller holds and rolls back on failure.
// The stored picture files written are added to *storedFiles; on failure
// they are already removed.
bool LoadTableDataInTransaction(const QString& tableName, QIODevice& stream, bool tableExisted, int userId,
                                rpc::Callback* callback, Tx11AdoConnection& connection, QStringList* storedFiles,
                                QString* error);

// The same from an upload already received into uploadFile (which stays).
// Receive first, then open the transaction: a slow client's upload must not
// keep the database's write lock from every other session.
bool LoadTableDataFromFile(const QString& tableName, const QString& uploadFile, bool tableExisted, int userId,
                           rpc::Callback* callback, Tx11AdoConnection& connection, QStringList* storedFiles,
                           QString* error);

// An upload received into a new file of the server's Temp folder, removed
// when this goes, or the file the call received it into already. ok()
// false with error() when the stream broke.
class ReceivedUpload {
public:
    ReceivedUpload(QIODevice& stream, rpc::Callback* callback);
    ~ReceivedUpload();
    ReceivedUpload(const ReceivedUpload&) = delete;
    ReceivedUpload& operator=(const ReceivedUpload&) = delete;
    bool ok() const { return error_.isEmpty(); }
    const QString& error() const { return error_; }
    const QString& fileName() const { return fileName_; }

private:
    QString fileName_;
    QString error_;
    bool owned_ = true;
};

} // namespace prismara
