/*
 * Converts the contents of a ClientDataSet, and the Delta of its changes, to and from DATAPACKET
 * XML. Saving picks an attribute name for each field, writes the field list as METADATA, then
 * writes each row as a ROW element whose attributes hold the values. Loading streams the XML
 * through readPacket, which hands the metadata and then one row at a time to callbacks that fill
 * either a dataset or a Delta. The field list, the attribute names and the values of a row run in
 * parallel, so one index serves all three. METADATA has to come before ROWDATA, because rows can't
 * be decoded without the field types.
 */
#include "platform/dataset/DataPacketXml.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSetError.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QSaveFile>
#include <QSet>
#include <QTime>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace prismara::dataset {

namespace {

// These two attributes share the ROW element with the field values, so attributeNames reserves
// both names and no field can be saved under them.
const QString kRowState = QStringLiteral("RowState");
const QString kNullFields = QStringLiteral("NullFields");

// The values are distinct bits, but loadDeltaXml compares them whole: a combination such as 9 is
// rejected, and so is 0, which is what a row without the attribute gives.
enum RowState { StateOriginal = 1, StateDeleted = 2, StateInserted = 4, StateModified = 8 };

// Stricter than XML itself: a colon is refused, and so is a name starting with "xml" in any case,
// since XML reserves that prefix.
bool isXmlName(const QString& name)
{
    if (name.isEmpty())
        return false;
    const QChar c0 = name[0];
    if (!(c0.isLetter() || c0 == QLatin1Char('_')))
        return false;
    for (QChar c : name)
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-') || c == QLatin1Char('.')))
            return false;
    return !name.startsWith(QLatin1String("xml"), Qt::CaseInsensitive);
}

// Attribute names for the fields: the field name itself when it is a valid XML
// name, otherwise a cleaned, unique stand-in (the FIELD keeps the real name).
QStringList attributeNames(const QList<FieldDef>& fields)
{
    // Holds lower-case names, so two attributes of one packet can't differ by case alone.
    QSet<QString> used{kRowState.toLower(), kNullFields.toLower()};
    QStringList out;
    for (const FieldDef& f : fields) {
        QString name = f.name;
        // A valid name can still be taken: if "Unit Price" comes first it becomes "Unit_Price",
        // and a later field really named "Unit_Price" ends up as "Unit_Price_2".
        if (!isXmlName(name) || used.contains(name.toLower())) {
            QString clean;
            for (QChar c : f.name)
                clean += (c.isLetterOrNumber() || c == QLatin1Char('_')) ? c : QLatin1Char('_');
            // Replacing characters doesn't cure a bad start, so "2nd" becomes "F_2nd" and
            // "xmlData" becomes "F_xmlData".
            if (clean.isEmpty() || !(clean[0].isLetter() || clean[0] == QLatin1Char('_')) ||
                clean.startsWith(QLatin1String("xml"), Qt::CaseInsensitive))
                clean.prepend(QLatin1String("F_"));
            name = clean;
            // The suffix is put on the cleaned name afresh each round, giving A_2, A_3 and so on
            // rather than A_2_3.
            for (int n = 2; used.contains(name.toLower()); ++n)
                name = clean + QLatin1Char('_') + QString::number(n);
        }
        used.insert(name.toLower());
        out << name;
    }
    return out;
}

struct XmlType {
    QString fieldType;
    QString subType;
    // Zero means that no WIDTH attribute is written; intAttr turns the missing attribute back into
    // 0.
    int width = 0;
    int decimals = 0;
};

// Counterpart of fieldTypeOf: a type added here needs a matching branch there, or saved packets
// can't be loaded again. Types that share a fieldtype, such as Int32 and AutoInc, are told apart
// by the subtype alone.
XmlType xmlTypeOf(const FieldDef& f)
{
    switch (f.type) {
    case FieldType::String: return {QStringLiteral("string"), {}, f.size, 0};
    // WIDTH counts two bytes per character here, so size 20 is written as 40 and readField halves
    // it again.
    case FieldType::WideString: return {QStringLiteral("string.uni"), {}, f.size * 2, 0};
    case FieldType::Int16: return {QStringLiteral("i2"), {}, 0, 0};
    case FieldType::UInt16: return {QStringLiteral("ui2"), {}, 0, 0};
    case FieldType::Int32: return {QStringLiteral("i4"), {}, 0, 0};
    case FieldType::AutoInc: return {QStringLiteral("i4"), QStringLiteral("Autoinc"), 0, 0};
    case FieldType::Int64: return {QStringLiteral("i8"), {}, 0, 0};
    case FieldType::Double: return {QStringLiteral("r8"), {}, 0, 0};
    case FieldType::Money: return {QStringLiteral("r8"), QStringLiteral("Money"), 0, 0};
    case FieldType::Bcd: return {QStringLiteral("fixed"), {}, f.size, f.decimals};
    case FieldType::Boolean: return {QStringLiteral("boolean"), {}, 0, 0};
    case FieldType::Date: return {QStringLiteral("date"), {}, 0, 0};
    case FieldType::Time: return {QStringLiteral("time"), {}, 0, 0};
    case FieldType::DateTime: return {QStringLiteral("dateTime"), {}, 0, 0};
    case FieldType::Blob: return {QStringLiteral("bin.hex"), QStringLiteral("Binary"), 0, 0};
    case FieldType::Memo: return {QStringLiteral("bin.hex"), QStringLiteral("Text"), 0, 0};
    case FieldType::Graphic: return {QStringLiteral("bin.hex"), QStringLiteral("Graphics"), 0, 0};
    }
    return {};
}

// Accepts more names than xmlTypeOf writes, in any letter case, and maps the extra ones to a type
// that can hold their range. The result is therefore not a strict inverse: an "i1" field is saved
// again as "i2".
FieldType fieldTypeOf(const QString& fieldType, const QString& subType, const QString& fieldName)
{
    const QString t = fieldType.toLower();
    const QString sub = subType.toLower();
    if (t == QLatin1String("string")) return FieldType::String;
    if (t == QLatin1String("string.uni")) return FieldType::WideString;
    if (t == QLatin1String("i1") || t == QLatin1String("i2")) return FieldType::Int16;
    if (t == QLatin1String("ui1") || t == QLatin1String("ui2")) return FieldType::UInt16;
    if (t == QLatin1String("i4")) return sub == QLatin1String("autoinc") ? FieldType::AutoInc : FieldType::Int32;
    // An unsigned 32-bit value can reach 4294967295, which doesn't fit a signed Int32, so it is
    // widened to 64 bits.
    if (t == QLatin1String("ui4") || t == QLatin1String("i8")) return FieldType::Int64;
    if (t == QLatin1String("r8") || t == QLatin1String("r4")) return sub == QLatin1String("money") ? FieldType::Money : FieldType::Double;
    if (t == QLatin1String("fixed") || t == QLatin1String("fixedfmt")) return FieldType::Bcd;
    if (t == QLatin1String("boolean")) return FieldType::Boolean;
    if (t == QLatin1String("date")) return FieldType::Date;
    if (t == QLatin1String("time")) return FieldType::Time;
    if (t == QLatin1String("datetime") || t == QLatin1String("sqldatetime")) return FieldType::DateTime;
    if (t == QLatin1String("bin.hex")) {
        if (sub == QLatin1String("text") || sub == QLatin1String("widetext")) return FieldType::Memo;
        if (sub == QLatin1String("graphics")) return FieldType::Graphic;
        // A missing or unknown subtype falls back to plain binary instead of failing.
        return FieldType::Blob;
    }
    throw DataSetError(QStringLiteral("Field '%1' has an unsupported type '%2'").arg(fieldName, fieldType));
}

// Expects a value that is not null, since writeRow filters nulls out first. The formats must stay
// in step with valueFromText, which parses them back.
QString valueText(const FieldDef& f, const QVariant& v)
{
    switch (f.type) {
    case FieldType::Double:
    case FieldType::Money:
        // Writes the fewest digits that still read back as the same double, so 0.1 stays "0.1" and
        // no precision is lost on a round trip.
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    case FieldType::Boolean:
        return v.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case FieldType::Date:
        return v.toDate().toString(QStringLiteral("yyyyMMdd"));
    case FieldType::Time:
        // The milliseconds follow the seconds without a separator: 14:05:09.250 becomes
        // "14:05:09250".
        return v.toTime().toString(QStringLiteral("hh:mm:sszzz"));
    case FieldType::DateTime:
        return v.toDateTime().toString(QStringLiteral("yyyyMMddThh:mm:sszzz"));
    case FieldType::Blob:
    // Blob and Graphic bytes are carried as base64, while Memo, though also declared as bin.hex,
    // takes the default branch and is written as plain text. The reader makes the same split.
    case FieldType::Graphic:
        return QString::fromLatin1(v.toByteArray().toBase64());
    default:
        return v.toString();
    }
}

// Tries the exact format that valueText writes, and leaves text in other forms to coerceValue.
QVariant valueFromText(const FieldDef& f, const QString& text)
{
    switch (f.type) {
    case FieldType::Date: {
        QDate d = QDate::fromString(text, QStringLiteral("yyyyMMdd"));
        return d.isValid() ? QVariant(d) : coerceValue(f, text);
    }
    case FieldType::Time: {
        QTime t = QTime::fromString(text, QStringLiteral("hh:mm:sszzz"));
        return t.isValid() ? QVariant(t) : coerceValue(f, text);
    }
    case FieldType::DateTime: {
        QDateTime dt = QDateTime::fromString(text, QStringLiteral("yyyyMMddThh:mm:sszzz"));
        // Second attempt for a timestamp that carries no milliseconds.
        if (!dt.isValid())
            dt = QDateTime::fromString(text, QStringLiteral("yyyyMMddThh:mm:ss"));
        return dt.isValid() ? QVariant(dt) : coerceValue(f, text);
    }
    case FieldType::Blob:
    case FieldType::Graphic: {
        // Without the abort option Qt skips characters that aren't base64 and returns whatever is
        // left, so damaged data would load as different bytes instead of raising an error.
        const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            throw DataSetError(QStringLiteral("Field '%1' holds invalid base64 data").arg(f.name));
        return QVariant(*decoded);
    }
    default:
        return coerceValue(f, text);
    }
}

// Leaves DATAPACKET and ROWDATA open so that the caller can write its rows straight away; finish
// must be called afterwards to close both.
void writeHeader(QXmlStreamWriter& w, const QList<FieldDef>& fields, const QStringList& attrs,
                 const QVariantMap& params)
{
    w.setAutoFormatting(true);
    w.writeStartDocument(QStringLiteral("1.0"), true);
    w.writeStartElement(QStringLiteral("DATAPACKET"));
    w.writeAttribute(QStringLiteral("Version"), QStringLiteral("2.0"));
    w.writeStartElement(QStringLiteral("METADATA"));
    w.writeStartElement(QStringLiteral("FIELDS"));
    for (int i = 0; i < fields.size(); ++i) {
        const FieldDef& f = fields[i];
        const XmlType t = xmlTypeOf(f);
        w.writeStartElement(QStringLiteral("FIELD"));
        // The real name is written only when the attribute name differs from it; readField falls
        // back to attrname when fieldname is missing.
        if (attrs[i] != f.name)
            w.writeAttribute(QStringLiteral("fieldname"), f.name);
        w.writeAttribute(QStringLiteral("attrname"), attrs[i]);
        w.writeAttribute(QStringLiteral("fieldtype"), t.fieldType);
        if (t.width > 0)
            w.writeAttribute(QStringLiteral("WIDTH"), QString::number(t.width));
        // Tests the type rather than the number, so a Bcd field with no decimals still gets
        // DECIMALS="0".
        if (f.type == FieldType::Bcd)
            w.writeAttribute(QStringLiteral("DECIMALS"), QString::number(t.decimals));
        if (!t.subType.isEmpty())
            w.writeAttribute(QStringLiteral("SUBTYPE"), t.subType);
        if (f.required)
            w.writeAttribute(QStringLiteral("required"), QStringLiteral("true"));
        if (f.readOnly)
            w.writeAttribute(QStringLiteral("readonly"), QStringLiteral("true"));
        if (!f.updatable)
            w.writeAttribute(QStringLiteral("noupdate"), QStringLiteral("true"));
        w.writeEndElement();
    }
    w.writeEndElement(); // FIELDS
    w.writeStartElement(QStringLiteral("PARAMS"));
    for (auto it = params.begin(); it != params.end(); ++it)
        if (isXmlName(it.key()))
            w.writeAttribute(it.key(), it.value().toString());
    w.writeEndElement(); // PARAMS
    w.writeEndElement(); // METADATA
    w.writeStartElement(QStringLiteral("ROWDATA"));
}

// Has two modes. Without only, the non-null values are written and a missing attribute means null.
// With only, a missing attribute means unchanged, so a field that changed to null has to be named
// in NullFields instead.
void writeRow(QXmlStreamWriter& w, const QList<FieldDef>& fields, const QStringList& attrs,
              const QVector<QVariant>& values, int rowState = 0, const QVector<bool>* only = nullptr)
{
    w.writeStartElement(QStringLiteral("ROW"));
    if (rowState)
        w.writeAttribute(kRowState, QString::number(rowState));
    QStringList nulls;
    for (int i = 0; i < fields.size(); ++i) {
        if (only && !(*only)[i])
            continue;
        // A row shorter than the field list is allowed: value() returns an invalid QVariant past
        // the end, which is treated as null.
        const QVariant& v = values.value(i);
        if (v.isNull() || !v.isValid()) {
            if (only)
                nulls << attrs[i];
            continue;
        }
        w.writeAttribute(attrs[i], valueText(fields[i], v));
    }
    // A space works as separator because attributeNames lets no name contain one.
    if (!nulls.isEmpty())
        w.writeAttribute(kNullFields, nulls.join(QLatin1Char(' ')));
    w.writeEndElement();
}

// Expects the writer exactly as writeHeader left it, with all ROW elements closed, and out must be
// the array that the writer was built on.
QByteArray finish(QXmlStreamWriter& w, QByteArray& out)
{
    w.writeEndElement(); // ROWDATA
    w.writeEndElement(); // DATAPACKET
    w.writeEndDocument();
    return out;
}

// --- reading -----------------------------------------------------------------

struct Packet {
    QList<FieldDef> fields;
    // attrs[i] is the ROW attribute that carries fields[i].
    QStringList attrs;
    QVariantMap params;
};

// Adds the reader's current position, so call it before the reader moves past the faulty element.
// The message goes in by the last arg call, which keeps a "%1" inside it from being taken for a
// placeholder.
[[noreturn]] void fail(const QXmlStreamReader& r, const QString& what)
{
    throw DataSetError(QStringLiteral("Invalid datapacket (line %1, column %2): %3")
                           .arg(r.lineNumber()).arg(r.columnNumber()).arg(what));
}

// A missing or empty attribute counts as 0; text that isn't a number, or a negative number, ends
// the load.
int intAttr(const QXmlStreamAttributes& a, const QString& name, const QXmlStreamReader& r)
{
    const QString t = a.value(name).toString();
    if (t.isEmpty())
        return 0;
    bool ok = false;
    const int n = t.toInt(&ok);
    if (!ok || n < 0)
        fail(r, QStringLiteral("%1 '%2' is not a number").arg(name, t));
    return n;
}

// Anything other than "true" or "1", including a missing attribute, reads as false.
bool flagAttr(const QXmlStreamAttributes& a, const QString& name)
{
    const QString t = a.value(name).toString().toLower();
    return t == QLatin1String("true") || t == QLatin1String("1");
}

void readField(QXmlStreamReader& r, Packet& p)
{
    const QXmlStreamAttributes a = r.attributes();
    FieldDef f;
    const QString attr = a.value(QStringLiteral("attrname")).toString();
    f.name = a.hasAttribute(QStringLiteral("fieldname")) ? a.value(QStringLiteral("fieldname")).toString() : attr;
    if (attr.isEmpty() || f.name.isEmpty())
        fail(r, QStringLiteral("a FIELD has no attrname"));
    // fieldTypeOf doesn't know the position in the XML, so its error is raised again through fail
    // to add line and column.
    try {
        f.type = fieldTypeOf(a.value(QStringLiteral("fieldtype")).toString(), a.value(QStringLiteral("SUBTYPE")).toString(), f.name);
    } catch (const DataSetError& e) {
        fail(r, e.message());
    }
    const int width = intAttr(a, QStringLiteral("WIDTH"), r);
    // Only these three types keep a size; a WIDTH on another type must still be a valid number but
    // is then dropped.
    f.size = f.type == FieldType::WideString ? width / 2 : (f.type == FieldType::String || f.type == FieldType::Bcd ? width : 0);
    f.decimals = intAttr(a, QStringLiteral("DECIMALS"), r);
    f.required = flagAttr(a, QStringLiteral("required"));
    f.readOnly = flagAttr(a, QStringLiteral("readonly"));
    f.updatable = !flagAttr(a, QStringLiteral("noupdate"));
    // Field names are compared without case, as dataset lookups ignore it, while attribute names
    // are compared exactly, as XML does.
    for (const FieldDef& g : p.fields)
        if (g.name.compare(f.name, Qt::CaseInsensitive) == 0)
            fail(r, QStringLiteral("field '%1' appears twice").arg(f.name));
    if (p.attrs.contains(attr))
        fail(r, QStringLiteral("attribute name '%1' appears twice").arg(attr));
    p.fields.append(f);
    p.attrs.append(attr);
    // Moves to the end tag of FIELD, so that the loop in readMetadata finds the next one; child
    // elements are ignored.
    r.skipCurrentElement();
}

void readMetadata(QXmlStreamReader& r, Packet& p)
{
    bool sawFields = false;
    while (r.readNextStartElement()) {
        if (r.name() == QLatin1String("FIELDS")) {
            sawFields = true;
            while (r.readNextStartElement()) {
                if (r.name() != QLatin1String("FIELD"))
                    fail(r, QStringLiteral("unexpected element '%1' in FIELDS").arg(r.name()));
                readField(r, p);
            }
        } else if (r.name() == QLatin1String("PARAMS")) {
            for (const QXmlStreamAttribute& a : r.attributes())
                p.params.insert(a.name().toString(), a.value().toString());
            r.skipCurrentElement();
        } else {
            r.skipCurrentElement();
        }
    }
    // An empty FIELDS element is refused just like a missing one.
    if (!sawFields || p.fields.isEmpty())
        fail(r, QStringLiteral("the packet defines no fields"));
}

// Reads one ROW: the values of every field (null when absent), its RowState
// and the fields listed as changed to null.
struct RowRead {
    QVector<QVariant> values;
    // True when the row gives the field, either as an attribute or through NullFields.
    // loadDeltaXml uses it to tell a change to null from no change.
    QVector<bool> present;
    int rowState = 0;
};

RowRead readRow(QXmlStreamReader& r, const Packet& p, int rowNumber)
{
    RowRead row;
    row.values.resize(p.fields.size());
    row.present.resize(p.fields.size());
    const QXmlStreamAttributes a = r.attributes();
    for (int i = 0; i < p.fields.size(); ++i) {
        if (!a.hasAttribute(p.attrs[i]))
            continue;
        row.present[i] = true;
        try {
            row.values[i] = valueFromText(p.fields[i], a.value(p.attrs[i]).toString());
        } catch (const DataSetError& e) {
            fail(r, QStringLiteral("row %1: %2").arg(rowNumber).arg(e.message()));
        }
    }
    // Text that isn't a number gives 0, the same as a missing attribute.
    if (a.hasAttribute(kRowState))
        row.rowState = a.value(kRowState).toInt();
    for (const QString& n : a.value(kNullFields).toString().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const int i = int(p.attrs.indexOf(n));
        // Only the flag is set: the value stays the null it was created with. Names that match no
        // field are ignored.
        if (i >= 0)
            row.present[i] = true;
    }
    // Needed even for a ROW without children: otherwise the next readNextStartElement would meet
    // this row's end tag, return false and stop the row loop after one row.
    r.skipCurrentElement();
    return row;
}

// Calls onMetadata before the first onRow, then onRow in document order. Rows are passed on before
// the rest of the XML has been checked, so a caller must be ready to discard them when this
// throws. Exceptions from the callbacks pass through unchanged.
template <typename RowHandler>
Packet readPacket(const QByteArray& xml, RowHandler onRow, const std::function<void(const Packet&)>& onMetadata)
{
    QXmlStreamReader r(xml);
    Packet p;
    if (!r.readNextStartElement() || r.name() != QLatin1String("DATAPACKET"))
        fail(r, r.hasError() ? r.errorString() : QStringLiteral("the root element is not DATAPACKET"));
    bool sawMetadata = false;
    bool sawRows = false;
    while (r.readNextStartElement()) {
        if (r.name() == QLatin1String("METADATA")) {
            readMetadata(r, p);
            sawMetadata = true;
            onMetadata(p);
        } else if (r.name() == QLatin1String("ROWDATA")) {
            if (!sawMetadata)
                fail(r, QStringLiteral("ROWDATA comes before METADATA"));
            sawRows = true;
            int n = 0;
            while (r.readNextStartElement()) {
                if (r.name() != QLatin1String("ROW"))
                    fail(r, QStringLiteral("unexpected element '%1' in ROWDATA").arg(r.name()));
                onRow(readRow(r, p, ++n));
            }
        } else {
            r.skipCurrentElement();
        }
    }
    // The loop ends in the same way at the closing tag and at a syntax error; this tells them
    // apart, and reports broken XML before the checks for missing parts.
    if (r.hasError())
        fail(r, r.errorString());
    // Reads on past the root element, so that stray content after it fails the load too.
    while (!r.atEnd()) {
        r.readNext();
        if (r.hasError())
            fail(r, r.errorString());
    }
    if (!sawMetadata)
        fail(r, QStringLiteral("the packet has no METADATA"));
    if (!sawRows)
        fail(r, QStringLiteral("the packet has no ROWDATA"));
    return p;
}

} // namespace

