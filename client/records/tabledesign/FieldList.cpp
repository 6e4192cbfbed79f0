/*
 * Converts a table's field list between its forms and holds the rules for field types and names.
 * DesignField rows are the form in memory: FieldListPacket turns them into the XML packet, while
 * FieldListFromStoredSchema and FieldListFromSchemaPacket build them from a stored file or from a
 * schema packet. Both readers set loadedName equal to name, so a later difference between the two
 * marks a rename. The functions share nothing but constant tables and can be called in any order.
 */
#include "client/records/tabledesign/FieldList.h"
#include "client/session/TableSchemaFields.h"
#include "common/tableddl/TableDdl.h"
#include "framework/core/Language.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataPacketXml.h"
#include "platform/sql/SqlDialect.h"

#include <QHash>
#include <algorithm>

namespace prismara {

namespace {

struct TypeText {
    int code;
    const char16_t* arabic;
    const char* english;
};

// The order here is the order in which the choices are offered; lookups go by code, so it need not
// follow the numbers. kCounter is left out on purpose: it can be read from a schema but not
// chosen, and DataTypeCaption names it separately.
const TypeText kTypes[] = {
    {kText, u"نص", "Text"},           {kNumber, u"رقم", "Number"},
    {kDate, u"تاريخ", "Date"},        {kTime, u"وقت", "Time"},
    {kLogical, u"منطقي", "logical"},  {kImage, u"صورة", "Image"},
    {kAutoIncrement, u"ترقيم تلقائي", "Auto Increment"},
    {kList, u"قائمة", "List"},        {kBigNumber, u"رقم كبير", "Big Number"},
};

// The id serves as both field id and design order, so the system rows keep the order of their
// numbers. name and loadedName start equal, which means no rename is pending.
DesignField SystemRow(int id, const char* name, int type, int duplicate, bool image = false, int size = 250)
{
    DesignField f;
    f.fieldId = id;
    f.designOrder = id;
    f.name = f.loadedName = QString::fromLatin1(name);
    f.dataType = type;
    f.duplicate = duplicate;
    f.isImage = image;
    f.size = size;
    return f;
}

} // namespace

// The captions are worked out on each call, so they follow the language in force at that moment.
QList<QPair<int, QString>> FillDataTypeList()
{
    QList<QPair<int, QString>> out;
    for (const TypeText& t : kTypes)
        out.append({t.code, LangText(QString::fromUtf16(t.arabic), QString::fromLatin1(t.english))});
    return out;
}

// A code without a caption, kNoType among them, gives an empty string.
QString DataTypeCaption(int code)
{
    for (const TypeText& t : kTypes)
        if (t.code == code)
            return LangText(QString::fromUtf16(t.arabic), QString::fromLatin1(t.english));
    if (code == kCounter)
        return LangText(QStringLiteral("عداد"), QStringLiteral("Counter"));
    return {};
}

const QList<DesignField>& SystemFieldRows()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. AutoNo is the one row that forbids duplicates; the two image rows are text fields
    // with the image mark and a size of 2048.
    static const QList<DesignField> rows{
        SystemRow(1, "AutoNo", kAutoIncrement, 0),     SystemRow(2, "User_ID", kNumber, 1),
        SystemRow(3, "Card_Date", kDate, 1),           SystemRow(4, "Print_Card_Before_Expire", kLogical, 1),
        SystemRow(5, "Exp_date", kDate, 1),            SystemRow(6, "Print_count", kNumber, 1),
        SystemRow(7, "PImage", kText, 1, true, 2048),  SystemRow(8, "PImage2", kText, 1, true, 2048),
    };
    return rows;
}

bool IsSystemFieldName(const QString& name)
{
    return IsSystemColumn(name);
}

QString FieldNameRefusal(const QString& name)
{
    // Outer blanks are dropped before the test. FieldListPacket trims names as well, so the name
    // judged here is the name that is sent.
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return LangText(QStringLiteral("الرجاء إدخال اسم الحقل"), QStringLiteral("Please Enter Field Name"));
    if (!sql::SqlDialect::IsValidIdentifier(trimmed))
        return LangText(QStringLiteral("اسم الحقل \"%1\" غير صالح: حروف وأرقام و _ فقط، لا يبدأ برقم، وحتى 63 بايت.")
                            .arg(trimmed),
                        QStringLiteral("The field name \"%1\" is not valid: letters, digits and _ only, not starting "
                                       "with a digit, at most 63 bytes.")
                            .arg(trimmed));
    return {};
}

// Repairs a name step by step: "2nd name" becomes "2nd_name" and then "F2nd_name". Different names
// can end up the same, as "a-b" and "a b" both give "a_b"; uniqueness is not looked at here.
QString ConformFieldName(const QString& name)
{
    QString out;
    for (const QChar c : name.trimmed())
        out += (c.isLetterOrNumber() || c == u'_') ? c : QChar(u'_');
    // The letter goes in front before the length is cut, because it adds a byte that has to count
    // towards the limit.
    if (!out.isEmpty() && out.front().isDigit())
        out.prepend(u'F');
    // The limit is in UTF-8 bytes, not characters. Forty Arabic letters at two bytes each make 80
    // bytes and are cut to 31 letters, 62 bytes. No surrogate pair can be split, since the loop
    // above has already turned such halves into "_".
    while (out.toUtf8().size() > 63)
        out.chop(1);
    // Catches a name that was blank from the start and one that the identifier rule still refuses
    // after the repairs.
    if (out.isEmpty() || !sql::SqlDialect::IsValidIdentifier(out))
        return QStringLiteral("Field");
    return out;
}

