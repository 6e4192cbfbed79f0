#include "client/carddesign/cardreport/CardTableFields.h"

#include "client/session/DataModule.h"
#include "common/tableop/TableOperation.h"
#include "framework/core/Log.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataPacketXml.h"
#include "platform/rpc/Value.h"

#include <QFile>
#include <algorithm>
#include <stdexcept>

namespace prismara {
namespace {

using dataset::FieldDef;
using dataset::FieldType;

FieldDef Def(const char* name, FieldType type, int size = 0)
{
    FieldDef f;
    f.name = QString::fromLatin1(name);
    f.type = type;
    f.size = size;
    return f;
}

void DefineRows(dataset::ClientDataSet& rows)
{
    rows.setFields({Def("Field_id", FieldType::Int32), Def("Data_type", FieldType::UInt16),
                    Def("Duplicate", FieldType::UInt16), Def("Field_name", FieldType::WideString, 32),
                    Def("FSize", FieldType::Int32), Def("ISIMAge", FieldType::Boolean),
                    Def("AllowNull", FieldType::Boolean), Def("Design_order", FieldType::Int32),
                    Def("ISList", FieldType::Boolean), Def("List_ID", FieldType::Int16),
                    Def("IsParentF", FieldType::Boolean), Def("ISColor", FieldType::Boolean)});
}

// The downloaded schema in a temporary file; the server's file index is
// given back whatever happens.
QString DownloadSchema(TTable_Operation& op, const QString& tableName, int userId)
{
    qint32 fileIndex = -1;
    const rpc::StreamPtr stream = MethodAdminClient().GetTableSchema(tableName, nullptr, userId, fileIndex);
    if (!stream)
        throw std::runtime_error(MethodAdminClient().ErrorMessage().toStdString());
    op.SchemaFileName = TTable_Operation::NewTempFileName(QStringLiteral(".Xml"), true);
    try {
        TTable_Operation::CopyStreamToFile(stream.get(), op.SchemaFileName);
    } catch (const std::exception& e) {
        WriteLogLine(QStringLiteral("CreateTableControls:") + QString::fromUtf8(e.what()));
    }
    try {
        MethodAdminClient().FreeFileList(fileIndex);
    } catch (const std::exception& e) {
        WriteLogLine(QStringLiteral("Metho_FreeF_List:") + QString::fromUtf8(e.what()));
    }
    return op.SchemaFileName;
}

} // namespace

QList<CardTableField> LoadCardTableFields(const QString& tableName, const QString& schemaFile, int userId)
{
    TTable_Operation op;
    dataset::ClientDataSet rows;
    DefineRows(rows);
    QString listFile;
    if (!schemaFile.isEmpty() && QFile::exists(schemaFile)) {
        op.CopyXmlToDataSet(schemaFile, rows, listFile);
    } else {
        const QString downloaded = DownloadSchema(op, tableName, userId);
        op.SchemaToFieldList(rows, listFile);
        QFile::remove(downloaded);
    }
    if (!listFile.isEmpty()) {
        dataset::loadDataPacketXmlFile(rows, listFile);
        QFile::remove(listFile);
    }
    struct Ordered {
        int Order;
        CardTableField Field;
    };
    QList<Ordered> ordered;
    for (rows.first(); !rows.eof(); rows.next())
        ordered.append({rows.value(QStringLiteral("Design_order")).toInt(),
                        {rows.value(QStringLiteral("Field_name")).toString(),
                         rows.value(QStringLiteral("Data_type")).toInt(), rows.value(QStringLiteral("List_ID")).toInt()}});
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const Ordered& a, const Ordered& b) { return a.Order < b.Order; });
    QList<CardTableField> fields;
    for (const Ordered& o : ordered)
        fields << o.Field;
    return fields;
}

} // namespace prismara
