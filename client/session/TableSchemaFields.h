#pragma once
// A card-holder table's schema as the server describes it (one row per
// column), and the field-list rows made of it: the shape the table designer
// sends and every window that lays out a table's fields reads.
#include <QByteArray>
#include <QString>
#include <optional>

namespace prismara {

class TMethodAdminClient;
namespace dataset { class ClientDataSet; }

// The schema's XML datapacket, or nothing when the server sends none (its
// reason is in admin.ErrorMessage()); the server's file list is freed (a
// failure to free is logged). Throws what the remote call throws.
std::optional<QByteArray> FetchTableSchema(TMethodAdminClient& admin, const QString& tableName, int userId);

// The field-list columns: Field_id, Data_type, Duplicate, Field_name, FSize,
// ISIMAge, Design_order, AllowNull, ISList, List_ID, IsParentF, ISColor.
void DefineFieldListRows(dataset::ClientDataSet& rows);

// The field-list rows of a schema packet, in the schema's order.
void FieldListRowsFromSchema(const QByteArray& schemaXml, dataset::ClientDataSet& rows);

// The field-list rows of a table: from schemaFile when it exists (the field
// list kept with the table, as the table picker hands it on), else from the
// server's schema. Throws
// std::runtime_error with the server's text when it sends no schema.
void LoadFieldListRows(dataset::ClientDataSet& rows, const QString& tableName, const QString& schemaFile, int userId);

} // namespace prismara
