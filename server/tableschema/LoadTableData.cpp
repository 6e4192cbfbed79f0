/*
 * Turns an uploaded packet into rows of an existing table. The header is read first and fixes, per
 * uploaded field, whether it is skipped, written to a column or saved as a file; each row is then
 * bound by that plan and handed to a BulkInsert chosen by the fields it writes. Bound text and
 * bytes may point straight into the mapped upload, so waiting rows have to be flushed before the
 * reader returns. Files written along the way lie outside the database transaction, so each
 * failure path has to delete them itself.
 */
#include "server/tableschema/LoadTableData.h"
#include "common/tableop/TableOperation.h"
#include "framework/data/Tx11AdoConnection.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataPacketXml.h"
#include "platform/dataset/DataSetError.h"
#include "platform/dataset/WirePacket.h"
#include "platform/sql/SqlDialect.h"
#include "server/documents/StoredFiles.h"
#include "server/methods/ExceptionText.h"
#include "server/methods/SqlNames.h"
#include "server/methods/StreamCopy.h"
#include "server/tableschema/BulkInsert.h"
#include "server/tableschema/UploadRows.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QFileDevice>
#include <QJsonValue>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>

namespace prismara {

namespace {

// The upload is a binary packet (the migration's client sends one: its
// values are read in place) or an XML datapacket from other callers.
// done runs after the last row, while the values still point into the
// packet.
void ForEachUploadRow(const QString& fileName, const std::function<void(const QList<dataset::FieldDef>&)>& header,
                      const std::function<void(const QVector<UploadValue>&)>& row, const std::function<void()>& done)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw dataset::DataSetError(QStringLiteral("Cannot read the upload: %1").arg(file.errorString()));
    // Mapped rather than read: the values are read in place anyway.
    uchar* mapped = file.size() > 0 ? file.map(0, file.size()) : nullptr;
    // fromRawData does not own the mapped memory: it stays valid only while file is open in this
    // function. An empty or unmappable file falls back to readAll, whose bytes the array owns.
    const QByteArray bytes = mapped ? QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), file.size())
                                    : file.readAll();
    QVector<UploadValue> values;
    // The content decides the format, not the file's name.
    if (dataset::looksLikeWirePacket(bytes)) {
        UploadRowReader reader(bytes);
        header(reader.fields());
        while (reader.next(values))
            row(values);
        // Has to run before the return: leaving the function unmaps the file, and rows still
        // waiting in an inserter may point into it.
        done();
        return;
    }
    // The XML path loads the whole dataset first and passes each value on as a variant, so nothing
    // points into the packet here.
    dataset::ClientDataSet source;
    dataset::loadDataPacketXml(source, bytes);
    header(source.fields());
    // One value per field, reused for each row; the row callback checks this size against the
    // header's field count.
    values.resize(source.fieldCount());
    for (source.first(); !source.eof(); source.next()) {
        for (int f = 0; f < values.size(); ++f)
            values[f].setVariant(source.value(f));
        row(values);
    }
    done();
}

bool IsBlankRow(const QVector<UploadValue>& values)
{
    // all_of is true for an empty list, so a row without fields counts as blank too.
    return std::all_of(values.cbegin(), values.cend(), [](const UploadValue& v) { return v.isBlank(); });
}

} // namespace

bool LoadTableData(const QString& tableName, QIODevice& stream, bool tableExisted, int userId, rpc::Callback* callback,
                   Tx11AdoConnection& connection, QString* error)
{
    QSqlDatabase db = connection.database();
    // Remembers whether this call opened the transaction; only then does it commit or roll back
    // below.
    const bool inTransaction = db.transaction();
    QStringList storedFiles;
    // A failed load has already removed its files, so storedFiles matters only when the commit
    // fails after a successful load.
    if (!LoadTableDataInTransaction(tableName, stream, tableExisted, userId, callback, connection, &storedFiles, error)) {
        if (inTransaction)
            db.rollback();
        return false;
    }
    if (inTransaction && !db.commit()) {
        *error = db.lastError().text();
        // The error text is taken before this, because a rollback can replace lastError(). The
        // files must then go by hand, as no row refers to them any more.
        db.rollback();
        for (const QString& f : storedFiles)
            QFile::remove(f);
        return false;
    }
    return true;
}

