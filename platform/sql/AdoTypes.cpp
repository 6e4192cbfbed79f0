/*
 * Turns the column type numbers of table schemas into the names shown for them, and tells which
 * numbers stand for text and which for numeric columns. The three functions are independent
 * lookups on the same number. They share no state, and a number they do not know gives "<Unknown>"
 * or false instead of an error.
 */
#include "platform/sql/AdoTypes.h"

#include <QHash>

namespace prismara::sql {

QString AdoTypeName(int adoType)
{
    // Several numbers share a name, so a name cannot be turned back into its number: 128, 204 and
    // 205 give "varbinary(max)", and both 5 and 17 give "numeric".
    static const QHash<int, QString> names = {
        {0, QStringLiteral("Empty")},      {2, QStringLiteral("SmallInt")},
        {3, QStringLiteral("Integer")},    {4, QStringLiteral("Single")},
        {5, QStringLiteral("numeric")},    {6, QStringLiteral("MONEY")},
        {7, QStringLiteral("Date")},       {8, QStringLiteral("BSTR")},
        {9, QStringLiteral("IDispatch")},  {10, QStringLiteral("Error")},
        {11, QStringLiteral("Boolean")},   {12, QStringLiteral("Variant")},
        {13, QStringLiteral("IUnknown")},  {14, QStringLiteral("Decimal")},
        {16, QStringLiteral("TinyInt")},   {17, QStringLiteral("numeric")},
        {18, QStringLiteral("UnsignedSmallInt")}, {19, QStringLiteral("UnsignedInt")},
        {20, QStringLiteral("BigInt")},    {21, QStringLiteral("UnsignedBigInt")},
        {64, QStringLiteral("FileTime")},  {72, QStringLiteral("GUID")},
        {128, QStringLiteral("varbinary(max)")}, {129, QStringLiteral("Char")},
        {130, QStringLiteral("WChar")},    {131, QStringLiteral("Numeric")},
        {132, QStringLiteral("UserDefined")}, {133, QStringLiteral("Date")},
        {134, QStringLiteral("Time")},     {135, QStringLiteral("Time")},
        {136, QStringLiteral("Chapter")},  {137, QStringLiteral("DBFileTime")},
        {138, QStringLiteral("PropVariant")}, {139, QStringLiteral("VarNumeric")},
        {140, QStringLiteral("AutoInc")},  {200, QStringLiteral("VarChar")},
        {201, QStringLiteral("LongVarChar")}, {202, QStringLiteral("VarWChar")},
        {203, QStringLiteral("LongVarWChar")}, {204, QStringLiteral("varbinary(max)")},
        {205, QStringLiteral("varbinary(max)")},
    };
    return names.value(adoType, QStringLiteral("<Unknown>"));
}

bool IsTextAdoType(int t)
{
    return t == AdoType::Char || t == AdoType::WChar || t == AdoType::VarChar || t == AdoType::LongVarChar
        || t == AdoType::VarWChar || t == AdoType::LongVarWChar;
}

// Boolean (11) and AutoInc (140) count as neither numeric nor text, so both tests answer false for
// them.
bool IsNumericAdoType(int t)
{
    switch (t) {
    case AdoType::SmallInt: case AdoType::Integer: case AdoType::Single: case AdoType::Double:
    case AdoType::Currency: case AdoType::Decimal: case AdoType::TinyInt: case AdoType::UnsignedTinyInt:
    // The bare numbers have no constant in AdoType; AdoTypeName calls them UnsignedSmallInt,
    // UnsignedInt, UnsignedBigInt and VarNumeric.
    case 18: case 19: case AdoType::BigInt: case 21: case AdoType::Numeric: case 139:
        return true;
    default:
        return false;
    }
}

} // namespace prismara::sql
