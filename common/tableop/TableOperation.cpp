/*
 * Builds a table schema from a designed field list and provides the temp-file and upload helpers
 * around it. A field list arrives as a dataset or as an XML packet, which is loaded and ordered
 * before taking the same path; each of its rows becomes one row of the in-memory schema, with the
 * value-list columns also gathered into a text. Saving writes that schema under a fresh GUID-based
 * name. The upload copy is independent of the schema: it works in blocks and leaves no partial
 * file behind when it fails.
 */
#include "common/tableop/TableOperation.h"
#include "framework/core/AppPaths.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/sql/AdoTypes.h"
#include "platform/dataset/DataPacketXml.h"
#include "platform/dataset/DataSetError.h"

#include <QDir>
#include <QFile>
#include <QUuid>
#include <QtEndian>
#include <array>

namespace prismara {

using dataset::ClientDataSet;
using dataset::DataSetError;
using dataset::FieldDef;
using dataset::FieldType;

namespace {

QList<FieldDef> schemaFields()
{
    return {
        {QStringLiteral("Field_id"), FieldType::Int32},
        {QStringLiteral("DOMAIN_NAME"), FieldType::WideString, 60},
        {QStringLiteral("COLUMN_NAME"), FieldType::WideString, 30},
        {QStringLiteral("DATA_TYPE"), FieldType::WideString, 30},
        {QStringLiteral("CHARACTER_MAXIMUM_LENGTH"), FieldType::Int32},
        {QStringLiteral("NUMERIC_PRECISION"), FieldType::UInt16},
        {QStringLiteral("NUMERIC_SCALE"), FieldType::Int16},
        {QStringLiteral("IsImage"), FieldType::Boolean},
        {QStringLiteral("ISUnique"), FieldType::Boolean},
        {QStringLiteral("ISList"), FieldType::Boolean},
        {QStringLiteral("List_ID"), FieldType::Int16},
        {QStringLiteral("IsParentF"), FieldType::Boolean},
        {QStringLiteral("ISColor"), FieldType::Boolean},
    };
}

// Null counts as false, so an unset flag in the field list reads as off.
bool isTrue(const QVariant& v)
{
    return !v.isNull() && v.toBool();
}

} // namespace

TTable_Operation::TTable_Operation() : schema_(std::make_unique<ClientDataSet>())
{
    // SchemaSet is a plain alias of the object schema_ owns, so it must not be deleted or used
    // after this object is gone. The fields are defined first because createDataSet builds the
    // dataset from them.
    SchemaSet = schema_.get();
    SchemaSet->setFields(schemaFields());
    SchemaSet->createDataSet();
}

TTable_Operation::~TTable_Operation() = default;

// Only ListFieldsText and ParentFieldName are reset here. Rows already in SchemaSet stay, so a
// second call on the same object adds to them.
void TTable_Operation::LoadFieldList(ClientDataSet* fieldList)
{
    if (!fieldList)
        return;
    SchemaFileName = NewTempFileName(QStringLiteral(".Xml"), true);
    fieldList->first();
    ListFieldsText.clear();
    ParentFieldName.clear();
    ClientDataSet& s = *SchemaSet;
    while (!fieldList->eof()) {
        const QString name = fieldList->value(QStringLiteral("Field_name")).toString();
        const QVariant code = fieldList->value(QStringLiteral("Data_type"));
        s.insert();
        s.setValue(QStringLiteral("COLUMN_NAME"), name);
        s.setValue(QStringLiteral("ISList"), false);
        s.setValue(QStringLiteral("List_ID"), 0);
        // These off values also serve as the fallback when the optional flags cannot be read
        // further down.
        s.setValue(QStringLiteral("IsParentF"), false);
        s.setValue(QStringLiteral("ISColor"), false);

        // Null becomes -1, which matches no branch below, so the type columns of that row stay
        // unset. Codes without a branch, such as 9 and 10, end the same way.
        const int c = code.isNull() ? -1 : code.toInt();
        // Writes type, length and a zero scale together; the precision is left unset.
        const auto setType = [&s](const char* type, const QVariant& length) {
            s.setValue(QStringLiteral("DATA_TYPE"), QString::fromLatin1(type));
            s.setValue(QStringLiteral("CHARACTER_MAXIMUM_LENGTH"), length);
            s.setValue(QStringLiteral("NUMERIC_SCALE"), 0);
        };
        if (c == 0) {
            // A text column without a size gets length 400; a given size is taken as it is.
            const QVariant size = fieldList->value(QStringLiteral("FSize"));
            setType("200", size.isNull() ? QVariant(400) : size);
        }
        if (c == 1) setType("3", 0);
        if (c == 2) setType("7", 0);
        if (c == 3) setType("134", 0);
        if (c == 4) setType("11", 0);
        if (c == 5) setType("140", 0);
        if (c == 6) setType("128", 0);
        if (c == 7) setType("6", 15);
        if (c == 8) setType("200", 1024);
        // This type is described by its precision, so it bypasses setType and leaves length and
        // scale unset.
        if (c == 11) {
            s.setValue(QStringLiteral("DATA_TYPE"), QStringLiteral("131"));
            s.setValue(QStringLiteral("NUMERIC_PRECISION"), 15);
        }
        // Code 8 already received its type above; this adds the value-list part. A column City
        // with list 4 followed by Shop with list 7 gives "City;4|Shop;7".
        if (c == 8) {
            const QVariant listId = fieldList->value(QStringLiteral("List_ID"));
            if (!ListFieldsText.isEmpty())
                ListFieldsText += QLatin1Char('|');
            ListFieldsText += name + QLatin1Char(';') + listId.toString();
            s.setValue(QStringLiteral("ISList"), true);
            s.setValue(QStringLiteral("List_ID"), listId);
            // Older field lists lack these two flags; they then stay off.
            try {
                s.setValue(QStringLiteral("ISColor"), isTrue(fieldList->value(QStringLiteral("ISColor"))));
                s.setValue(QStringLiteral("IsParentF"), isTrue(fieldList->value(QStringLiteral("IsParentF"))));
            } catch (const DataSetError&) {
            }
            // The flag is read back from the schema row, so the default set earlier applies when
            // the source has none. With several flagged columns the last one walked gives the
            // name.
            if (isTrue(s.value(QStringLiteral("IsParentF"))))
                ParentFieldName = name;
        }
        s.setValue(QStringLiteral("Field_id"), fieldList->value(QStringLiteral("Field_id")));
        s.setValue(QStringLiteral("IsImage"), fieldList->value(QStringLiteral("ISIMAge")));
        // Unique means Duplicate is present and 0. A null Duplicate makes the column not unique.
        const QVariant dup = fieldList->value(QStringLiteral("Duplicate"));
        s.setValue(QStringLiteral("ISUnique"), !dup.isNull() && dup.toInt() == 0);
        s.post();
        fieldList->next();
    }
}

void TTable_Operation::LoadFieldListPacket(const QByteArray& xml)
{
    ClientDataSet list;
    dataset::loadDataPacketXml(list, xml);
    // The order must be set before LoadFieldList runs, because it walks the dataset in its current
    // order. The local list only has to live for that call.
    list.setIndexFieldNames(QStringLiteral("Design_order"));
    LoadFieldList(&list);
}

void TTable_Operation::SaveSchemaToFile()
{
    // Each save takes a new name, so an earlier file is not overwritten and SchemaFileName follows
    // the latest one.
    SchemaFileName = NewTempFileName(QStringLiteral(".Xml"), true);
    dataset::saveDataPacketXmlFile(*SchemaSet, SchemaFileName);
}

QString TTable_Operation::AdoTypeName(int adoType)
{
    return sql::AdoTypeName(adoType);
}

// Ignores case by comparing upper-case forms, unlike the index lookup, which compares column names
// exactly.
bool TTable_Operation::SameName(const QString& a, const QString& b)
{
    return a.toUpper() == b.toUpper();
}

QString TTable_Operation::NewTempFileName(const QString& extension, bool withPath)
{
    return NewTempFileNameIn(TempFolder(), extension, withPath);
}

QString TTable_Operation::NewTempFileNameIn(const QString& folder, const QString& extension, bool withPath)
{
    // The folder is created even when only the digits are asked for.
    QDir().mkpath(folder);
    // A GUID's bytes as they lie in memory: the first three groups little-endian.
    const QUuid id = QUuid::createUuid();
    // Fixing the byte order gives the same digits for a GUID on any host. A GUID starting
    // 12345678-9ABC-DEF0 yields 78563412BC9AF0DE, then its last eight bytes unchanged.
    std::array<uchar, 16> bytes{};
    qToLittleEndian(id.data1, bytes.data());
    qToLittleEndian(id.data2, bytes.data() + 4);
    qToLittleEndian(id.data3, bytes.data() + 6);
    std::copy(std::begin(id.data4), std::end(id.data4), bytes.begin() + 8);
    const QString digits =
        QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(bytes.data()), int(bytes.size())).toHex().toUpper());
    // Without a path the extension is ignored and the bare digits are returned.
    if (!withPath)
        return digits;
    return (folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/')) + digits + extension;
}

