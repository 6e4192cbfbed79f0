/*
 * Builds the table descriptions that tests send to the server as if a designer had drawn them. A
 * list of DesignedField values becomes an in-memory dataset with one row per field, which is saved
 * as XML bytes and, when a call wants one, wrapped in a stream. The two list builders only supply
 * input for that path.
 */
#include "tests/client/session/DesignedFields.h"

#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataPacketXml.h"

namespace prismara::testing {

// The position in the list is the field's identity: numbering starts at 1, so reordering the input
// changes the ids. An empty list still gives a packet with the column layout and no rows.
QByteArray FieldListXml(const QList<DesignedField>& fields)
{
    using dataset::FieldType;
    using dataset::NamedField;
    dataset::ClientDataSet list;
    list.setFields({NamedField("Field_id", FieldType::Int32), NamedField("Data_type", FieldType::UInt16),
                    NamedField("Duplicate", FieldType::UInt16), NamedField("Field_name", FieldType::WideString, 32),
                    NamedField("FSize", FieldType::Int32), NamedField("ISIMAge", FieldType::Boolean),
                    NamedField("Design_order", FieldType::Int32), NamedField("ISList", FieldType::Boolean),
                    NamedField("List_ID", FieldType::Int16), NamedField("IsParentF", FieldType::Boolean),
                    NamedField("ISColor", FieldType::Boolean)});
    list.createDataSet();
    int order = 1;
    for (const DesignedField& f : fields) {
        list.append();
        list.setValue(QStringLiteral("Field_id"), order);
        list.setValue(QStringLiteral("Data_type"), f.type);
        list.setValue(QStringLiteral("Duplicate"), f.unique ? 0 : 1);
        list.setValue(QStringLiteral("Field_name"), QString::fromLatin1(f.name));
        // A size of 0 is written as null, not as 0: AutoNo gets null, Name gets 50.
        list.setValue(QStringLiteral("FSize"), f.size > 0 ? QVariant(f.size) : QVariant());
        list.setValue(QStringLiteral("ISIMAge"), f.picture);
        // The increment comes after Field_id has used the same number, so the third field has 3 in
        // both columns.
        list.setValue(QStringLiteral("Design_order"), order++);
        // Type 8 alone marks a list field: Colour, with type 8 and list 5, gives true and List_ID
        // 5.
        list.setValue(QStringLiteral("ISList"), f.type == 8);
        list.setValue(QStringLiteral("List_ID"), f.listId);
        list.setValue(QStringLiteral("IsParentF"), false);
        list.setValue(QStringLiteral("ISColor"), false);
        list.post();
    }
    return dataset::saveDataPacketXml(list);
}

rpc::StreamPtr FieldList(const QList<DesignedField>& fields)
{
    return rpc::BytesStream(FieldListXml(fields));
}

QList<DesignedField> WithSystemFields(const QList<DesignedField>& own)
{
    return QList<DesignedField>{{"AutoNo", 7, 0, false, 0},   {"User_ID", 1, 0, false, 0},
                                {"Card_Date", 2, 0, false, 0}, {"Print_Card_Before_Expire", 4, 0, false, 0},
                                {"Exp_date", 2, 0, false, 0},  {"Print_count", 1, 0, false, 0},
                                {"PImage", 0, 2048, false, 0}, {"PImage2", 0, 2048, false, 0}}
        + own;
}

QList<DesignedField> StaffFields()
{
    // Written out in full because AutoNo is unique here, which WithSystemFields does not set.
    return {{"AutoNo", 7, 0, true, 0},       {"User_ID", 1, 0, false, 0}, {"Card_Date", 2, 0, false, 0},
            {"Print_Card_Before_Expire", 4, 0, false, 0}, {"Exp_date", 2, 0, false, 0},
            {"Print_count", 1, 0, false, 0}, {"Name", 0, 50, true, 0},  {"Age", 1, 0, false, 0},
            {"Colour", 8, 0, false, 5},      {"Birth", 2, 0, false, 0}};
}

} // namespace prismara::testing
