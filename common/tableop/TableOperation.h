#pragma once
#include <QJsonValue>
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <memory>

class QIODevice;

namespace prismara {

namespace dataset { class ClientDataSet; }

// The table-schema helper: it owns an in-memory schema dataset (one row per
// column: COLUMN_NAME, DATA_TYPE as an ADO type number, lengths, picture,
// unique, value-list, parent and colour flags), turns a designed field list
// into schema rows, saves the schema as an XML datapacket in Temp, and names
// ADO types. One object serves one remote call.
class TTable_Operation {
public:
    TTable_Operation();
    ~TTable_Operation();
    TTable_Operation(const TTable_Operation&) = delete;
    TTable_Operation& operator=(const TTable_Operation&) = delete;

    QString ListFieldsText;                  // value-list columns: "Name;ListId" joined by "|"
    QString ParentFieldName;                 // the value-list column marked as parent
    dataset::ClientDataSet* SchemaSet;       // owned
    QString SchemaFileName;                  // the ".Xml" file of SchemaSet in Temp

    // Fills SchemaSet from a field-list dataset, walking it from its first row
    // in its current order (callers index it on Design_order). Each row goes in
    // before the previous one, so the schema ends in reverse order with the
    // current row first. A null dataset does nothing. Throws DataSetError when
    // a needed field is missing.
    void LoadFieldList(dataset::ClientDataSet* fieldList);
    // Loads a field-list XML datapacket, orders it on Design_order and runs LoadFieldList.
    void LoadFieldListPacket(const QByteArray& xml);
    // Saves SchemaSet as an XML datapacket under a new Temp name (SchemaFileName).
    void SaveSchemaToFile();

    // Client side: turns the schema file SchemaFileName (one row per column)
    // into the field-definition rows of a table form, saved to a new ".Xml"
    // file in the Temp folder whose name is returned through fileName. The
    // target is emptied first and closed at the end; errors are thrown,
    // except for the optional ISColor and ISUnique columns.
    void SchemaToFieldList(dataset::ClientDataSet& fieldDefs, QString& fileName);
    // Copies every row of a datapacket file into target by field name (fields
    // the target lacks are skipped) and saves target to a new ".Xml" file in
    // the Temp folder; target is emptied first and closed at the end.
    void CopyXmlToDataSet(const QString& sourceFile, dataset::ClientDataSet& target, QString& fileName);

    struct IndexOnField {
        QString name;          // empty when no index has exactly that one column
        bool unique = false;   // primary or unique
    };
    // The first index whose only column is `column` (exact case). Throws
    // DataSetError when the table does not exist.
    static IndexOnField FindIndexOnField(const QSqlDatabase& db, const QString& table, const QString& column);

    static QString AdoTypeName(int adoType);
    static bool SameName(const QString& a, const QString& b);

    // 32 upper-case hex digits of a new GUID (its bytes in memory order); with
    // withPath, the Temp folder, the digits and the extension. The Temp folder
    // is created when missing.
    static QString NewTempFileName(const QString& extension, bool withPath);
    // The same in the given folder (created when missing).
    static QString NewTempFileNameIn(const QString& folder, const QString& extension, bool withPath);

    // Writes an uploaded stream to a new file in 16384-byte blocks, reporting
    // each block after the first to the callback (the last report is 0). A
    // stream longer than maxBytes is refused: the partial file is removed and
    // DataSetError thrown, as for any read or write failure.
    using ProgressCallback = std::function<void(const QJsonValue&)>;
    static constexpr qint64 kDefaultMaxUpload = qint64(512) * 1024 * 1024;
    static void CopyStreamToFile(QIODevice* stream, const QString& fileName, const ProgressCallback& callback = {},
                                 qint64 maxBytes = kDefaultMaxUpload);

private:
    std::unique_ptr<dataset::ClientDataSet> schema_;
};

} // namespace prismara