void TTable_Operation::CopyStreamToFile(QIODevice* stream, const QString& fileName, const ProgressCallback& callback,
                                        qint64 maxBytes)
{
    constexpr qint64 kBlock = 16384;
    // Checked before the file is opened, so a null stream leaves an existing file of that name
    // untouched.
    if (!stream)
        throw DataSetError(QStringLiteral("No stream to copy to '%1'").arg(fileName));
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw DataSetError(QStringLiteral("Cannot create '%1': %2").arg(fileName, file.errorString()));
    // The buffer can stay uninitialized because only the bytes just read are ever written from it.
    QByteArray buffer(kBlock, Qt::Uninitialized);
    qint64 total = 0;
    const auto copyBlock = [&]() -> qint64 {
        const qint64 got = stream->read(buffer.data(), kBlock);
        if (got < 0)
            throw DataSetError(QStringLiteral("Reading the upload for '%1' failed: %2").arg(fileName, stream->errorString()));
        // The limit is tested before the write, so the file never grows past maxBytes. A stream of
        // exactly maxBytes passes.
        total += got;
        if (total > maxBytes)
            throw DataSetError(QStringLiteral("The upload for '%1' is larger than %2 bytes").arg(fileName).arg(maxBytes));
        if (got > 0 && file.write(buffer.constData(), got) != got)
            throw DataSetError(QStringLiteral("Cannot write '%1': %2").arg(fileName, file.errorString()));
        return got;
    };
    try {
        // The first block goes unreported. With full reads, 40000 bytes arrive as 16384, 16384,
        // 7232 and 0, and the callback sees 16384, 7232 and 0. An empty stream leaves an empty
        // file and makes no report.
        if (copyBlock() > 0) {
            for (;;) {
                const qint64 written = copyBlock();
                if (callback)
                    callback(QJsonValue(double(written)));
                if (written < 1)
                    break;
            }
        }
        // Buffered data may still fail to reach the disk, so the flush is checked inside the try
        // and a failure removes the file too.
        if (!file.flush())
            throw DataSetError(QStringLiteral("Cannot write '%1': %2").arg(fileName, file.errorString()));
    } catch (...) {
        // Runs for an exception thrown by the callback as well. The file is closed before it is
        // removed, and the original exception goes on to the caller.
        file.close();
        file.remove();
        throw;
    }
}

} // namespace prismara
