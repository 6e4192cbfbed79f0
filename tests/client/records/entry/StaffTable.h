#pragma once
// The card-holder table the data-entry tests design: the eight system
// columns, a unique Name, a number, a list field on value list 5 and a date.
#include "platform/rpc/Value.h"

#include <QList>

namespace prismara::testing {

struct DesignedField {
    const char* name;
    int type;
    int size;
    bool unique;
    int listId;
};

// The field list the table designer uploads.
rpc::StreamPtr FieldList(const QList<DesignedField>& fields);
// The Staff table's fields.
QList<DesignedField> StaffFields();

} // namespace prismara::testing