QByteArray saveDataPacketXml(const ClientDataSet& dataSet)
{
    const QList<FieldDef> fields = dataSet.storedFields();
    const QStringList attrs = attributeNames(fields);
    QByteArray out;
    QXmlStreamWriter w(&out);
    writeHeader(w, fields, attrs, dataSet.params());
    // Both this visit and storedFields cover the stored fields in order, so calculated fields are
    // not saved and the indexes line up.
    dataSet.forEachNaturalRow([&](const QVector<QVariant>& values) { writeRow(w, fields, attrs, values); });
    return finish(w, out);
}

// Replaces what the dataset held. RowState and NullFields are ignored, as only the values of a row
// are passed on.
void loadDataPacketXml(ClientDataSet& dataSet, const QByteArray& xml)
{
    try {
        readPacket(
            xml,
            [&](const RowRead& row) { dataSet.loadRow(row.values); },
            [&](const Packet& p) {
                // The order matters: the fields must be in place and the dataset open before
                // loading begins, and loadRow expects its values in this field order.
                dataSet.openWithFields(p.fields);
                dataSet.params() = p.params;
                dataSet.beginLoad();
            });
        // Stays inside the try so that a failure while finishing the load also closes the dataset.
        dataSet.endLoad();
    } catch (...) {
        // Rows may already have been added when the error came, so the dataset is closed rather
        // than left half loaded, and the caller still gets the original exception.
        dataSet.close();
        throw;
    }
}

