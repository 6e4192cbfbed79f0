/*
 * Turns a migration plan, one source table with its ticked columns and their new names, into a
 * request that makes and fills a table on the server. The plan is checked first; then the field
 * list and the rows are both made from the same column list. RunMigration reads the rows of an
 * SQLite file while the upload runs, and builds those of other sources into a whole packet
 * beforehand. Packet fields, values read and record slots are matched by position, so the column
 * order must stay the same throughout. Refusals come back as text, and an empty string means
 * success.
 */
#include "client/records/migration/DataMigration.h"
#include "client/records/migration/SqliteRowsPacket.h"
#include "client/records/migration/SqliteRowsStream.h"
#include "client/session/ServerProxies.h"
#include "framework/core/Language.h"
#include "platform/dataset/WirePacket.h"

#include <QBuffer>
#include <QDate>
#include <QDateTime>
#include <QSet>
#include <QTime>
#include <cmath>
#include <stdexcept>

namespace prismara {

using dataset::FieldDef;
using dataset::FieldType;

QString MigrationText(int number)
{
    switch (number) {
    case 1: return LangText(QStringLiteral("الرجاء اختيار حقول الجدول"), QStringLiteral("Please select table Fields"));
    case 9: return LangText(QStringLiteral("الرجاء إدخال اسم الجدول."), QStringLiteral("Please Enter table Name."));
    case 11: return LangText(QStringLiteral("تمت العملية بنجاح"), QStringLiteral("Operation Completed Successfully"));
    case 13: return LangText(QStringLiteral("تم اختيار حقل بنفس الاسم :"), QStringLiteral("Field with the same name already selected :"));
    case 20: return LangText(QStringLiteral("يمكن نقل حقول جدول واحد فقط في كل مرة؛ جمع عدة جداول يعطي كل تركيبة من صفوفها."),
                             QStringLiteral("Fields of one table only can be migrated at a time; several tables would give "
                                            "every combination of their rows."));
    default: return {};
    }
}

// Names are compared in upper case, and the system fields' names count as taken from the start. Of
// two clashing columns the earlier one keeps the name.
void ConformColumnNames(QList<SourceColumn>& columns)
{
    QSet<QString> taken;
    for (const DesignField& s : SystemFieldRows())
        taken.insert(s.name.toUpper());
    for (SourceColumn& c : columns) {
        QString base = FieldNameRefusal(c.convertedName).isEmpty() ? c.convertedName.trimmed() : ConformFieldName(c.convertedName);
        QString name = base;
        for (int n = 1; taken.contains(name.toUpper()); ++n) {
            // A repeated ordinary name starts at 2, its first holder counting as one: Phone,
            // Phone_2, Phone_3. A system field's name starts at _1, because no column of the plan
            // holds the bare name.
            const QString suffix = QStringLiteral("_%1").arg(n + (IsSystemFieldName(base) ? 0 : 1));
            QString head = base;
            // The length is counted in UTF-8 bytes, where an Arabic letter takes two, and the head
            // gives way, not the suffix: a 63-letter Latin name met twice becomes its first 61
            // letters plus _2.
            while ((head + suffix).toUtf8().size() > 63)
                head.chop(1);
            name = head + suffix;
        }
        taken.insert(name.toUpper());
        c.convertedName = name;
    }
}

// Judges the names as the operator left them, since a renamed column can clash again after
// ConformColumnNames. The first refusal found is returned.
QString CheckMigrationPlan(const MigrationPlan& plan)
{
    if (plan.tableName.trimmed().isEmpty())
        return MigrationText(9);
    if (plan.columns.isEmpty())
        return MigrationText(1);
    if (const QString refusal = FieldNameRefusal(plan.tableName); !refusal.isEmpty())
        return refusal;
    QSet<QString> seen;
    for (const DesignField& s : SystemFieldRows())
        seen.insert(s.name.toUpper());
    for (const SourceColumn& c : plan.columns) {
        if (const QString refusal = FieldNameRefusal(c.convertedName); !refusal.isEmpty())
            return refusal;
        const QString key = c.convertedName.trimmed().toUpper();
        // A column named like a system field gets the same refusal as a duplicate. The text gives
        // the source column, so the operator can find the row to rename.
        if (seen.contains(key))
            return MigrationText(13) + QStringLiteral(":") + plan.sourceTable + u'.' + c.name;
        seen.insert(key);
    }
    return {};
}

QList<DesignField> BuildMigrationFieldList(const MigrationPlan& plan)
{
    QList<DesignField> fields = SystemFieldRows();
    // Ids go on from the number of system rows: after eight of them the first column would get 9
    // as both fieldId and designOrder.
    int id = int(fields.size());
    for (const SourceColumn& c : plan.columns) {
        DesignField f;
        f.fieldId = f.designOrder = ++id;
        f.name = c.convertedName.trimmed();
        f.dataType = c.typeCode;
        f.size = c.typeCode == kText ? c.size : 0;
        f.isImage = c.typeCode == kImage;
        fields.append(f);
    }
    return fields;
}

namespace {

// How a value travels: numbers as text so the server judges them against
// the column (text in a numeric column fails the load), the other kinds typed.
FieldDef PacketField(const SourceColumn& c)
{
    FieldDef f;
    f.name = c.convertedName.trimmed();
    switch (c.typeCode) {
    case kDate: f.type = FieldType::DateTime; break;
    case kTime: f.type = FieldType::Time; break;
    case kLogical: f.type = FieldType::Boolean; break;
    case kImage: f.type = FieldType::Blob; break;
    // A number column has size 0 and so travels in a 40-character field; text of size 10 also gets
    // 40, text of size 250 keeps 250.
    default: f.type = FieldType::WideString; f.size = std::max(c.size, 40); break;
    }
    return f;
}

QString AsText(const QVariant& v)
{
    // A date-time or time among texts reads as people write them.
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    if (v.typeId() == QMetaType::QTime)
        return v.toTime().toString(QStringLiteral("hh:mm:ss"));
    if (v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
        // Whole doubles are written without an exponent, 12345678.0 as 12345678. The bound stays
        // under 2^53, about 9.007e15, up to which a double holds whole numbers exactly. Others get
        // 15 significant digits, so 0.1 reads 0.1.
        if (std::floor(d) == d && std::fabs(d) < 9.0e15)
            return QString::number(qlonglong(d));
        return QString::number(d, 'g', 15);
    }
    return v.toString();
}

// Zero and false are values, not blanks: a row holding only a 0 is still migrated.
bool IsBlank(const QVariant& v)
{
    return v.isNull() || (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty())
        || (v.typeId() == QMetaType::QByteArray && v.toByteArray().isEmpty());
}

// The plan's columns as the source's catalogue has them; throws when one is
// gone (or the table is).
void CheckColumnsExist(MigrationSource& source, const MigrationPlan& plan)
{
    QSet<QString> present;
    for (const SourceColumn& c : source.columns(plan.sourceTable))
        present.insert(c.name);
    for (const SourceColumn& c : plan.columns)
        if (!present.contains(c.name))
            throw std::runtime_error(
                QStringLiteral("The column %1 is not in %2.").arg(c.name, plan.sourceTable).toStdString());
}

// An SQLite file's rows read by the engine itself, written straight as
// packet rows (same bytes as the general path, a fraction of its time).
RowsPacket BuildSqliteRowsPacket(MigrationSource& source, const MigrationPlan& plan, const QList<FieldDef>& defs,
                                 const std::function<void(qint64, qint64)>& progress)
{
    CheckColumnsExist(source, plan);
    SqliteRowsReader reader(source.sqliteFile(), plan.sourceTable, plan.columns, defs);
    // Counting costs a query of its own, so it is done only when progress is wanted; -1 stands for
    // an unknown total.
    const qint64 total = progress ? source.rowCount(plan.sourceTable) : -1;
    RowsPacket out;
    out.data = reader.head();
    // Head, rows and tail must be joined in this order. Rows after the last report in this loop
    // are covered by the progress call after the tail.
    while (reader.read(out.data, 500))
        if (progress)
            progress(reader.rowsRead(), total);
    out.data += SqliteRowsReader::tail();
    out.rows = reader.rowsWritten();
    out.blankRowsSkipped = reader.blankRowsSkipped();
    if (progress)
        progress(reader.rowsRead(), total < 0 ? reader.rowsRead() : total);
    return out;
}

QList<FieldDef> PacketFields(const MigrationPlan& plan)
{
    QList<FieldDef> defs;
    for (const SourceColumn& c : plan.columns)
        defs << PacketField(c);
    return defs;
}

} // namespace

RowsPacket BuildRowsPacket(MigrationSource& source, const MigrationPlan& plan,
                           const std::function<void(qint64, qint64)>& progress)
{
    QList<FieldDef> defs;
    QStringList names;
    for (const SourceColumn& c : plan.columns) {
        defs << PacketField(c);
        names << c.name;
    }
    if (!source.sqliteFile().isEmpty())
        return BuildSqliteRowsPacket(source, plan, defs, progress);
    // Rows go straight from the source into the binary packet: no dataset
    // and no XML between (they took two thirds of a large migration).
    RowsPacket out;
    QBuffer buffer(&out.data);
    buffer.open(QIODevice::WriteOnly);
    dataset::WirePacketWriter writer(&buffer, dataset::WirePacketWriter::Kind::DataSet, defs);
    // One record serves all rows. Nothing carries over from the row before, because each slot is
    // written again, blanks included, before writeRow.
    QVector<QVariant> record(defs.size());
    const qint64 total = progress ? source.rowCount(plan.sourceTable) : -1;
    qint64 read = 0;
    source.readRows(plan.sourceTable, names, [&](const QVariantList& values) {
        ++read;
        if (progress && read % 500 == 0)
            progress(read, total);
        bool blank = true;
        for (const QVariant& v : values)
            blank = blank && IsBlank(v);
        // A skipped row still counts as read: 1000 rows with 3 blank ones give rows 997,
        // blankRowsSkipped 3 and a last progress of 1000.
        if (blank) {
            ++out.blankRowsSkipped;
            return true;
        }
        for (int i = 0; i < values.size(); ++i) {
            const QVariant& v = values.at(i);
            // A cell of spaces in a number column is sent as null, not as text that would fail the
            // load.
            if (IsBlank(v)) {
                record[i] = QVariant();
                continue;
            }
            switch (defs.at(i).type) {
            case FieldType::WideString: record[i] = AsText(v); break;
            case FieldType::DateTime:
                record[i] = v.typeId() == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0)) : v.toDateTime();
                break;
            default: record[i] = v; break;
            }
        }
        writer.writeRow(record);
        ++out.rows;
        return true;
    });
    writer.finish();
    if (progress)
        progress(read, total < 0 ? read : total);
    return out;
}

