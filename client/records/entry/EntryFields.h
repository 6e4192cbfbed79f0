#pragma once
// The field list of a card-holder table as the data-entry form uses it, read
// from the table's schema, and the small pure rules of the form: control
// names, value-list items and the three-column placement.
#include <QList>
#include <QString>
#include <QStringList>

namespace prismara {

namespace dataset { class ClientDataSet; }

// Data type codes of a designed field.
enum EntryDataType {
    kTypeText = 0, kTypeNumber = 1, kTypeDate = 2, kTypeTime = 3, kTypeLogical = 4,
    kTypeImage = 6, kTypeAutoIncrement = 7, kTypeList = 8, kTypeBigNumber = 11
};

struct EntryField {
    QString name;
    int dataType = kTypeText;
    int size = 0;
    bool unique = false;     // the database keeps the value unique
    bool required = false;   // AllowNull false
    bool isImage = false;
    int listId = 0;
    bool isParent = false;
    bool isColor = false;
};

// The eight columns every card-holder table carries.
const QStringList& SystemFieldNames();
bool IsSystemField(const QString& name);

// Field-list rows to fields, in Design_order.
QList<EntryField> FieldsFromRows(dataset::ClientDataSet& rows);

// Asks the server for the table's schema (or reads schemaFile when given)
// and answers its fields in design order. Throws with the server's text.
QList<EntryField> LoadEntryFields(const QString& tableName, const QString& schemaFile, int userId);

// A control name made of a field name: blanks and "#" become "_".
QString SafeComponentName(const QString& fieldName);

// The texts a list offers, from a value-list text "1.Red|2.Green": the part
// between the first and second full stop of each item; items without a full
// stop are skipped.
QStringList ListItemsFromText(const QString& listText);
// The fixed list of colour names a colour field offers.
QString ColorListText();

// Where the controls of a field go: label and editor lefts of a column
// (0..2) for label width w1, editor width w2 and container width W; right
// to left is the mirror image of left to right.
struct ColumnPlace {
    int labelLeft = 0;
    int editorLeft = 0;
};
ColumnPlace PlaceOfColumn(int column, bool rightToLeft, int w1, int w2, int containerWidth);
// Top of a field's first row (row number x 30, but 5 for row 0).
inline int TopOfRow(int row) { return row == 0 ? 5 : row * 30; }
// How many rows of its column a field takes.
inline int RowsTakenBy(const EntryField& f) { return (f.dataType == kTypeImage || f.isImage) ? 6 : 1; }

} // namespace prismara
