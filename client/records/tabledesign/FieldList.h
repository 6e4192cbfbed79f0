#pragma once
// The designed field list of a card-holder table, kept in memory: one row per
// column with its type code, size and flags, the eight system fields, the
// identifier rule names must pass before they are sent, and the field-list
// datapacket the server builds the table from.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace prismara {

// Type codes of card-holder fields.
enum FieldTypeCode : int {
    kText = 0,
    kNumber = 1,
    kDate = 2,
    kTime = 3,
    kLogical = 4,
    kCounter = 5,     // read from a schema only
    kImage = 6,
    kAutoIncrement = 7,
    kList = 8,
    kBigNumber = 11,
    kNoType = 100,    // a new row without a chosen type
};

struct DesignField {
    int fieldId = 0;
    int dataType = kNoType;
    int duplicate = 1;         // 1: duplicates allowed
    QString name;
    QString loadedName;        // the name as selected or last sent (renames are from it)
    int size = 250;
    bool isImage = false;
    int designOrder = 0;
    bool allowNull = true;
    bool isList = false;
    int listId = 0;
    bool isParent = false;
    bool isColor = false;
};

// The data type list: code and caption in the interface language.
QList<QPair<int, QString>> FillDataTypeList();
QString DataTypeCaption(int code);

// The eight system fields with their designed rows, in order.
const QList<DesignField>& SystemFieldRows();
bool IsSystemFieldName(const QString& name);

// Empty when the name may name a column (letters of any script, digits, "_"
// and inner blanks, not starting with a digit, at most 63 UTF-8 bytes);
// otherwise why not, in the interface language.
QString FieldNameRefusal(const QString& name);
// A column name made to pass the rule: other characters become "_", a
// leading digit gets "F" in front, the end is cut at 63 UTF-8 bytes; an
// empty result is "Field".
QString ConformFieldName(const QString& name);

// The field-list datapacket (XML) the server's create and update read.
QByteArray FieldListPacket(const QList<DesignField>& fields);
// The rows of a schema datapacket the server describes a table with.
QList<DesignField> FieldListFromSchemaPacket(const QByteArray& schemaXml);
// The field list as stored for a table (a file the table picker wrote), in
// its stored order with its stored types, sizes and marks. Throws when the
// file cannot be read.
QList<DesignField> FieldListFromStoredSchema(const QString& schemaFile);

} // namespace prismara
