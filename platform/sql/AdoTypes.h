#pragma once
// Column type numbers as the OLE DB COLUMNS rowset reports them. Table
// schemas travel with these numbers, so both engines' catalogues answer in
// them.
#include <QString>
#include <QStringList>

namespace prismara::sql {

namespace AdoType {
constexpr int Empty = 0;
constexpr int SmallInt = 2;
constexpr int Integer = 3;
constexpr int Single = 4;
constexpr int Double = 5;
constexpr int Currency = 6;
constexpr int Date = 7;
constexpr int Boolean = 11;
constexpr int Decimal = 14;
constexpr int TinyInt = 16;
constexpr int UnsignedTinyInt = 17;
constexpr int BigInt = 20;
constexpr int Guid = 72;
constexpr int Binary = 128;
constexpr int Char = 129;
constexpr int WChar = 130;
constexpr int Numeric = 131;
constexpr int DBDate = 133;
constexpr int DBTime = 134;
constexpr int DBTimeStamp = 135;
constexpr int AutoInc = 140;
constexpr int VarChar = 200;
constexpr int LongVarChar = 201;
constexpr int VarWChar = 202;
constexpr int LongVarWChar = 203;
constexpr int VarBinary = 204;
constexpr int LongVarBinary = 205;
} // namespace AdoType

// The type name that table schemas show for a type number ("<Unknown>" for
// numbers without one).
QString AdoTypeName(int adoType);

bool IsTextAdoType(int adoType);
bool IsNumericAdoType(int adoType);

// One column of a table, in the terms of the COLUMNS rowset. -1 stands for
// "no value" (the rowset's null) in the three size fields.
struct ColumnInfo {
    QString name;            // as the catalogue spells it
    int ordinal = 0;         // 1-based position
    int adoType = AdoType::Empty;
    int maxLength = -1;      // CHARACTER_MAXIMUM_LENGTH
    int precision = -1;      // NUMERIC_PRECISION
    int scale = -1;          // NUMERIC_SCALE
    bool nullable = true;
    bool identity = false;   // filled by the engine (auto-increment)
    QString declaredType;    // the engine's own type text
};

struct IndexInfo {
    QString name;
    QStringList columns;
    bool unique = false;
    bool primary = false;
};

} // namespace prismara::sql
