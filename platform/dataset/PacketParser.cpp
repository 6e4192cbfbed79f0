/*
 * Parses a CBOR dataset packet from pieces split at any byte and collects the rows in one typed
 * column per field. feed passes the bytes to parse, a state machine that goes from the map head
 * through its entries, into the row list and back to the entries until the map closes. It moves on
 * only over whole items, which itemLength measures before Qt's reader decodes them; the remainder
 * waits in buffer_ for the next feed. The kind and the fields must come before the rows, and
 * finish accepts only a closed map.
 */
#include "platform/dataset/PacketParser.h"
#include "platform/dataset/DataSetError.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborStreamReader>
#include <QCborValue>
#include <cmath>
#include <limits>

namespace prismara::dataset {

namespace {

// itemLength calls itself once per level, so this bounds the stack that nested input can use.
constexpr int kMaxNesting = 64;

[[noreturn]] void malformed(const QString& what)
{
    throw DataSetError(QStringLiteral("Invalid wire packet: %1").arg(what));
}

// The head of one CBOR item: its major type, its argument (a count, a length
// or a small value) and how many bytes it takes; 0 when more bytes are needed.
struct Head {
    int major = 0;
    // The low five bits of the first byte: the argument itself below 24, otherwise how the
    // argument is stored.
    int info = 0;
    quint64 arg = 0;
    // Set when info is 31. With major type 7 that is the break byte 0xff, which closes an open
    // container.
    bool indefinite = false;
    qsizetype size = 0;
};

// Byte 0x83 gives major 4, argument 3 and size 1: a list of three items. Bytes 0x19 0x01 0xf4 give
// major 0 and info 25, so two more bytes follow; the argument is 1 * 256 + 244 = 500 and the size
// 3.
Head readHead(const uchar* p, qsizetype avail)
{
    Head h;
    if (avail < 1)
        return h;
    h.major = p[0] >> 5;
    h.info = p[0] & 0x1f;
    qsizetype extra = 0;
    if (h.info < 24) {
        h.arg = quint64(h.info);
    } else if (h.info <= 27) {
        extra = qsizetype(1) << (h.info - 24);
    } else if (h.info == 31) {
        if (h.major == 0 || h.major == 1 || h.major == 6)
            malformed(QStringLiteral("an item of indefinite length where none may be"));
        h.indefinite = true;
    } else {
        malformed(QStringLiteral("a reserved item head"));
    }
    if (avail < 1 + extra)
        return h;
    for (qsizetype k = 0; k < extra; ++k)
        h.arg = (h.arg << 8) | p[1 + k];
    h.size = 1 + extra;
    return h;
}

// The length in bytes of the whole item at p (its nested items included);
// -1 when it has not fully arrived.
qsizetype itemLength(const uchar* p, qsizetype avail, int depth = 0)
{
    if (depth > kMaxNesting)
        malformed(QStringLiteral("items nested too deeply"));
    // Only heads are looked at and nothing is decoded. An item that is cut off is measured again
    // from its start once more bytes are there.
    const Head h = readHead(p, avail);
    if (h.size == 0)
        return -1;
    qsizetype at = h.size;
    const auto items = [&](quint64 count) -> bool {
        if (count > quint64(avail))   // each item takes a byte at least
            return false;
        for (quint64 k = 0; k < count; ++k) {
            const qsizetype n = itemLength(p + at, avail - at, depth + 1);
            if (n < 0)
                return false;
            at += n;
        }
        return true;
    };
    // Walks the items of an open container up to and including its break byte. chunkMajor is the
    // one major type allowed for the chunks of a string; -1 allows every kind.
    const auto untilBreak = [&](int chunkMajor) -> bool {
        for (;;) {
            if (at >= avail)
                return false;
            if (p[at] == 0xff) {
                ++at;
                return true;
            }
            if (chunkMajor >= 0 && (p[at] >> 5) != chunkMajor)
                malformed(QStringLiteral("a string chunk of another kind"));
            const qsizetype n = itemLength(p + at, avail - at, depth + 1);
            if (n < 0)
                return false;
            at += n;
        }
    };
    switch (h.major) {
    case 0:
    case 1:
        return at;
    case 2:
    case 3:
        if (h.indefinite)
            return untilBreak(h.major) ? at : -1;
        // Compared as unsigned 64-bit numbers before the cast below, so a huge length cannot turn
        // negative. at is no larger than avail here, as the head has fully arrived.
        if (h.arg > quint64(avail - at))
            return -1;
        return at + qsizetype(h.arg);
    case 4:
        if (h.indefinite)
            return untilBreak(-1) ? at : -1;
        return items(h.arg) ? at : -1;
    case 5:
        if (h.indefinite)
            return untilBreak(-1) ? at : -1;   // keys and values alternate
        // Doubling a larger count could overflow. That many pairs cannot be in the buffer anyway,
        // so the item counts as not yet arrived.
        if (h.arg > quint64(std::numeric_limits<qint64>::max() / 2))
            return -1;
        return items(h.arg * 2) ? at : -1;
    // A tag is followed by exactly one item, the one it applies to.
    case 6:
        return items(1) ? at : -1;
    // Major type 7 holds simple values and floats. Their bytes are the head's argument, so the
    // head is the whole item: 0xfb and 8 bytes make 9.
    default:
        if (h.indefinite)
            malformed(QStringLiteral("a break outside a container"));
        return at;
    }
}

// The callers have measured the item with itemLength, so an error here means bad content and not
// missing bytes.
QCborValue itemValue(const char* data, qsizetype length)
{
    QCborStreamReader r(reinterpret_cast<const quint8*>(data), length);
    QCborValue v = QCborValue::fromCbor(r);
    if (r.lastError() != QCborError::NoError)
        malformed(r.lastError().toString());
    return v;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The characters must already have been checked with digitsAt. The callers ask for four digits at
// most, so the sum stays small.
int digits(const char* p, int n)
{
    int v = 0;
    for (int k = 0; k < n; ++k)
        v = v * 10 + (p[k] - '0');
    return v;
}

bool digitsAt(const char* p, std::initializer_list<int> at)
{
    for (int k : at)
        if (!isDigit(p[k]))
            return false;
    return true;
}

// The packet's own forms of dates and times; anything else goes the long way.
QDate isoDate(const char* p, qsizetype n)
{
    if (n != 10 || p[4] != '-' || p[7] != '-' || !digitsAt(p, {0, 1, 2, 3, 5, 6, 8, 9}))
        return QDate();
    // An impossible day, such as February 30, gives an invalid date just as a wrong shape does;
    // the caller then leaves the decision to coerceValue.
    return QDate(digits(p, 4), digits(p + 5, 2), digits(p + 8, 2));
}

QTime isoTime(const char* p, qsizetype n)
{
    // Accepts HH:mm:ss, 8 characters, or the same with a point and exactly three digits of
    // milliseconds, 12 characters.
    if ((n != 8 && n != 12) || p[2] != ':' || p[5] != ':' || !digitsAt(p, {0, 1, 3, 4, 6, 7}))
        return QTime();
    int ms = 0;
    if (n == 12) {
        if (p[8] != '.' || !digitsAt(p, {9, 10, 11}))
            return QTime();
        ms = digits(p + 9, 3);
    }
    return QTime(digits(p, 2), digits(p + 3, 2), digits(p + 6, 2), ms);
}

// A decimal text already in the form coerceValue gives: [-]digits[.digits].
bool isPlainDecimal(const char* p, qsizetype n)
{
    // "+5", ".5" and "5." fail here and so reach toDecimalText, which rewrites them into the
    // stored form.
    qsizetype k = 0;
    if (k < n && p[k] == '-')
        ++k;
    const qsizetype intStart = k;
    while (k < n && isDigit(p[k]))
        ++k;
    if (k == intStart)
        return false;
    if (k == n)
        return true;
    if (p[k] != '.' || k + 1 == n)
        return false;
    for (++k; k < n; ++k)
        if (!isDigit(p[k]))
            return false;
    return true;
}

// The size readHead would report, for a head known to be complete: 0x83 takes 1 byte, 0x98 takes 1
// + 1 = 2 and 0x99 takes 1 + 2 = 3.
qsizetype rowsHeadSize(const uchar* p)
{
    const int info = p[0] & 0x1f;
    return info < 24 || info == 31 ? 1 : 1 + (qsizetype(1) << (info - 24));
}

// Gathers the bits of all bytes and tests once at the end: a single byte with its top bit set
// lifts the result to 0x80 or more. An empty text counts as ASCII.
bool isAscii(const char* p, qsizetype n)
{
    uchar any = 0;
    for (qsizetype k = 0; k < n; ++k)
        any |= uchar(p[k]);
    return any < 0x80;
}

// Says whether an integer can be appended without conversion. False also covers fields of other
// types, whose integers go to coerceValue: a 1 for a Boolean field becomes true there, and a 70000
// for an Int16 field is refused by name.
bool integerFits(FieldType type, qint64 v)
{
    switch (type) {
    case FieldType::Int16: return v >= std::numeric_limits<qint16>::min() && v <= std::numeric_limits<qint16>::max();
    case FieldType::UInt16: return v >= 0 && v <= std::numeric_limits<quint16>::max();
    case FieldType::Int32:
    case FieldType::AutoInc: return v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max();
    case FieldType::Int64: return true;
    default: return false;
    }
}

// The general route for values not already in stored form. coerceValue runs before the append, so
// a refused value throws without adding to the column.
void appendCoerced(TypedColumn& column, const FieldDef& field, const QVariant& value)
{
    column.append(coerceValue(field, value));
}

// Appends directly when the text already has the stored form and otherwise breaks out of the
// switch to the general route. Either way one value is added or an exception leaves, which keeps
// the columns equally long.
void appendText(TypedColumn& column, const FieldDef& field, const char* p, qsizetype n)
{
    const bool ascii = isAscii(p, n);
    switch (field.type) {
    case FieldType::String:
    case FieldType::WideString:
    case FieldType::Memo:
        if (ascii)
            column.appendAscii(p, n);
        else
            column.appendText(QString::fromUtf8(p, n));
        return;
    case FieldType::Bcd:
        if (ascii && isPlainDecimal(p, n)) {
            column.appendAscii(p, n);
            return;
        }
        break;
    case FieldType::Date:
        if (const QDate d = isoDate(p, n); d.isValid()) {
            column.appendDate(d);
            return;
        }
        break;
    case FieldType::Time:
        if (const QTime t = isoTime(p, n); t.isValid()) {
            column.appendTime(t);
            return;
        }
        break;
    case FieldType::DateTime:
        // 23 characters are a date of 10, the T and a time of 12 with milliseconds. Other forms,
        // such as one without a fraction or with a zone suffix, go to coerceValue.
        if (n == 23 && p[10] == 'T') {
            const QDate d = isoDate(p, 10);
            const QTime t = isoTime(p + 11, 12);
            if (d.isValid() && t.isValid()) {
                column.appendDateTime(QDateTime(d, t));
                return;
            }
        }
        break;
    default:
        break;
    }
    appendCoerced(column, field, QString::fromUtf8(p, n));
}

} // namespace

qint64 packetInteger(const QCborValue& v, qint64 fallback)
{
    if (v.isInteger())
        return v.toInteger();
    if (!v.isDouble())
        return fallback;
    // A whole number may arrive as a double, so 12.0 reads as 12. The bounds are -2^63, which
    // still fits, and 2^63, which does not; testing them first keeps the cast defined.
    const double d = v.toDouble();
    if (!std::isfinite(d) || d != std::floor(d) || d < -9223372036854775808.0 || d >= 9223372036854775808.0)
        return fallback;
    return qint64(d);
}

// Measures only the first item in the bytes and ignores what follows it; -1 means that item is
// still incomplete.
qsizetype wholeItemLength(const QByteArray& bytes)
{
    return itemLength(reinterpret_cast<const uchar*>(bytes.constData()), bytes.size());
}

QList<FieldDef> readPacketFields(const QCborValue& v)
{
    if (!v.isArray())
        throw DataSetError(QStringLiteral("Invalid wire packet: no field list"));
    QList<FieldDef> fields;
    for (const QCborValue& item : v.toArray()) {
        // An entry that is not a map reads as an empty map and is then refused for its empty name.
        const QCborMap m = item.toMap();
        FieldDef f;
        f.name = m.value(QStringLiteral("name")).toString();
        if (f.name.isEmpty() || !fieldTypeFromName(m.value(QStringLiteral("type")).toString(), &f.type))
            throw DataSetError(QStringLiteral("Invalid wire packet: bad field definition"));
        f.size = int(packetInteger(m.value(QStringLiteral("size"))));
        f.decimals = int(packetInteger(m.value(QStringLiteral("decimals"))));
        f.required = m.value(QStringLiteral("required")).toBool();
        f.readOnly = m.value(QStringLiteral("readOnly")).toBool();
        // A missing entry means updatable, as in a new FieldDef; the other flags are false when
        // missing.
        f.updatable = m.value(QStringLiteral("updatable")).toBool(true);
        fields << f;
    }
    if (fields.isEmpty())
        throw DataSetError(QStringLiteral("Invalid wire packet: no fields"));
    return fields;
}

// When parse throws, the phase and the columns stay where they were at that point; PacketLoader
// refuses further feeds after that.
void PacketParser::feed(const char* data, qsizetype size)
{
    if (size <= 0)
        return;
    if (buffer_.empty()) {
        // Read straight from the caller's bytes; keep only what is left over.
        const qsizetype used = parse(data, size);
        buffer_.assign(data + used, data + size);
        return;
    }
    // The leftover starts at the first byte of an unfinished item, so adding the new bytes behind
    // it joins the item together again.
    buffer_.insert(buffer_.end(), data, data + size);
    const qsizetype used = parse(buffer_.data(), qsizetype(buffer_.size()));
    buffer_.erase(buffer_.begin(), buffer_.begin() + used);
}

void PacketParser::finish()
{
    if (phase_ != Phase::Done)
        malformed(QStringLiteral("the packet ended early"));
}

// The columns themselves remain, so decoding can go on, and the next row is reported with index 0
// again.
void PacketParser::dropRows()
{
    for (TypedColumn& c : columns_)
        c.clear();
    rows_ = 0;
}

// Returns how many bytes are used up; the caller must present the rest again in front of the next
// bytes. phase_, entriesLeft_ and rowsLeft_ carry the position across calls.
qsizetype PacketParser::parse(const char* data, qsizetype size)
{
    const auto* p = reinterpret_cast<const uchar*>(data);
    qsizetype at = 0;
    for (;;) {
        switch (phase_) {
        case Phase::MapHead: {
            const Head h = readHead(p + at, size - at);
            if (h.size == 0)
                return at;
            if (h.major != 5)
                malformed(QStringLiteral("not a packet"));
            // -1 stands for a map of open length, which ends at a break byte. A known count is
            // capped to fit the signed counter.
            entriesLeft_ = h.indefinite ? -1 : qint64(std::min<quint64>(h.arg, quint64(std::numeric_limits<qint64>::max())));
            at += h.size;
            phase_ = Phase::Entry;
            break;
        }
        case Phase::Entry: {
            // An open map with no byte left to look at falls through to itemLength, which reports
            // an incomplete item and so waits.
            if (entriesLeft_ == 0 || (entriesLeft_ < 0 && at < size && p[at] == 0xff)) {
                if (entriesLeft_ < 0)
                    ++at;
                if (!rowsSeen_)
                    malformed(QStringLiteral("no rows"));
                phase_ = Phase::Done;
                break;
            }
            const qsizetype keyLength = itemLength(p + at, size - at);
            if (keyLength < 0)
                return at;
            const QString key = itemValue(data + at, keyLength).toString();
            // The rows are recognised before their value is measured, since only the list head is
            // needed to begin. Measuring the whole list, as for other keys, would hold back every
            // row until the last had arrived.
            if (key == QLatin1String("rows")) {
                const Head h = readHead(p + at + keyLength, size - at - keyLength);
                // The key is not used up yet, so the next call reads key and head together again.
                if (h.size == 0)
                    return at;
                if (!kindSeen_ || fields_.isEmpty())
                    malformed(QStringLiteral("rows before the fields"));
                if (rowsSeen_)
                    malformed(QStringLiteral("a second list of rows"));
                if (h.major != 4)
                    malformed(QStringLiteral("rows are not a list"));
                at += keyLength + h.size;
                // Remembers where the list head lies and in which buffer, so that rows directly
                // behind it can be decoded in place.
                rowsHead_ = at - h.size;
                rowsHeadIn_ = data;
                rowsLeft_ = h.indefinite ? -1 : qint64(std::min<quint64>(h.arg, quint64(std::numeric_limits<qint64>::max())));
                startRows();
                phase_ = Phase::Rows;
                break;
            }
            const qsizetype valueLength = itemLength(p + at + keyLength, size - at - keyLength);
            if (valueLength < 0)
                return at;
            const QCborValue v = itemValue(data + at + keyLength, valueLength);
            if (key == QLatin1String("kind")) {
                if (v.toString() != QLatin1String("dataset"))
                    malformed(QStringLiteral("expected a dataset packet"));
                kindSeen_ = true;
            } else if (key == QLatin1String("fields")) {
                // The rows read so far were read for the fields they came after.
                if (rowsSeen_)
                    malformed(QStringLiteral("fields after the rows"));
                fields_ = readPacketFields(v);
            } else if (key == QLatin1String("params")) {
                params_ = v.toMap().toVariantMap();
            }
            // A key not handled above is skipped by its measured length.
            at += keyLength + valueLength;
            if (entriesLeft_ > 0)
                --entriesLeft_;
            break;
        }
        case Phase::Rows: {
            // The whole rows that have arrived, then one reader over them.
            const qsizetype begin = at;
            qsizetype count = 0;
            bool ended = false;
            // Stops at the first row that is cut off. With two and a half rows in the buffer,
            // count becomes 2 and the half row is left for the next call.
            while (rowsLeft_ != 0 && at < size) {
                if (rowsLeft_ < 0 && p[at] == 0xff) {
                    ended = true;
                    break;
                }
                const qsizetype n = itemLength(p + at, size - at);
                if (n < 0)
                    break;
                at += n;
                ++count;
                if (rowsLeft_ > 0)
                    --rowsLeft_;
            }
            if (count > 0) {
                // Holds only when these rows directly follow the list head in the same buffer. The
                // head may then announce more rows than are present, which is why decodeRows goes
                // by count and not by the end of the list.
                if (rowsHeadIn_ == data && rowsHead_ + rowsHeadSize(p + rowsHead_) == begin) {
                    decodeRows(data + rowsHead_, at - rowsHead_, count);
                } else {
                    // A reader reads rows only inside their list: give it a list head.
                    scratch_.resize(0);
                    scratch_.reserve(at - begin + 1);
                    // 0x9f opens a list of indefinite length, so the number of rows need not be
                    // encoded. No break byte is added, as decodeRows stops after count rows.
                    scratch_.append(char(0x9f));
                    scratch_.append(data + begin, at - begin);
                    decodeRows(scratch_.constData(), scratch_.size(), count);
                    // Clearing the scratch buffer keeps its memory for the next batch; above 1 MiB
                    // the memory is given back.
                    if (scratch_.capacity() > (qsizetype(1) << 20))
                        scratch_ = QByteArray();
                }
            }
            rowsHeadIn_ = nullptr;   // the next bytes may sit at the same address
            if (ended) {
                // The break byte is passed only now, because at marked the end of the bytes handed
                // to decodeRows.
                ++at;
                rowsLeft_ = 0;
            }
            if (rowsLeft_ != 0)
                return at;
            // The row list is one entry of the map and is counted off only when it is complete.
            if (entriesLeft_ > 0)
                --entriesLeft_;
            phase_ = Phase::Entry;
            break;
        }
        case Phase::Done:
            return at;
        }
    }
}

// Builds the columns in field order, so fields_[i] always describes columns_[i]. onHeader runs
// once they exist, and also for a list without rows.
void PacketParser::startRows()
{
    rowsSeen_ = true;
    columns_.clear();
    columns_.reserve(size_t(fields_.size()));
    for (const FieldDef& f : fields_)
        columns_.emplace_back(f.type);
    if (onHeader)
        onHeader(fields_);
}

// Expects a list head followed by count whole rows. Each row must hold one value per field, in
// field order.
void PacketParser::decodeRows(const char* data, qsizetype length, qsizetype count)
{
    QCborStreamReader r(reinterpret_cast<const quint8*>(data), length);
    if (!r.isArray() || !r.enterContainer())
        malformed(QStringLiteral("rows are not a list"));
    const qsizetype fieldCount = fields_.size();
    for (qsizetype row = 0; row < count; ++row) {
        // A row of known length is checked at once. One of open length shows a missing value in
        // the loop below and a surplus one after it.
        if (!r.isArray() || (r.isLengthKnown() && r.length() != quint64(fieldCount)) || !r.enterContainer())
            malformed(QStringLiteral("a row does not match the fields"));
        for (qsizetype i = 0; i < fieldCount; ++i) {
            if (!r.hasNext())
                malformed(QStringLiteral("a row does not match the fields"));
            const FieldDef& field = fields_[i];
            TypedColumn& column = columns_[size_t(i)];
            switch (r.type()) {
            case QCborStreamReader::UnsignedInteger:
            case QCborStreamReader::NegativeInteger: {
                const bool negative = r.isNegativeInteger();
                // The reader gives the absolute value of a negative number. For -5 that is 5, raw
                // is 4, and -1 - 4 below gives -5 again; in this form -2^63 fits without overflow.
                const quint64 raw = negative ? quint64(r.toNegativeInteger()) - 1 : r.toUnsignedInteger();
                r.next();
                if (raw > quint64(std::numeric_limits<qint64>::max())) {
                    // Beyond 64-bit integers: read as a double, like a QCborValue does.
                    appendCoerced(column, field, negative ? -1.0 - double(raw) : double(raw));
                    break;
                }
                const qint64 v = negative ? -1 - qint64(raw) : qint64(raw);
                if (integerFits(field.type, v))
                    column.appendInteger(v);
                else
                    appendCoerced(column, field, QVariant(qlonglong(v)));
                break;
            }
            case QCborStreamReader::Float16:
            case QCborStreamReader::Float:
            case QCborStreamReader::Double: {
                const double d = r.isDouble() ? r.toDouble() : (r.isFloat() ? double(r.toFloat()) : double(r.toFloat16()));
                r.next();
                if ((field.type == FieldType::Double || field.type == FieldType::Money) && std::isfinite(d))
                    column.appendDouble(d);
                else
                    appendCoerced(column, field, d);
                break;
            }
            case QCborStreamReader::SimpleType:
                if (r.isBool()) {
                    const bool b = r.toBool();
                    r.next();
                    if (field.type == FieldType::Boolean)
                        column.appendBool(b);
                    else
                        appendCoerced(column, field, b);
                } else if (r.isNull() || r.isUndefined()) {
                    r.next();
                    column.appendNull();
                } else {
                    throw DataSetError(QStringLiteral("Field '%1' has a value of an unexpected kind").arg(field.name));
                }
                break;
            case QCborStreamReader::ByteArray: {
                QByteArray bytes;
                for (;;) {   // one chunk a call, the last call says the end
                    auto chunk = r.readByteArray();
                    if (chunk.status == QCborStreamReader::Error)
                        malformed(r.lastError().toString());
                    if (chunk.status == QCborStreamReader::EndOfString)
                        break;
                    // A string that comes in one chunk is moved instead of copied.
                    if (bytes.isEmpty())
                        bytes = std::move(chunk.data);
                    else
                        bytes.append(chunk.data);
                }
                if (field.type == FieldType::Blob || field.type == FieldType::Graphic)
                    column.appendBytes(bytes);
                else
                    appendCoerced(column, field, bytes);
                break;
            }
            case QCborStreamReader::String: {
                qsizetype had = 0;
                for (;;) {
                    // The size is negative when the reader cannot tell it; with 0 the read below
                    // still runs and reports the error through its status.
                    const qsizetype chunk = std::max<qsizetype>(r.currentStringChunkSize(), 0);
                    // text_ only grows here and is reused from value to value, so the length of
                    // the current text is had and not text_.size().
                    if (text_.size() < size_t(had + chunk))
                        text_.resize(size_t(had + chunk));
                    const auto got = r.readStringChunk(text_.data() + had, chunk);
                    if (got.status == QCborStreamReader::Error)
                        malformed(r.lastError().toString());
                    if (got.status == QCborStreamReader::EndOfString)
                        break;
                    // For this call data is the number of bytes written, not the bytes themselves.
                    had += got.data;
                }
                appendText(column, field, text_.data(), had);
                break;
            }
            // Nested lists, maps and tags end here, as a cell holds a single plain value.
            default:
                if (r.lastError() != QCborError::NoError)
                    malformed(r.lastError().toString());
                throw DataSetError(QStringLiteral("Field '%1' has a value of an unexpected kind").arg(field.name));
            }
        }
        if (r.hasNext())
            malformed(QStringLiteral("a row does not match the fields"));
        // The bytes end with the last whole row: the reader may say so as it leaves it.
        if (!r.leaveContainer() && !(row == count - 1 && r.lastError() == QCborError::EndOfFile))
            malformed(r.lastError().toString());
        // Counted only after the row has been left, so onRow finds a value for it in each column.
        ++rows_;
        if (onRow)
            onRow(rows_ - 1);
    }
}

} // namespace prismara::dataset
