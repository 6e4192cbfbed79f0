#pragma once
#include <QString>
#include <QStringList>

namespace prismara {

namespace dataset { class ClientDataSet; }

// Field values of the current record with defaults instead of errors.
int FieldAsIntDef(const dataset::ClientDataSet& ds, const QString& field, bool viaText);
bool FieldAsBoolDef(const dataset::ClientDataSet& ds, const QString& field);
QString FieldAsStrDef(const dataset::ClientDataSet& ds, const QString& field);
QString FieldTextOrEmpty(const dataset::ClientDataSet& ds, const QString& field);

// First entry equal to text ignoring case; -1 when absent.
int IndexOfText(const QStringList& list, const QString& text);
bool IsInteger(const QString& text);

// Sorts on the field, ascending first, then switching direction on each
// call (indexes "<field>__IdxA" / "<field>__IdxD"); false for a missing or
// blob field.
bool ToggleSortIndex(dataset::ClientDataSet& ds, const QString& field);
// Makes and selects the unique index "<field>__IdxUnique".
bool AddUniqueIndex(dataset::ClientDataSet& ds, const QString& field);

// Declares a field of the named class on a closed dataset ("TWideStringField",
// "TStringField" with size, "TMemoField", "TWideMemoField", "TWordField",
// "TSmallintField", "TBooleanField", "TIntegerField"); the Access class
// applies when the server's database is the embedded one. Always true.
bool AddDataSetField(dataset::ClientDataSet& ds, const QString& prefix, const QString& field, int size,
                     const QString& sqlServerClass, const QString& accessClass);

} // namespace prismara
