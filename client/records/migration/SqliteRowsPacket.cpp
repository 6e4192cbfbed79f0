/*
 * Reads chosen columns of an SQLite table straight from the engine and encodes the rows as CBOR
 * for a dataset packet, leaving out rows whose values are all blank. A full packet is head(), then
 * what repeated read() calls append, then tail(), in that order. Common storage classes are
 * written directly from the engine's memory, while the rest pass through QVariant and coerceValue.
 * The calls share one prepared statement as their cursor, so each read() goes on where the last
 * one stopped.
 */
#include "client/records/migration/SqliteRowsPacket.h"
#include "platform/dataset/WirePacket.h"

#include <QBuffer>
#include <QDateTime>
#include <QTime>
#include <algorithm>
#include <cmath>
#include <sqlite3.h>
#include <stdexcept>

namespace prismara {

using dataset::FieldDef;
using dataset::FieldType;

namespace {

// Call this before closing db: the message belongs to the connection, and runtime_error takes its
// own copy. A failed open leaves db null when there was no memory for the handle.
std::runtime_error EngineFailure(sqlite3* db)
{
    return std::runtime_error(db ? sqlite3_errmsg(db) : "out of memory");
}

// Doubling inner quotes keeps a name such as a"b one identifier, written "a""b".
QByteArray QuotedName(const QString& name)
{
    QByteArray out = name.toUtf8();
    out.replace('"', "\"\"");
    return '"' + out + '"';
}

// CBOR heads in their shortest form, as Qt's stream writer writes them.
void AppendHead(QByteArray& out, quint8 major, quint64 n)
{
    // The major type fills the top three bits and the low five hold n or the width of what
    // follows, high byte first. An array (major 4) of 3 items is 0x83, and one of 300 is 0x99 0x01
    // 0x2c.
    const char type = char(major << 5);
    if (n < 24) {
        out.append(char(type | char(n)));
    } else if (n <= 0xff) {
        out.append(char(type | 24));
        out.append(char(n));
    } else if (n <= 0xffff) {
        out.append(char(type | 25));
        out.append(char(n >> 8));
        out.append(char(n));
    } else if (n <= 0xffffffffULL) {
        out.append(char(type | 26));
        for (int shift = 24; shift >= 0; shift -= 8)
            out.append(char(n >> shift));
    } else {
        out.append(char(type | 27));
        for (int shift = 56; shift >= 0; shift -= 8)
            out.append(char(n >> shift));
    }
}

// The size is in UTF-8 bytes, not characters, as CBOR counts it.
void AppendText(QByteArray& out, const char* utf8, qsizetype size)
{
    AppendHead(out, 3, quint64(size));
    out.append(utf8, size);
}

void AppendBytes(QByteArray& out, const char* bytes, qsizetype size)
{
    AppendHead(out, 2, quint64(size));
    out.append(bytes, size);
}

void AppendNull(QByteArray& out)
{
    out.append(char(0xf6));
}

bool IsAsciiSpace(unsigned char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Text as the engine holds it: blank (white space only, as QString::trimmed
// sees it), other text, or not well-formed UTF-8 (left to Qt's conversion).
enum class TextKind { Blank, Text, Other };
// The scan runs to the end even after a visible character, because a malformed sequence further on
// must still give Other. Empty text is Blank.
TextKind JudgeText(const unsigned char* p, int size)
{
    bool blank = true;
    const unsigned char* end = p + size;
    while (p < end) {
        if (*p < 0x80) {
            blank = blank && IsAsciiSpace(*p);
            ++p;
            continue;
        }
        int more = 0;
        char32_t c = 0, least = 0;
        if ((*p & 0xe0) == 0xc0) { more = 1; c = *p & 0x1f; least = 0x80; }
        else if ((*p & 0xf0) == 0xe0) { more = 2; c = *p & 0x0f; least = 0x800; }
        else if ((*p & 0xf8) == 0xf0) { more = 3; c = *p & 0x07; least = 0x10000; }
        else return TextKind::Other;
        // The lead byte and its followers must all lie before end: a three-byte lead with two
        // bytes left is cut short.
        if (end - p <= more)
            return TextKind::Other;
        for (int i = 1; i <= more; ++i) {
            if ((p[i] & 0xc0) != 0x80)
                return TextKind::Other;
            c = (c << 6) | (p[i] & 0x3f);
        }
        // Refuses overlong forms, surrogates and values past Unicode's end. E2 82 AC builds up
        // 0x2, 0x82, 0x20AC and passes, while C0 80 gives 0, below its least of 0x80.
        if (c < least || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff))
            return TextKind::Other;
        blank = blank && QChar::isSpace(c);
        p += more + 1;
    }
    return blank ? TextKind::Blank : TextKind::Text;
}

// A column value as Qt's SQLite driver hands it over.
QVariant QtValue(sqlite3_stmt* statement, int column)
{
    // Text and blobs are copied into Qt's own storage, since the engine's pointers hold only until
    // the next step or conversion.
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER: return QVariant(qint64(sqlite3_column_int64(statement, column)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(statement, column));
    case SQLITE_NULL: return QVariant();
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(statement, column)),
                                   sqlite3_column_bytes(statement, column)));
    default:
        return QVariant(QString(static_cast<const QChar*>(sqlite3_column_text16(statement, column)),
                                sqlite3_column_bytes16(statement, column) / int(sizeof(QChar))));
    }
}

