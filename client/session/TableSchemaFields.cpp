/*
 * Turns a table's schema into field-list rows, one per column. LoadFieldListRows picks the source:
 * a schema file that exists is read directly, otherwise FetchTableSchema gets the packet and
 * FieldListRowsFromSchema converts it by way of a temporary file. Both paths define the columns
 * first, let TTable_Operation produce a list file, and end in TakeListFile, which loads that file
 * and deletes it.
 */
#include "client/session/TableSchemaFields.h"

#include "client/session/DataModule.h"
#include "common/tableop/TableOperation.h"
#include "framework/core/Log.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataPacketXml.h"

#include <QFile>
#include <stdexcept>

namespace prismara {
namespace {

using dataset::FieldType;
using dataset::NamedField;

// Both schema readers leave the rows in a saved file: it goes once loaded.
void TakeListFile(dataset::ClientDataSet& rows, const QString& listFile)
{
    // An empty name means no list file was handed over; the rows then stay as the reader left
    // them.
    if (listFile.isEmpty())
        return;
    dataset::loadDataPacketXmlFile(rows, listFile);
    QFile::remove(listFile);
}

} // namespace

std::optional<QByteArray> FetchTableSchema(TMethodAdminClient& admin, const QString& tableName, int userId)
{
    qint32 index = -1;
    rpc::StreamPtr stream = admin.GetTableSchema(tableName, nullptr, userId, index);
    if (!stream)
        return std::nullopt;
    if (!stream->isOpen())
        stream->open(QIODevice::ReadOnly);
    const QByteArray schema = stream->readAll();
    // Released before the free call, so the local copy is gone even when that call throws.
    stream.reset();   // a received stream's temporary file goes with it
    try {
        admin.FreeFileList(index);
    } catch (const std::exception& e) {
        WriteLogLine(QStringLiteral("Metho_FreeF_List:") + QString::fromUtf8(e.what()));
    }
    return schema;
}

void DefineFieldListRows(dataset::ClientDataSet& rows)
{
    rows.close();
    // Field names follow the server's identifier rule: at most 63 bytes.
    rows.setFields({NamedField("Field_id", FieldType::Int32), NamedField("Data_type", FieldType::UInt16),
                    NamedField("Duplicate", FieldType::UInt16), NamedField("Field_name", FieldType::WideString, 63),
                    NamedField("FSize", FieldType::Int32), NamedField("ISIMAge", FieldType::Boolean),
                    NamedField("Design_order", FieldType::Int32), NamedField("AllowNull", FieldType::Boolean),
                    NamedField("ISList", FieldType::Boolean), NamedField("List_ID", FieldType::Int16),
                    NamedField("IsParentF", FieldType::Boolean), NamedField("ISColor", FieldType::Boolean)});
}

void FieldListRowsFromSchema(const QByteArray& schemaXml, dataset::ClientDataSet& rows)
{
    TTable_Operation op;
    op.SchemaFileName = TTable_Operation::NewTempFileName(QStringLiteral(".Xml"), true);
    {
        // The inner block closes the file at its end, so the schema is flushed to disk before op
        // works from its name.
        QFile file(op.SchemaFileName);
        // A short write counts as a failure too. The error text is taken before remove(), which
        // can reset it.
        if (!file.open(QIODevice::WriteOnly) || file.write(schemaXml) != schemaXml.size()) {
            const QString error = file.errorString();
            file.remove();
            throw std::runtime_error(error.toStdString());
        }
    }
    DefineFieldListRows(rows);
    QString listFile;
    // The temporary schema is deleted on failure as well, and the exception goes on to the caller
    // unchanged.
    try {
        op.SchemaToFieldList(rows, listFile);
    } catch (...) {
        QFile::remove(op.SchemaFileName);
        throw;
    }
    QFile::remove(op.SchemaFileName);
    TakeListFile(rows, listFile);
}

void LoadFieldListRows(dataset::ClientDataSet& rows, const QString& tableName, const QString& schemaFile, int userId)
{
    // A name whose file no longer exists is treated like no name, and the server is asked instead.
    if (schemaFile.isEmpty() || !QFile::exists(schemaFile)) {
        const std::optional<QByteArray> schema = FetchTableSchema(MethodAdminClient(), tableName, userId);
        if (!schema)
            throw std::runtime_error(MethodAdminClient().ErrorMessage().toStdString());
        FieldListRowsFromSchema(*schema, rows);
        return;
    }
    TTable_Operation op;
    DefineFieldListRows(rows);
    QString listFile;
    op.CopyXmlToDataSet(schemaFile, rows, listFile);
    TakeListFile(rows, listFile);
}

} // namespace prismara
