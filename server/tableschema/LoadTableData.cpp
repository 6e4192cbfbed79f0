#include "server/tableschema/LoadTableData.h"
#include "common/tableop/TableOperation.h"
#include "framework/data/Tx11AdoConnection.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataPacketXml.h"
#include "platform/sql/SqlDialect.h"
#include "server/documents/StoredFiles.h"
#include "server/methods/ExceptionText.h"
#include "server/methods/SqlNames.h"
#include "server/methods/StreamCopy.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QJsonValue>
#include <QSqlError>
#include <QSqlQuery>
#include <memory>
#include <map>

namespace prismara {

namespace {

bool IsBlankRow(const dataset::ClientDataSet& rows)
{
    for (int f = 0; f < rows.fieldCount(); ++f) {
        const QVariant v = rows.value(f);
        if (!v.isNull() && !v.toString().trimmed().isEmpty())
            return false;
    }
    return true;
}

bool IsNumberOrEmpty(const sql::ColumnInfo& column, const QVariant& value)
{
    if (!sql::IsNumericAdoType(column.adoType) || value.isNull())
        return true;
    const int type = value.typeId();
    if (type != QMetaType::QString && type != QMetaType::QByteArray)
        return true;
    const QString text = value.toString().trimmed();
    bool ok = text.isEmpty();
    if (!ok)
        text.toDouble(&ok);
    return ok;
}

} // namespace

bool LoadTableData(const QString& tableName, QIODevice& stream, bool tableExisted, int userId, rpc::Callback* callback,
                   Tx11AdoConnection& connection, QString* error)
{
    QSqlDatabase db = connection.database();
    const bool inTransaction = db.transaction();
    QStringList storedFiles;
    if (!LoadTableDataInTransaction(tableName, stream, tableExisted, userId, callback, connection, &storedFiles, error)) {
        if (inTransaction)
            db.rollback();
        return false;
    }
    if (inTransaction && !db.commit()) {
        *error = db.lastError().text();
        db.rollback();
        for (const QString& f : storedFiles)
            QFile::remove(f);
        return false;
    }
    return true;
}

bool LoadTableDataInTransaction(const QString& tableName, QIODevice& stream, bool tableExisted, int userId,
                                rpc::Callback* callback, Tx11AdoConnection& connection, QStringList* storedFiles,
                                QString* error)
{
    QString message;
    const QString upload = TTable_Operation::NewTempFileName(QStringLiteral(".Xml"), true);
    if (!CopyStreamToFile(stream, upload, callback, &message)) {
        *error = message;
        return false;
    }
    struct RemoveUpload {
        QString name;
        ~RemoveUpload() { QFile::remove(name); }
    } removeUpload{upload};

    const sql::SqlDialect& dialect = connection.dialect();
    QSqlDatabase db = connection.database();
    const QString plain = PlainName(tableName);
    const auto actual = dialect.findTable(db, plain);
    if (!actual) {
        *error = QStringLiteral("The table %1 does not exist.").arg(tableName);
        return false;
    }
    // Target columns by upper-case name: the catalogue's spelling and type.
    QHash<QString, sql::ColumnInfo> target;
    for (const sql::ColumnInfo& c : dialect.columns(db, *actual))
        target.insert(c.name.toUpper(), c);

    dataset::ClientDataSet source;
    dataset::loadDataPacketXmlFile(source, upload);

    const bool hasAutoNo = target.contains(QStringLiteral("AUTONO"));
    QString folder;
    QStringList written;
    const QDate today = QDate::currentDate();
    const auto valueFor = [&](const sql::ColumnInfo& column) -> QVariant {
        if (sql::IsNumericAdoType(column.adoType) || column.adoType == sql::AdoType::Integer)
            return today.year() * 10000 + today.month() * 100 + today.day();
        return today;
    };

    std::map<QString, std::unique_ptr<QSqlQuery>> prepared;
    const auto failWith = [&](const QString& text) {
        prepared.clear();
        for (const QString& f : written)
            QFile::remove(f);
        *error = text;
        return false;
    };

    int i = 0, reported = 0;
    try {
        const qint64 base = hasAutoNo
            ? static_cast<qint64>(connection.GetNextID(*actual, QStringLiteral("AutoNo"), QString()).toDouble())
            : 0;
        for (source.first(); !source.eof(); source.next()) {
            if (IsBlankRow(source))
                continue;
            QMap<QString, QVariant> row;  // upper-case target column -> value
            for (const dataset::FieldDef& field : source.fields()) {
                const QString key = field.name.toUpper();
                const QVariant value = source.value(field.name);
                if (key == u"AUTONO")
                    continue;
                if (tableExisted && field.isBlobLike() && target.contains(key + QStringLiteral("_1"))) {
                    if (value.isNull())
                        continue;
                    if (folder.isEmpty())
                        folder = StorageFolder(connection, true);
                    const QString name = NewStoredName();
                    QFile file(folder + name);
                    if (!file.open(QIODevice::WriteOnly) || file.write(value.toByteArray()) < 0)
                        return failWith(file.errorString());
                    written << file.fileName();
                    row.insert(key + QStringLiteral("_1"), name);
                } else if (target.contains(key)) {
                    // SQLite would keep text in a numeric column as it is.
                    if (!IsNumberOrEmpty(target.value(key), value))
                        return failWith(QStringLiteral("Row %1: the value \"%2\" of %3 is not a number.")
                                            .arg(i + 1)
                                            .arg(value.toString(), field.name));
                    const bool blankNumber = sql::IsNumericAdoType(target.value(key).adoType) && !value.isNull()
                        && value.toString().trimmed().isEmpty();
                    row.insert(key, blankNumber ? QVariant() : value);
                }
            }
            if (hasAutoNo)
                row.insert(QStringLiteral("AUTONO"), base + i);
            if (target.contains(QStringLiteral("USER_ID")))
                row.insert(QStringLiteral("USER_ID"), userId);
            if (target.contains(QStringLiteral("CARD_DATE")))
                row.insert(QStringLiteral("CARD_DATE"), valueFor(target.value(QStringLiteral("CARD_DATE"))));
            if (target.contains(QStringLiteral("PRINT_COUNT")))
                row.insert(QStringLiteral("PRINT_COUNT"), 0);

            // Rows mostly share one column list: prepare each list once.
            std::unique_ptr<QSqlQuery>& insert = prepared[row.keys().join(QChar(0x1f))];
            if (!insert) {
                QStringList names, marks;
                for (auto it = row.cbegin(); it != row.cend(); ++it) {
                    names << dialect.quoteIdentifier(target.value(it.key()).name);
                    marks << QStringLiteral("?");
                }
                insert = std::make_unique<QSqlQuery>(db);
                if (!insert->prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                         .arg(dialect.quoteIdentifier(*actual), names.join(u','), marks.join(u','))))
                    return failWith(insert->lastError().text());
            }
            int position = 0;
            for (const QVariant& v : row)
                insert->bindValue(position++, dialect.toStorage(v));
            if (!insert->exec())
                return failWith(QStringLiteral("Row %1: %2").arg(i + 1).arg(insert->lastError().text()));

            if (i % 100 == 0) {
                if (callback) {
                    NotifyCallback(callback, QJsonValue(i - reported));
                    reported = i;
                }
            }
            ++i;
        }
    } catch (const std::exception& e) {
        return failWith(ExceptionText(e));
    }
    prepared.clear();   // no statement may stay open over the commit
    if (storedFiles)
        *storedFiles += written;
    return true;
}

} // namespace prismara