ReceivedUpload::ReceivedUpload(QIODevice& stream, rpc::Callback* callback)
{
    // The call's upload already sits whole in a file of its own: it is read
    // there rather than copied (and synced to disk) once more. The callback
    // hears the bytes a copy would have reported, in one report.
    const auto* received = qobject_cast<QFileDevice*>(&stream);
    // The position has to be 0: reading by file name starts at the first byte, which would differ
    // from what a partly read stream still has to give.
    if (received && !received->fileName().isEmpty() && received->pos() == 0) {
        fileName_ = received->fileName();
        owned_ = false;
        ProgressCounts progress(callback);
        // The subtraction would go negative for a file smaller than UploadBlockBytes; max makes
        // that 0.
        progress.add(std::max<qint64>(0, received->size() - UploadBlockBytes));
        progress.flush();
        return;
    }
    // owned_ keeps its default of true on this path, so the destructor deletes the file, also
    // after a copy that failed halfway.
    fileName_ = TTable_Operation::NewTempFileName(QStringLiteral(".Xml"), true);
    QString message;
    // ok() only tests whether error_ is empty, so a failure without a message needs a text of its
    // own.
    if (!CopyStreamToFile(stream, fileName_, callback, &message))
        error_ = message.isEmpty() ? QStringLiteral("The upload could not be read.") : message;
}

ReceivedUpload::~ReceivedUpload()
{
    // A file taken over from the stream belongs to the call and is left in place.
    if (owned_)
        QFile::remove(fileName_);
}

bool LoadTableDataInTransaction(const QString& tableName, QIODevice& stream, bool tableExisted, int userId,
                                rpc::Callback* callback, Tx11AdoConnection& connection, QStringList* storedFiles,
                                QString* error)
{
    // Lives until the load has returned, so a temporary copy is deleted only after its last row
    // was read.
    const ReceivedUpload upload(stream, callback);
    if (!upload.ok()) {
        *error = upload.error();
        return false;
    }
    return LoadTableDataFromFile(tableName, upload.fileName(), tableExisted, userId, callback, connection, storedFiles,
                                 error);
}