void saveDataPacketXmlFile(const ClientDataSet& dataSet, const QString& fileName)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so an error or
    // exception before that leaves an existing file as it was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw DataSetError(QStringLiteral("Cannot write '%1': %2").arg(fileName, file.errorString()));
    file.write(saveDataPacketXml(dataSet));
    // Also reports a failed write, which is why the result of write isn't tested.
    if (!file.commit())
        throw DataSetError(QStringLiteral("Cannot write '%1': %2").arg(fileName, file.errorString()));
}

void loadDataPacketXmlFile(ClientDataSet& dataSet, const QString& fileName)
{
    QFile file(fileName);
    // Failing here leaves the dataset untouched, unlike a failure while parsing, which closes it.
    if (!file.open(QIODevice::ReadOnly))
        throw DataSetError(QStringLiteral("Cannot read '%1': %2").arg(fileName, file.errorString()));
    loadDataPacketXml(dataSet, file.readAll());
}

// An insert or a delete takes one ROW, a modification two adjacent ones. Changing Qty from 3 to 5
// and clearing Note on ID 7 gives the full old row with RowState 1, then a row with RowState 8,
// Qty="5" and NullFields="Note".
QByteArray saveDeltaXml(const Delta& delta)
{
    const QStringList attrs = attributeNames(delta.fields);
    QByteArray out;
    QXmlStreamWriter w(&out);
    writeHeader(w, delta.fields, attrs, {});
    for (const DeltaRow& row : delta.rows) {
        switch (row.kind) {
        case ChangeKind::Inserted:
            writeRow(w, delta.fields, attrs, row.current, StateInserted);
            break;
        case ChangeKind::Deleted:
            writeRow(w, delta.fields, attrs, row.original, StateDeleted);
            break;
        case ChangeKind::Modified: {
            QVector<bool> changed(delta.fields.size());
            for (int i = 0; i < delta.fields.size(); ++i)
                changed[i] = row.changed(i);
            writeRow(w, delta.fields, attrs, row.original, StateOriginal);
            writeRow(w, delta.fields, attrs, row.current, StateModified, &changed);
            break;
        }
        }
    }
    return finish(w, out);
}