QString RunMigration(TMethodAdminClient& admin, int userId, MigrationSource& source, const MigrationPlan& plan,
                     const rpc::CallbackPtr& uploadProgress, const std::function<void(qint64, qint64)>& readProgress)
{
    if (const QString refusal = CheckMigrationPlan(plan); !refusal.isEmpty())
        return refusal;
    const auto unreadable = [](const QString& why) {
        return LangText(QStringLiteral("تعذرت قراءة المصدر: "), QStringLiteral("The source could not be read: ")) + why;
    };
    // Stays null when copyData is off; the request then carries the field list without rows.
    rpc::StreamPtr data;
    std::shared_ptr<SqliteRowsStream> streamed;
    if (plan.copyData) {
        try {
            if (!source.sqliteFile().isEmpty()) {
                // Read while sending: the upload does not wait for the whole packet.
                CheckColumnsExist(source, plan);
                streamed = std::make_shared<SqliteRowsStream>(
                    source.sqliteFile(), plan.sourceTable, plan.columns, PacketFields(plan),
                    readProgress ? source.rowCount(plan.sourceTable) : -1, readProgress);
                data = streamed;
            } else {
                data = rpc::BytesStream(BuildRowsPacket(source, plan, readProgress).data);
            }
        } catch (const std::exception& e) {
            return unreadable(QString::fromUtf8(e.what()));
        }
    }
    const QString design = QString::fromUtf8(FieldListPacket(BuildMigrationFieldList(plan)));
    const bool done = admin.MigrateTableData(plan.tableName.trimmed(), design, data, uploadProgress, userId);
    if (streamed) {
        // The stream's own error is looked at before the server's answer, because it gives the
        // cause where the server could only report the effect.
        streamed->finish();
        if (const QString why = streamed->error(); !why.isEmpty())
            return unreadable(why);
    }
    if (!done) {
        // An empty return would mean success, so a refusal without a text gets a general one.
        const QString text = admin.ErrorMessage();
        return text.isEmpty() ? LangText(QStringLiteral("رفض الخادم الطلب."), QStringLiteral("The server refused the request.")) : text;
    }
    return {};
}

} // namespace prismara