bool LoadTableDataFromFile(const QString& tableName, const QString& upload, bool tableExisted, int userId,
                           rpc::Callback* callback, Tx11AdoConnection& connection, QStringList* storedFiles,
                           QString* error)
{
    const sql::SqlDialect& dialect = connection.dialect();
    QSqlDatabase db = connection.database();
    const QString plain = PlainName(tableName);
    // From here on the catalogue's own spelling of the table name is used in quoted statements;
    // tableName serves only the error text.
    const auto actual = dialect.findTable(db, plain);
    if (!actual) {
        *error = QStringLiteral("The table %1 does not exist.").arg(tableName);
        return false;
    }
    // Target columns by upper-case name: the catalogue's spelling and type.
    QHash<QString, sql::ColumnInfo> target;
    for (const sql::ColumnInfo& c : dialect.columns(db, *actual))
        target.insert(c.name.toUpper(), c);

    const bool hasAutoNo = target.contains(QStringLiteral("AUTONO"));
    QString folder;
    QStringList written;
    const QDate today = QDate::currentDate();
    // Gives today in the form the column can hold: a numeric column gets year, month and day as
    // one number, so 9 March 2024 becomes 2024 * 10000 + 3 * 100 + 9 = 20240309.
    const auto valueFor = [&](const sql::ColumnInfo& column) -> QVariant {
        if (sql::IsNumericAdoType(column.adoType) || column.adoType == sql::AdoType::Integer)
            return today.year() * 10000 + today.month() * 100 + today.day();
        return today;
    };

    // What becomes of each uploaded field, decided once from the header.
    enum class Use { Skip, Column, StoredFile };
    struct Slot {
        Use use = Use::Skip;
        QString fieldName;
        sql::ColumnInfo column;   // the target column (the "_1" name column for a stored file)
        bool numeric = false;
    };
    // Index f here is field f of the upload; onRow relies on the two lists running in step.
    QVector<Slot> uses;
    // The system values every row gets, after the uploaded columns.
    QList<QPair<sql::ColumnInfo, QVariant>> fixed;
    const auto onHeader = [&](const QList<dataset::FieldDef>& fields) {
        for (const dataset::FieldDef& field : fields) {
            const QString key = field.name.toUpper();
            Slot slot;
            slot.fieldName = field.name;
            if (key == u"AUTONO") {
                slot.use = Use::Skip;
            } else if (tableExisted && field.isBlobLike() && target.contains(key + QStringLiteral("_1"))) {
                // Takes precedence over a column of the field's own name: a blob field Photo goes
                // to a file if the table has PHOTO_1, even if it also has PHOTO. A field that
                // matches neither keeps Use::Skip.
                slot.use = Use::StoredFile;
                slot.column = target.value(key + QStringLiteral("_1"));
            } else if (target.contains(key)) {
                slot.use = Use::Column;
                slot.column = target.value(key);
                slot.numeric = sql::IsNumericAdoType(slot.column.adoType);
            }
            uses << slot;
        }
        // One value per column: the system values win, then the last field
        // naming a column.
        QSet<QString> claimed;
        for (const char* system : {"USER_ID", "CARD_DATE", "PRINT_COUNT"})
            if (target.contains(QLatin1String(system)))
                claimed.insert(QLatin1String(system));
        // Walking backwards lets the last field win. With a blob field Photo followed by a field
        // Photo_1, the latter claims PHOTO_1 first and Photo becomes Skip, so no column appears
        // twice in the INSERT.
        for (qsizetype f = uses.size() - 1; f >= 0; --f) {
            Slot& slot = uses[f];
            if (slot.use == Use::Skip)
                continue;
            const QString column = slot.column.name.toUpper();
            if (claimed.contains(column))
                slot.use = Use::Skip;
            claimed.insert(column);
        }
        // These become the inserter's constants, bound to the last columns, so names and values
        // must keep the same order.
        if (target.contains(QStringLiteral("USER_ID")))
            fixed.append({target.value(QStringLiteral("USER_ID")), userId});
        if (target.contains(QStringLiteral("CARD_DATE")))
            fixed.append({target.value(QStringLiteral("CARD_DATE")), valueFor(target.value(QStringLiteral("CARD_DATE")))});
        if (target.contains(QStringLiteral("PRINT_COUNT")))
            fixed.append({target.value(QStringLiteral("PRINT_COUNT")), 0});
    };

    // Rows mostly share one column list (a row without a picture leaves out
    // its stored-file column): one inserter per list, keyed by which
    // uploaded fields the row writes.
    std::map<QByteArray, std::unique_ptr<BulkInsert>> inserters;
    // Points into inserters, which owns the object; it must not be used after inserters.clear().
    BulkInsert* current = nullptr;
    QByteArray currentKey;
    const auto failWith = [&](const QString& text) {
        // Statements are released before the caller rolls back. The false returned lets callers
        // write return failWith(...).
        inserters.clear();
        for (const QString& f : written)
            QFile::remove(f);
        *error = text;
        return false;
    };

    // i counts rows handed to an inserter: a blank row returns before the increment, so it uses up
    // neither an AutoNo nor a row number in error texts.
    int i = 0, reported = 0;
    ProgressCounts rowProgress(callback);
    qint64 base = 0;
    QByteArray present;
    QVector<BindValue> row;
    // SQLite takes text and blobs as they arrived; other engines get variants.
    const bool bindsInPlace = BulkInsert::bindsInPlace(db);
    const auto onRow = [&](const QVector<UploadValue>& values) {
        // The loop below indexes both lists by the same f, so a row of another length has to stop
        // the load here.
        if (values.size() != uses.size())
            throw dataset::DataSetError(QStringLiteral("Row %1 does not match the fields.").arg(i + 1));
        if (IsBlankRow(values))
            return;
        // One character per uploaded field, '1' where the row writes it. Three fields whose second
        // is a null picture give "101", which is the key of the inserter.
        present.fill('0', uses.size());
        int n = 0;
        // One extra place for AutoNo. Sizing comes before the first reference from next() is
        // taken, since a resize could move the values.
        if (row.size() < uses.size() + 1)
            row.resize(uses.size() + 1);
        // Hands out places in order, so n ends as the number of values bound, without the
        // constants.
        const auto next = [&]() -> BindValue& { return row[n++]; };
        for (int f = 0; f < uses.size(); ++f) {
            const Slot& slot = uses.at(f);
            const UploadValue& value = values.at(f);
            if (slot.use == Use::StoredFile) {
                // A null picture takes no place and leaves its mark at '0', so the name column is
                // missing from this row's column list.
                if (value.isNull())
                    continue;
                if (folder.isEmpty())
                    folder = StorageFolder(connection, true);
                const QString name = NewStoredName();
                QFile file(folder + name);
                const QByteArray bytes = value.isPlain() ? QByteArray::fromRawData(value.data(), value.size())
                                                         : value.variant().toByteArray();
                if (!file.open(QIODevice::WriteOnly) || file.write(bytes) < 0)
                    throw dataset::DataSetError(file.errorString());
                written << file.fileName();
                present[f] = '1';
                next().setVariant(name);
            } else if (slot.use == Use::Column) {
                // SQLite would keep text in a numeric column as it is.
                if (slot.numeric && !value.isNumberOrBlank())
                    throw dataset::DataSetError(
                        QStringLiteral("Row %1: the value \"%2\" of %3 is not a number.")
                            .arg(i + 1)
                            .arg(value.isPlain() ? QString::fromUtf8(value.data(), value.size())
                                                 : value.variant().toString(),
                                 slot.fieldName));
                // Set for NULL values as well, so an empty value does not send the row to another
                // inserter.
                present[f] = '1';
                // Blank numbers and empty text become NULL. Plain values are bound by pointer if
                // the engine allows it, bytes as blobs and the rest as text; others go through
                // toStorage, which fits the value to the dialect.
                BindValue& bound = next();
                // Empty text or bytes decode as null strings, which were always
                // stored as NULL.
                if (value.isNull() || (slot.numeric && value.isBlank()) || (value.isPlain() && value.size() == 0))
                    bound.setNull();
                else if (bindsInPlace && value.isPlain() && value.kind() == UploadValue::Kind::Bytes)
                    bound.setBlob(value.data(), value.size());
                else if (bindsInPlace && value.isPlain())
                    bound.setText(value.data(), value.size());
                else
                    bound.setVariant(dialect.toStorage(value.variant()));
            }
        }
        // Comes after the uploaded fields, matching the column names below. With base 41 the first
        // two rows get 41 and 42.
        if (hasAutoNo)
            next().setInteger(base + i);
        if (!current || present != currentKey) {
            // Rows keep their order: the waiting rows of the last list go first.
            if (current)
                current->flush();
            // operator[] leaves an empty pointer for a new key, which the test below fills. Later
            // rows with the same key reuse the inserter.
            std::unique_ptr<BulkInsert>& inserter = inserters[present];
            if (!inserter) {
                // The names must follow the order of binding: uploaded fields, AutoNo, then the
                // constants.
                QStringList names;
                for (int f = 0; f < uses.size(); ++f)
                    if (present.at(f) == '1')
                        names << dialect.quoteIdentifier(uses.at(f).column.name);
                if (hasAutoNo)
                    names << dialect.quoteIdentifier(target.value(QStringLiteral("AUTONO")).name);
                for (const auto& [column, value] : std::as_const(fixed))
                    names << dialect.quoteIdentifier(column.name);
                QVector<QVariant> constants;
                for (const auto& [column, value] : std::as_const(fixed))
                    constants << dialect.toStorage(value);
                inserter = std::make_unique<BulkInsert>(db, dialect.quoteIdentifier(*actual), names, constants);
            }
            current = inserter.get();
            currentKey = present;
        }
        current->add(row.constData(), n, i + 1);

        // Adds only what is new: 250 rows add 0, 100 and 100 here, and the last 50 after the loop.
        if (i % 100 == 0) {
            rowProgress.add(i - reported);
            reported = i;
        }
        ++i;
    };

    try {
        // Read once and counted up by i afterwards. It stands inside the try so that a failure
        // here also ends in *error.
        base = hasAutoNo
            ? static_cast<qint64>(connection.GetNextID(*actual, QStringLiteral("AutoNo"), QString()).toDouble())
            : 0;
        ForEachUploadRow(upload, onHeader, onRow, [&] {
            // Flushing the current inserter is enough, because the others were flushed when the
            // rows moved on to another column list.
            if (current)
                current->flush();
        });
    } catch (const std::exception& e) {
        // The upload is already closed by now, so text and blobs still waiting in an inserter
        // point at released memory and must not be flushed here.
        return failWith(ExceptionText(e));
    }
    rowProgress.add(i - reported);
    rowProgress.flush();
    inserters.clear();   // no statement may stay open over the commit
    // From here the caller answers for the files and has to delete them if its commit fails.
    if (storedFiles)
        *storedFiles += written;
    return true;
}

} // namespace prismara