// Writes one row per field in list order. loadedName is not part of the packet, so a rename cannot
// be seen from it.
QByteArray FieldListPacket(const QList<DesignField>& fields)
{
    dataset::ClientDataSet list;
    DefineFieldListRows(list);
    list.createDataSet();
    for (const DesignField& f : fields) {
        list.append();
        list.setValue(QStringLiteral("Field_id"), f.fieldId);
        // A row whose type was never chosen is sent as Text, so kNoType does not leave the
        // program.
        list.setValue(QStringLiteral("Data_type"), f.dataType == kNoType ? kText : f.dataType);
        list.setValue(QStringLiteral("Duplicate"), f.duplicate);
        list.setValue(QStringLiteral("Field_name"), f.name.trimmed());
        list.setValue(QStringLiteral("FSize"), f.size);
        list.setValue(QStringLiteral("ISIMAge"), f.isImage);
        list.setValue(QStringLiteral("Design_order"), f.designOrder);
        list.setValue(QStringLiteral("AllowNull"), f.allowNull);
        // The mark is derived from the type and not from isList, so the two cannot disagree in the
        // packet.
        list.setValue(QStringLiteral("ISList"), f.dataType == kList);
        list.setValue(QStringLiteral("List_ID"), f.listId);
        list.setValue(QStringLiteral("IsParentF"), f.isParent);
        list.setValue(QStringLiteral("ISColor"), f.isColor);
        list.post();
    }
    return dataset::saveDataPacketXml(list);
}

// Keeps the stored row order and does no sorting. A null value gets a default: type Text,
// duplicates and nulls allowed, other marks off and numbers 0.
QList<DesignField> FieldListFromStoredSchema(const QString& schemaFile)
{
    dataset::ClientDataSet rows;
    LoadFieldListRows(rows, QString(), schemaFile, 0);
    QList<DesignField> out;
    for (rows.first(); !rows.eof(); rows.next()) {
        // Rows stored by older versions may lack these marks.
        const auto intOr = [&](const char* column, int empty) {
            const QString name = QString::fromLatin1(column);
            return rows.isNull(name) ? empty : rows.value(name).toInt();
        };
        const auto flag = [&](const char* column, bool empty) {
            const QString name = QString::fromLatin1(column);
            return rows.isNull(name) ? empty : rows.value(name).toBool();
        };
        DesignField f;
        f.fieldId = intOr("Field_id", 0);
        f.name = f.loadedName = rows.value(QStringLiteral("Field_name")).toString();
        f.dataType = intOr("Data_type", kText);
        f.duplicate = intOr("Duplicate", 1);
        f.size = intOr("FSize", 0);
        f.isImage = flag("ISIMAge", false);
        f.designOrder = intOr("Design_order", 0);
        f.allowNull = flag("AllowNull", true);
        f.isList = flag("ISList", false);
        f.listId = intOr("List_ID", 0);
        f.isParent = flag("IsParentF", false);
        f.isColor = flag("ISColor", false);
        out.append(f);
    }
    return out;
}

// Reads the packet twice: first for the position of each column name, then through
// FieldListRowsFromSchema for types and marks. allowNull is not read here and keeps its default of
// true.
QList<DesignField> FieldListFromSchemaPacket(const QByteArray& schemaXml)
{
    // The schema lists the columns last first; its Field_id keeps the table's order.
    QHash<QString, int> order;
    {
        dataset::ClientDataSet schema;
        dataset::loadDataPacketXml(schema, schemaXml);
        for (schema.first(); !schema.eof(); schema.next())
            order.insert(schema.value(QStringLiteral("COLUMN_NAME")).toString(), schema.value(QStringLiteral("Field_id")).toInt());
    }
    dataset::ClientDataSet rows;
    FieldListRowsFromSchema(schemaXml, rows);

    QList<DesignField> out;
    int i = 0;
    for (rows.first(); !rows.eof(); rows.next(), ++i) {
        DesignField f;
        f.name = f.loadedName = rows.value(QStringLiteral("Field_name")).toString();
        f.dataType = rows.value(QStringLiteral("Data_type")).toInt();
        // A missing mark means duplicates are allowed, as in a new DesignField. Without the test,
        // null would convert to 0 and forbid them.
        f.duplicate = rows.isNull(QStringLiteral("Duplicate")) ? 1 : rows.value(QStringLiteral("Duplicate")).toInt();
        f.size = rows.value(QStringLiteral("FSize")).toInt();
        f.isImage = rows.value(QStringLiteral("ISIMAge")).toBool();
        f.isList = rows.value(QStringLiteral("ISList")).toBool();
        f.listId = rows.value(QStringLiteral("List_ID")).toInt();
        f.isParent = rows.value(QStringLiteral("IsParentF")).toBool();
        f.isColor = rows.value(QStringLiteral("ISColor")).toBool();
        // Names are matched exactly, including case. A name not found takes its place in the row
        // list instead, so the third row (i = 2) gets 3.
        f.fieldId = f.designOrder = order.value(f.name, i + 1);
        out.append(f);
    }
    // Undoes the reversed listing: columns arriving with orders 3, 2, 1 come out as 1, 2, 3. Rows
    // with equal orders may end up either way round, because std::sort is not stable.
    std::sort(out.begin(), out.end(), [](const DesignField& a, const DesignField& b) { return a.designOrder < b.designOrder; });
    return out;
}

} // namespace prismara
