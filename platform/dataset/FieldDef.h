#pragma once
#include <QString>
#include <QVariant>

namespace prismara::dataset {

enum class FieldType {
    String,      // 8-bit text in the original; kept as QString here
    WideString,
    Int16,
    UInt16,
    Int32,
    Int64,
    AutoInc,     // 32-bit counter filled by the database
    Double,
    Money,       // kept as double
    Bcd,         // kept as exact decimal text, e.g. "-12.50"
    Boolean,
    Date,
    Time,
    DateTime,
    Blob,
    Memo,        // long text
    Graphic,     // picture bytes
};

struct FieldDef {
    QString name;
    FieldType type = FieldType::WideString;
    int size = 0;          // characters of a text field; digits of a BCD field
    int decimals = 0;      // scale of a BCD field
    bool required = false;
    bool readOnly = false;
    bool calculated = false;  // filled by the dataset's calculation handler, never stored
    bool updatable = true;    // false for provider columns that are not base-table columns
    QString displayFormat = {};  // how a number is shown ("0.00"); empty: as it is. Not sent on the wire.

    bool isBlobLike() const { return type == FieldType::Blob || type == FieldType::Memo || type == FieldType::Graphic; }
    bool isText() const { return type == FieldType::String || type == FieldType::WideString || type == FieldType::Memo; }
    bool operator==(const FieldDef&) const = default;
};

// A field of this name (Latin-1), type and size; the rest as a new field has it.
inline FieldDef NamedField(const char* name, FieldType type, int size = 0)
{
    FieldDef f;
    f.name = QString::fromLatin1(name);
    f.type = type;
    f.size = size;
    return f;
}

// Stable short name of a type, used in the wire form and in messages.
QString fieldTypeName(FieldType type);
// Inverse of fieldTypeName; false when the name is unknown.
bool fieldTypeFromName(const QString& name, FieldType* type);

// Converts a value to the field's storage type (QString, int, qlonglong,
// double, bool, QDate, QTime, QDateTime, QByteArray). A null or invalid input
// gives a null QVariant. Throws DataSetError naming the field when the value
// cannot be converted or is out of range.
QVariant coerceValue(const FieldDef& field, const QVariant& value);

// Equality of two stored values; two nulls are equal, null and a value are not.
bool sameValue(const QVariant& a, const QVariant& b);

// Ordering of two stored values of one field: nulls first. caseInsensitive
// applies to text only.
int compareValues(const QVariant& a, const QVariant& b, bool caseInsensitive = false);

} // namespace prismara::dataset
