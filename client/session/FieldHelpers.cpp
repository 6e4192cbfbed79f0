/*
 * Reads single fields of a dataset's current record without letting an error escape, and manages
 * sort indexes, unique indexes and field definitions. The field readers share ValueOrNull, which
 * turns a closed dataset, a missing field or an exception into a null value, and each reader then
 * settles on its own default. Indexes are found again by a name built from the field name, so the
 * sort direction is remembered by the dataset alone.
 */
#include "client/session/FieldHelpers.h"

#include "client/session/DataModule.h"
#include "platform/dataset/ClientDataSet.h"

namespace prismara {

using dataset::ClientDataSet;
using dataset::FieldType;

namespace {

QVariant ValueOrNull(const ClientDataSet& ds, const QString& field)
{
    try {
        if (!ds.isActive() || ds.fieldIndex(field) < 0)
            return {};
        return ds.value(field);
    } catch (...) {
        return {};
    }
}

} // namespace

int FieldAsIntDef(const ClientDataSet& ds, const QString& field, bool viaText)
{
    const QVariant v = ValueOrNull(ds, field);
    bool ok = false;
    // The text route accepts padded text such as " 12 " and gives 12, while "2.7" is no integer
    // and ends as 0.
    const int n = viaText ? v.toString().trimmed().toInt(&ok) : v.toInt(&ok);
    return v.isNull() || !ok ? 0 : n;
}

bool FieldAsBoolDef(const ClientDataSet& ds, const QString& field)
{
    const QVariant v = ValueOrNull(ds, field);
    return !v.isNull() && v.toBool();
}

QString FieldAsStrDef(const ClientDataSet& ds, const QString& field)
{
    return ValueOrNull(ds, field).toString();
}

QString FieldTextOrEmpty(const ClientDataSet& ds, const QString& field)
{
    const QVariant v = ValueOrNull(ds, field);
    return v.isNull() ? QString() : v.toString();
}

int IndexOfText(const QStringList& list, const QString& text)
{
    for (int i = 0; i < list.size(); ++i)
        if (list[i].compare(text, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Accepts a sign and the 64-bit range, so "5000000000" passes although it does not fit an int;
// empty text fails.
bool IsInteger(const QString& text)
{
    bool ok = false;
    text.trimmed().toLongLong(&ok);
    return ok;
}

namespace {

bool SelectIndex(ClientDataSet& ds, const QString& field, const QString& name, bool descending, bool unique)
{
    bool exists = false;
    // An index with this name is reused as it is; its fields and options are not compared with the
    // arguments.
    for (const auto& ix : ds.indexes())
        exists = exists || ix.name.compare(name, Qt::CaseInsensitive) == 0;
    if (!exists) {
        dataset::IndexDef ix;
        ix.name = name;
        ix.fields = QStringList{ds.fieldDef(field).name};
        ix.descending = descending;
        ix.unique = unique;
        ds.addIndex(ix);
    }
    ds.setIndexName(name);
    return true;
}

} // namespace

bool ToggleSortIndex(ClientDataSet& ds, const QString& field)
{
    if (ds.fieldIndex(field) < 0 || ds.fieldDef(field).isBlobLike())
        return false;
    const QString ascending = field + QStringLiteral("__IdxA");
    // Only the active index decides the direction. For field "Name" the first call selects
    // Name__IdxA, the second Name__IdxD, and the third Name__IdxA again, because the descending
    // index is not the ascending one. Moving to another field starts ascending.
    const bool toDescending = ds.indexName().compare(ascending, Qt::CaseInsensitive) == 0;
    return SelectIndex(ds, field, toDescending ? field + QStringLiteral("__IdxD") : ascending, toDescending, false);
}

bool AddUniqueIndex(ClientDataSet& ds, const QString& field)
{
    if (ds.fieldIndex(field) < 0)
        return false;
    return SelectIndex(ds, field, field + QStringLiteral("__IdxUnique"), false, true);
}

bool AddDataSetField(ClientDataSet& ds, const QString& prefix, const QString& field, int size,
                     const QString& sqlServerClass, const QString& accessClass)
{
    QString className = IsAccess ? accessClass : sqlServerClass;
    // A wide Access field without an SQL Server class becomes a plain TStringField on the other
    // database kind.
    if (accessClass.compare(QLatin1String("TWideStringField"), Qt::CaseInsensitive) == 0 && sqlServerClass.isEmpty())
        className = IsAccess ? QStringLiteral("TWideStringField") : QStringLiteral("TStringField");
    struct Kind { const char* name; FieldType type; bool sized; };
    static const Kind kinds[] = {
        {"TWideStringField", FieldType::WideString, true}, {"TStringField", FieldType::String, true},
        {"TMemoField", FieldType::Memo, false},            {"TWideMemoField", FieldType::Memo, false},
        {"TWordField", FieldType::UInt16, false},          {"TSmallintField", FieldType::Int16, false},
        {"TBooleanField", FieldType::Boolean, false},      {"TIntegerField", FieldType::Int32, false},
    };
    for (const Kind& k : kinds) {
        if (className.compare(QLatin1String(k.name), Qt::CaseInsensitive) != 0)
            continue;
        dataset::FieldDef def;
        def.name = field;
        def.type = k.type;
        // Only the two string classes take the size; the others are declared with 0.
        def.size = k.sized ? size : 0;
        ds.addField(def);
        break;
    }
    return true;
}

} // namespace prismara
