/*
 * Reads a table's schema rows into an in-memory dataset and turns them into plain records of name,
 * type and list, sorted by an order number that is not handed on.
 */
#include "client/carddesign/cardreport/CardTableFields.h"

#include "client/session/TableSchemaFields.h"
#include "platform/dataset/ClientDataSet.h"

#include <algorithm>

namespace prismara {

QList<CardTableField> LoadCardTableFields(const QString& tableName, const QString& schemaFile, int userId)
{
    dataset::ClientDataSet rows;
    LoadFieldListRows(rows, tableName, schemaFile, userId);
    struct Ordered {
        int Order;
        CardTableField Field;
    };
    QList<Ordered> ordered;
    for (rows.first(); !rows.eof(); rows.next())
        ordered.append({rows.value(QStringLiteral("Design_order")).toInt(),
                        {rows.value(QStringLiteral("Field_name")).toString(),
                         rows.value(QStringLiteral("Data_type")).toInt(), rows.value(QStringLiteral("List_ID")).toInt()}});
    // Stable, so fields with the same Design_order keep their row order: 2, 1, 2 gives the 1
    // first, then both 2s as they came.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const Ordered& a, const Ordered& b) { return a.Order < b.Order; });
    QList<CardTableField> fields;
    for (const Ordered& o : ordered)
        fields << o.Field;
    return fields;
}

} // namespace prismara
