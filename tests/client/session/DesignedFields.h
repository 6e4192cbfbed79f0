#pragma once
// Card-holder tables as the table designer describes them to the server:
// its field-list packet, the system columns, and the Staff table the
// data-entry tests design (the eight system columns, a unique Name, a
// number, a list field on value list 5 and a date).
#include "platform/rpc/Value.h"

#include <QByteArray>
#include <QList>

namespace prismara::testing {

struct DesignedField {
    const char* name;
    int type;
    int size;
    bool unique;
    int listId;
    bool picture = false;  // a text column naming a stored picture
};

// The field-list datapacket the table designer uploads, and as a stream.
QByteArray FieldListXml(const QList<DesignedField>& fields);
rpc::StreamPtr FieldList(const QList<DesignedField>& fields);
// The system fields every card-holder table starts with, then the given ones.
QList<DesignedField> WithSystemFields(const QList<DesignedField>& own);
// The Staff table's fields.
QList<DesignedField> StaffFields();

} // namespace prismara::testing