bool IsBlank(const QVariant& v)
{
    return v.isNull() || (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty())
        || (v.typeId() == QMetaType::QByteArray && v.toByteArray().isEmpty());
}

QString DoubleAsText(double d)
{
    // Whole values lose their decimal point, so 3.0 becomes "3". Others keep 15 significant
    // digits, which hides binary noise: 0.1 + 0.2 gives "0.3".
    if (std::floor(d) == d && std::fabs(d) < 9.0e15)
        return QString::number(qlonglong(d));
    return QString::number(d, 'g', 15);
}

} // namespace

// Result column c is matched to fields by position alone, so columns and fields must have the same
// order and count.
SqliteRowsReader::SqliteRowsReader(const QString& file, const QString& table, const QList<SourceColumn>& columns,
                                   const QList<FieldDef>& fields)
    : fields_(fields)
{
    // Its own connection, used by one thread: no lock around every column call.
    if (sqlite3_open_v2(file.toUtf8().constData(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        // The destructor does not run when a constructor throws, so the handle, which even a
        // failed open may leave behind, is closed here.
        const std::runtime_error failure = EngineFailure(db_);
        sqlite3_close(db_);
        db_ = nullptr;
        throw failure;
    }
    QByteArray sql = "SELECT ";
    for (int i = 0; i < columns.size(); ++i)
        sql += (i ? ", " : "") + QuotedName(columns.at(i).name);
    sql += " FROM " + QuotedName(table);
    if (sqlite3_prepare_v2(db_, sql.constData(), int(sql.size()), &statement_, nullptr) != SQLITE_OK) {
        const std::runtime_error failure = EngineFailure(db_);
        sqlite3_close(db_);
        db_ = nullptr;
        throw failure;
    }
}

SqliteRowsReader::~SqliteRowsReader()
{
    // The statement goes first: sqlite3_close refuses a connection that still has one open. Both
    // calls accept null.
    sqlite3_finalize(statement_);
    sqlite3_close(db_);
}

QByteArray SqliteRowsReader::head() const
{
    // The general writer's own header: an empty packet less the two bytes
    // that close its row list and its map.
    QByteArray empty;
    QBuffer buffer(&empty);
    buffer.open(QIODevice::WriteOnly);
    // The packet describes its columns from fields_, the same list appendRow follows for the order
    // of values.
    dataset::WirePacketWriter writer(&buffer, dataset::WirePacketWriter::Kind::DataSet, fields_);
    writer.finish();
    buffer.close();
    empty.chop(2);
    return empty;
}

QByteArray SqliteRowsReader::tail()
{
    // Two CBOR break codes: the first ends the row list, the second the map around it.
    return QByteArray("\xff\xff", 2);
}

// maxRows counts source rows, blank ones included, so true may come back with nothing appended. If
// exactly maxRows rows were left, the end shows only on the next call. Stop after false, because
// stepping a finished statement starts the query again. When the engine fails, rows already
// appended stay in out.
bool SqliteRowsReader::read(QByteArray& out, int maxRows)
{
    for (int n = 0; n < maxRows; ++n) {
        const int step = sqlite3_step(statement_);
        if (step == SQLITE_DONE)
            return false;
        if (step != SQLITE_ROW)
            throw EngineFailure(db_);
        ++read_;
        if (appendRow(out))
            ++written_;
        else
            ++blank_;
    }
    return true;
}

// False when every value is blank (nothing written). The row goes straight
// into out and is cut off again when blank: no copy per row.
bool SqliteRowsReader::appendRow(QByteArray& out)
{
    const qsizetype start = out.size();
    // Growing by doubling, from at least 64 KiB, keeps reallocations rare however many rows are
    // appended.
    if (out.capacity() - start < 4096)
        out.reserve(std::max<qsizetype>(out.capacity() * 2, 1 << 16));
    // The head promises one item per field, so appendValue must append exactly one on every path,
    // null included.
    AppendHead(out, 4, quint64(fields_.size()));
    bool blank = true;
    // appendValue stands left of && so that it runs for every column. The other way round, columns
    // after the first filled one would be skipped and the array would fall short of its head.
    for (int c = 0; c < fields_.size(); ++c)
        blank = !appendValue(out, c) && blank;
    if (blank)
        out.truncate(start);
    return !blank;
}

// Writes one value as the general path writes it; false when it is blank
// (written as null).
bool SqliteRowsReader::appendValue(QByteArray& out, int c)
{
    const FieldType type = fields_.at(c).type;
    const int storage = sqlite3_column_type(statement_, c);
    if (storage == SQLITE_NULL) {
        AppendNull(out);
        return false;
    }
    if (type == FieldType::WideString && storage == SQLITE_INTEGER) {
        // The longest 64-bit integer takes 20 characters with its sign, plus the closing zero.
        char digits[24];
        const int n = std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(sqlite3_column_int64(statement_, c)));
        AppendText(out, digits, n);
        return true;
    }
    if (type == FieldType::WideString && storage == SQLITE_FLOAT) {
        const QByteArray text = DoubleAsText(sqlite3_column_double(statement_, c)).toUtf8();
        AppendText(out, text.constData(), text.size());
        return true;
    }
    // Well-formed text is already the UTF-8 that CBOR wants, so it is copied unconverted, outer
    // spaces included. A WideString goes out as a text string, a Blob as a byte string.
    if ((type == FieldType::WideString || type == FieldType::Blob) && storage == SQLITE_TEXT) {
        const auto* text = sqlite3_column_text(statement_, c);
        const int size = sqlite3_column_bytes(statement_, c);
        switch (JudgeText(text, size)) {
        case TextKind::Blank:
            AppendNull(out);
            return false;
        case TextKind::Text:
            if (type == FieldType::WideString)
                AppendText(out, reinterpret_cast<const char*>(text), size);
            else
                AppendBytes(out, reinterpret_cast<const char*>(text), size);
            return true;
        // Malformed bytes would make an invalid CBOR text string, so they leave the switch for the
        // Qt conversion below.
        case TextKind::Other:
            break;
        }
    }
    if (type == FieldType::Blob && storage == SQLITE_BLOB) {
        const int size = sqlite3_column_bytes(statement_, c);
        if (size == 0) {
            AppendNull(out);
            return false;
        }
        AppendBytes(out, static_cast<const char*>(sqlite3_column_blob(statement_, c)), size);
        return true;
    }
    // Anything else (malformed text, dates, times, truth values) goes the
    // general way: as Qt reads it, converted as the general path converts it.
    QVariant v = QtValue(statement_, c);
    if (IsBlank(v)) {
        AppendNull(out);
        return false;
    }
    appendByQt(out, c, std::move(v));
    return true;
}

// Expects a value already found not blank. It is first brought to the field's type, then encoded
// by that type rather than by how SQLite stored it.
void SqliteRowsReader::appendByQt(QByteArray& out, int c, QVariant v)
{
    const FieldDef& field = fields_.at(c);
    switch (field.type) {
    case FieldType::WideString:
        v = v.typeId() == QMetaType::Double ? DoubleAsText(v.toDouble()) : v.toString();
        break;
    case FieldType::DateTime:
        v = v.typeId() == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0)) : v.toDateTime();
        break;
    default:
        break;
    }
    v = dataset::coerceValue(field, v);
    switch (field.type) {
    case FieldType::Boolean:
        // CBOR's one-byte true and false.
        out.append(char(v.toBool() ? 0xf5 : 0xf4));
        return;
    case FieldType::DateTime: {
        // Milliseconds are always written and no zone is: 2023-03-15T12:00:00.000.
        const QByteArray text = v.toDateTime().toString(QStringLiteral("yyyy-MM-ddThh:mm:ss.zzz")).toUtf8();
        AppendText(out, text.constData(), text.size());
        return;
    }
    case FieldType::Time: {
        const QByteArray text = v.toTime().toString(Qt::ISODateWithMs).toUtf8();
        AppendText(out, text.constData(), text.size());
        return;
    }
    case FieldType::Blob: {
        const QByteArray bytes = v.toByteArray();
        AppendBytes(out, bytes.constData(), bytes.size());
        return;
    }
    // Types without a case of their own travel as text, so the integer 42 becomes 0x62 followed by
    // the two digits.
    default: {
        const QByteArray text = v.toString().toUtf8();
        AppendText(out, text.constData(), text.size());
        return;
    }
    }
}

} // namespace prismara
