/*
 * Supplies one shared list of field definitions covering the packet types, so a test can build a
 * row that holds all of them at once. Test rows are matched to these fields by position, so
 * inserting or moving an entry here means changing the rows too.
 */
#pragma once

#include "platform/dataset/FieldDef.h"

#include <QList>

namespace prismara::dataset::testing {

// One field of every type the packets carry, named after its type.
inline QList<FieldDef> EveryFieldType()
{
    // Bcd 18, 4 has just enough room for -12345678901234.5678, 14 digits before the point and 4
    // after.
    return {
        {QStringLiteral("S"), FieldType::String, 10},
        {QStringLiteral("W"), FieldType::WideString, 32},
        {QStringLiteral("I2"), FieldType::Int16},
        {QStringLiteral("U2"), FieldType::UInt16},
        {QStringLiteral("I4"), FieldType::Int32},
        {QStringLiteral("I8"), FieldType::Int64},
        {QStringLiteral("Auto"), FieldType::AutoInc},
        {QStringLiteral("D"), FieldType::Double},
        {QStringLiteral("M"), FieldType::Money},
        {QStringLiteral("B"), FieldType::Bcd, 18, 4},
        {QStringLiteral("Flag"), FieldType::Boolean},
        {QStringLiteral("Day"), FieldType::Date},
        {QStringLiteral("At"), FieldType::Time},
        {QStringLiteral("Stamp"), FieldType::DateTime},
        {QStringLiteral("Bin"), FieldType::Blob},
        {QStringLiteral("Note"), FieldType::Memo},
        {QStringLiteral("Pic"), FieldType::Graphic},
    };
}

} // namespace prismara::dataset::testing