Delta loadDeltaXml(const QByteArray& xml)
{
    Delta d;
    // True between an original row and the row with its changes, which must follow directly.
    bool awaitingChange = false;
    const Packet p = readPacket(
        xml,
        [&](const RowRead& row) {
            if (awaitingChange && row.rowState != StateModified)
                throw DataSetError(QStringLiteral("Invalid delta: an original row is not followed by its changes"));
            switch (row.rowState) {
            case StateInserted:
                // An inserted row has no original values and a deleted one no current values; that
                // side stays an empty vector.
                d.rows.append({ChangeKind::Inserted, {}, row.values});
                break;
            case StateDeleted:
                d.rows.append({ChangeKind::Deleted, row.values, {}});
                break;
            case StateOriginal:
                // The current values start as a copy of the original ones, so fields that the
                // change row doesn't mention keep their old value.
                d.rows.append({ChangeKind::Modified, row.values, row.values});
                awaitingChange = true;
                break;
            case StateModified: {
                if (!awaitingChange)
                    throw DataSetError(QStringLiteral("Invalid delta: changes without an original row"));
                // The last row is the matching original, because awaitingChange is set only when
                // one has just been appended.
                DeltaRow& m = d.rows.last();
                for (int i = 0; i < row.values.size(); ++i)
                    if (row.present[i])
                        m.current[i] = row.values[i];
                awaitingChange = false;
                break;
            }
            default:
                throw DataSetError(QStringLiteral("Invalid delta: unknown RowState %1").arg(row.rowState));
            }
        },
        [](const Packet&) {});
    // Catches a packet that ends right after an original row, which the check at the start of the
    // next row can't see.
    if (awaitingChange)
        throw DataSetError(QStringLiteral("Invalid delta: an original row is not followed by its changes"));
    d.fields = p.fields;
    return d;
}

} // namespace prismara::dataset
