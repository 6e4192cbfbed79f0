// The client's side of the table-schema helper: schema rows become the
// field-definition rows its table forms edit.
#include "common/tableop/TableOperation.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataPacketXml.h"
#include "platform/dataset/DataSetError.h"
#include "platform/sql/AdoTypes.h"

namespace prismara {

using dataset::ClientDataSet;
using dataset::DataSetError;

namespace {

// Active and without rows, whatever state the caller left it in.
void resetTarget(ClientDataSet& target)
{
    if (target.isActive())
        target.emptyDataSet();
    else
        target.createDataSet();
}

bool oneOf(const QString& name, std::initializer_list<const char*> names)
{
    for (const char* n : names)
        if (name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The form's type code of an ADO type name (after the domain rule).
int dataTypeCode(const QString& typeName)
{
    if (oneOf(typeName, {"WChar", "Char", "VarChar", "LongVarChar", "VarWChar"})) return 0;
    if (oneOf(typeName, {"Boolean"})) return 4;
    if (oneOf(typeName, {"DBTime", "Time"})) return 3;
    if (oneOf(typeName, {"DBDate", "Date"})) return 2;
    if (oneOf(typeName, {"Integer", "MONEY", "SmallInt"})) return 1;
    if (oneOf(typeName, {"AutoInc"})) return 5;
    if (oneOf(typeName, {"varbinary(max)"})) return 6;
    if (oneOf(typeName, {"Numeric"})) return 11;
    return 100;
}

bool isTrue(const QVariant& v)
{
    return !v.isNull() && v.toBool();
}

QString saveToNewFile(ClientDataSet& target)
{
    const QString name = TTable_Operation::NewTempFileName(QStringLiteral(".Xml"), true);
    dataset::saveDataPacketXmlFile(target, name);
    return name;
}

} // namespace

void TTable_Operation::SchemaToFieldList(ClientDataSet& fieldDefs, QString& fileName)
{
    fileName.clear();
    resetTarget(fieldDefs);
    ClientDataSet& schema = *SchemaSet;
    dataset::loadDataPacketXmlFile(schema, SchemaFileName);

    int count = 0;
    for (schema.first(); !schema.eof(); schema.next()) {
        ++count;
        fieldDefs.append();
        fieldDefs.setValue(QStringLiteral("Field_name"), schema.value(QStringLiteral("COLUMN_NAME")));

        const int adoType = schema.value(QStringLiteral("DATA_TYPE")).toInt();
        QString typeName = AdoTypeName(adoType);
        QString domain = schema.value(QStringLiteral("DOMAIN_NAME")).toString();
        // A designed date is kept in a date-time column; without a domain
        // saying otherwise that column is a date, not a time of day.
        if (domain.isEmpty())
            domain = adoType == sql::AdoType::DBTimeStamp ? QStringLiteral("Date") : typeName;
        if (typeName == QLatin1String("Time") || typeName == QLatin1String("Date"))
            typeName = domain;
        fieldDefs.setValue(QStringLiteral("Data_type"), dataTypeCode(typeName));

        const QVariant size = schema.value(QStringLiteral("CHARACTER_MAXIMUM_LENGTH"));
        fieldDefs.setValue(QStringLiteral("FSize"), size);
        // 2048 and 254 character columns hold a stored picture's file name.
        const int length = size.isNull() ? 0 : size.toInt();
        fieldDefs.setValue(QStringLiteral("ISIMAge"), length == 2048 || length == 254);
        fieldDefs.setValue(QStringLiteral("Design_order"), count);
        if (fieldDefs.isNull(QStringLiteral("Field_ID")))
            fieldDefs.setValue(QStringLiteral("Field_ID"), count);

        const bool isList = isTrue(schema.value(QStringLiteral("ISList")));
        fieldDefs.setValue(QStringLiteral("ISList"), isList);
        if (isList)
            fieldDefs.setValue(QStringLiteral("Data_type"), 8);
        fieldDefs.setValue(QStringLiteral("List_ID"), schema.value(QStringLiteral("List_ID")));
        fieldDefs.setValue(QStringLiteral("IsParentF"), schema.value(QStringLiteral("IsParentF")));
        // Older schema files lack these two columns; the rows then keep their defaults.
        try {
            fieldDefs.setValue(QStringLiteral("ISColor"), schema.value(QStringLiteral("ISColor")));
        } catch (const DataSetError&) {
        }
        try {
            const QVariant unique = schema.value(QStringLiteral("ISUnique"));
            fieldDefs.setValue(QStringLiteral("Duplicate"), isTrue(unique) ? 0 : 1);
        } catch (const DataSetError&) {
        }
        fieldDefs.post();
    }

    fileName = saveToNewFile(fieldDefs);
    fieldDefs.close();
    schema.close();
}

void TTable_Operation::CopyXmlToDataSet(const QString& sourceFile, ClientDataSet& target, QString& fileName)
{
    fileName.clear();
    ClientDataSet source;
    dataset::loadDataPacketXmlFile(source, sourceFile);
    resetTarget(target);

    // Match the fields once; a field the target lacks is skipped.
    QVector<QPair<int, int>> pairs;
    for (int i = 0; i < source.fieldCount(); ++i) {
        const int t = target.fieldIndex(source.fields().at(i).name);
        if (t >= 0)
            pairs.append({i, t});
    }
    for (source.first(); !source.eof(); source.next()) {
        target.append();
        for (const auto& [from, to] : pairs)
            target.setValue(to, source.value(from));
        target.post();
    }
    source.close();
    fileName = saveToNewFile(target);
    target.close();
}

} // namespace prismara
