/*
 * Turns a CBOR dataset packet into rows of cells, one row per call, and answers whether a cell is
 * null, blank or numeric. The reader's constructor lets Qt parse the header until it meets the
 * rows, then leaves a byte offset at the first row; from there each call to next() moves that
 * offset forward by hand. Every cell is set from the bytes and then classified against its field.
 * Cells whose bytes can be judged as they stand skip conversion, while the others are coerced to
 * the field's type on first use and cached. Malformed input ends in a DataSetError.
 */
#include "server/tableschema/UploadRows.h"
#include "platform/dataset/DataSetError.h"
#include "platform/dataset/PacketParser.h"

#include <QCborStreamReader>
#include <QCborValue>
#include <QDate>
#include <cmath>
#include <cstring>
#include <limits>

namespace prismara {

using dataset::DataSetError;
using dataset::FieldDef;
using dataset::FieldType;

namespace {

bool IsAsciiSpace(unsigned char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Well-formed UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF).
bool IsUtf8(const char* text, qsizetype size)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    const auto* end = p + size;
    while (p < end) {
        if (*p < 0x80) {
            ++p;
            continue;
        }
        int more = 0;
        char32_t c = 0;
        char32_t least = 0;
        // The lead byte gives the number of continuation bytes and the smallest code point that
        // needs this length. C0 80, for example, decodes to 0, which is below 0x80, so the check
        // after the loop rejects it as overlong.
        if ((*p & 0xe0) == 0xc0) { more = 1; c = *p & 0x1f; least = 0x80; }
        else if ((*p & 0xf0) == 0xe0) { more = 2; c = *p & 0x0f; least = 0x800; }
        else if ((*p & 0xf8) == 0xf0) { more = 3; c = *p & 0x07; least = 0x10000; }
        else return false;
        // The character takes more + 1 bytes, so this has to pass before the loop may read
        // p[more].
        if (end - p <= more)
            return false;
        for (int i = 1; i <= more; ++i) {
            if ((p[i] & 0xc0) != 0x80)
                return false;
            c = (c << 6) | (p[i] & 0x3f);
        }
        if (c < least || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff))
            return false;
        p += more + 1;
    }
    return true;
}

// Blank as QString::trimmed sees it: ASCII white space is judged here,
// anything else by Qt.
bool Utf8IsBlank(const char* text, qsizetype size)
{
    bool ascii = true;
    for (qsizetype i = 0; i < size; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // A non-ASCII byte may still be Unicode white space, so the verdict waits. A visible ASCII
        // character settles it at once, since no trimming would remove it.
        if (c >= 0x80)
            ascii = false;
        else if (!IsAsciiSpace(c))
            return false;
    }
    return ascii || QString::fromUtf8(text, size).trimmed().isEmpty();
}

// Reads exactly n digits and gives -1 if one of them is not a digit, so callers can reject bad
// text with the same range test they use for the value. The caller must make sure n bytes are
// there.
int Digits(const char* p, int n)
{
    int v = 0;
    for (int i = 0; i < n; ++i) {
        if (p[i] < '0' || p[i] > '9')
            return -1;
        v = v * 10 + (p[i] - '0');
    }
    return v;
}

// "yyyy-MM-ddThh:mm:ss.zzz", a valid date and time: the form a date-time
// value is both sent and stored in, so it can go in as it came.
bool IsStoredDateTime(const char* p, qsizetype n)
{
    // The length is tested first because the fixed offsets after it are valid only for 23 bytes.
    if (n != 23 || p[4] != '-' || p[7] != '-' || p[10] != 'T' || p[13] != ':' || p[16] != ':' || p[19] != '.')
        return false;
    const int year = Digits(p, 4), month = Digits(p + 5, 2), day = Digits(p + 8, 2);
    const int hour = Digits(p + 11, 2), minute = Digits(p + 14, 2), second = Digits(p + 17, 2);
    return year > 0 && month > 0 && day > 0 && QDate::isValid(year, month, day) && hour >= 0 && hour < 24
        && minute >= 0 && minute < 60 && second >= 0 && second < 60 && Digits(p + 20, 3) >= 0;
}

} // namespace

bool Utf8IsNumberOrBlank(const char* text, qsizetype size)
{
    qsizetype b = 0, e = size;
    while (b < e && IsAsciiSpace(static_cast<unsigned char>(text[b])))
        ++b;
    while (e > b && IsAsciiSpace(static_cast<unsigned char>(text[e - 1])))
        --e;
    if (b == e)
        return true;
    // Plain decimals are judged here; any other form as QString::toDouble
    // judges it.
    qsizetype i = b;
    // Only a minus sign is stepped over. Text such as "+5" or ".5" then shows no leading digits
    // and goes to Qt below.
    if (text[i] == '-')
        ++i;
    const qsizetype intStart = i;
    while (i < e && text[i] >= '0' && text[i] <= '9')
        ++i;
    bool plain = i > intStart && e - b < 300;
    if (plain && i < e && text[i] == '.') {
        const qsizetype fracStart = ++i;
        while (i < e && text[i] >= '0' && text[i] <= '9')
            ++i;
        plain = i > fracStart;
    }
    // For "-12.5" the scan passes the sign, "12", the point and "5" and ends at e, so it is
    // accepted here. "1e5" stops at the "e" and "12." has no digit after the point, so both are
    // left to Qt.
    if (plain && i == e)
        return true;
    bool ok = false;
    const QString t = QString::fromUtf8(text, size).trimmed();
    ok = t.isEmpty();
    if (!ok)
        t.toDouble(&ok);
    return ok;
}

void UploadValue::setOwned(Kind kind, QByteArray bytes)
{
    set(kind);
    owned_ = std::move(bytes);
    // The pointer must be taken after the move, because it refers to the buffer owned_ now holds.
    data_ = owned_.constData();
    size_ = owned_.size();
}

void UploadValue::setVariant(QVariant value)
{
    set(Kind::Variant);
    variant_ = std::move(value);
    // Marking the value as cached makes variant() return it unchanged, with no coercion to a field
    // type.
    cached_ = true;
    field_ = nullptr;
}

// Run this after the value is set, since it looks at the kind and the bytes. It keeps the address
// of the field, so the field must outlive the value's later use. A plain value is one whose bytes
// can be judged without coercion; text in a numeric field, for instance, is not plain.
void UploadValue::classify(const FieldDef& field)
{
    field_ = &field;
    plain_ = (kind_ == Kind::Text && field.isText() && field.type != FieldType::Memo)
        || (kind_ == Kind::Text && field.type == FieldType::DateTime && IsStoredDateTime(data_, size_))
        || (kind_ == Kind::Bytes && (field.type == FieldType::Blob || field.type == FieldType::Graphic));
}

bool UploadValue::isNull() const
{
    if (kind_ == Kind::Variant)
        return variant_.isNull() || !variant_.isValid();
    // Empty text is not null by this test, although isBlank() reports it as blank.
    return kind_ == Kind::Null;
}

bool UploadValue::isBlank() const
{
    if (isNull())
        return true;
    if (plain_)
        return Utf8IsBlank(data_, size_);
    const QVariant& v = variant();
    // The type check is what makes the cast of constData() below valid; walking the string in
    // place also avoids a trimmed copy.
    if (v.typeId() == QMetaType::QString) {
        for (const QChar c : *static_cast<const QString*>(v.constData()))
            if (!c.isSpace())
                return false;
        return true;
    }
    return v.toString().trimmed().isEmpty();
}

bool UploadValue::isNumberOrBlank() const
{
    if (isNull())
        return true;
    // Plain bytes pass without a look at their content; only plain text is parsed.
    if (plain_)
        return kind_ != Kind::Text || Utf8IsNumberOrBlank(data_, size_);
    const QVariant& v = variant();
    // Coerced values that are neither string nor byte array pass as they are, so a true result
    // does not prove that the value is a number.
    if (v.typeId() != QMetaType::QString && v.typeId() != QMetaType::QByteArray)
        return true;
    const QString text = v.toString().trimmed();
    bool ok = text.isEmpty();
    if (!ok)
        text.toDouble(&ok);
    return ok;
}

QVariant UploadValue::raw() const
{
    switch (kind_) {
    case Kind::Null: return QVariant();
    case Kind::Integer: return QVariant(integer_);
    case Kind::Double: return QVariant(real_);
    case Kind::Bool: return QVariant(integer_ != 0);
    // Empty text and bytes decode as null strings, as the dataset decoder has them.
    case Kind::Text: return QVariant(size_ ? QString::fromUtf8(data_, size_) : QString());
    case Kind::Bytes: return QVariant(size_ ? QByteArray(data_, size_) : QByteArray());
    case Kind::Variant: break;
    }
    return variant_;
}

// Converts on the first call and keeps the result, even though the method is const. Without a
// field the decoded value is returned uncoerced.
const QVariant& UploadValue::variant() const
{
    if (!cached_) {
        variant_ = field_ ? dataset::coerceValue(*field_, raw()) : raw();
        cached_ = true;
    }
    return variant_;
}

// --- the packet ---------------------------------------------------------------

UploadRowReader::UploadRowReader(const QByteArray& packet)
    : packet_(packet), data_(packet.constData()), size_(packet.size())
{
    // The header is small: read it as values. The rows are read by hand.
    QCborStreamReader r(packet);
    // 0xbf opens a map of indefinite length, which closes with a 0xff byte. next() needs to know
    // this to check for that byte after the last row.
    mapIndefinite_ = !packet.isEmpty() && static_cast<quint8>(packet.at(0)) == 0xbf;
    if (!r.isMap() || !r.enterContainer())
        throw DataSetError(QStringLiteral("Invalid wire packet: not a packet"));
    bool kindSeen = false;
    // A value cut off by the packet's end is not looked at: Qt's value of a
    // cut-off string is not safe to read.
    const auto next = [&r]() {
        QCborValue v = QCborValue::fromCbor(r);
        // The error is tested before v is handed out, so no caller touches a value that failed to
        // decode.
        if (r.lastError() != QCborError::NoError)
            throw DataSetError(QStringLiteral("Invalid wire packet: %1").arg(r.lastError().toString()));
        return v;
    };
    while (r.lastError() == QCborError::NoError && r.hasNext()) {
        const QCborValue keyValue = next();
        // A key that is not a string becomes empty and matches no name below; its value is still
        // read, to keep the reader in step, and then dropped.
        const QString key = keyValue.isString() ? keyValue.toString() : QString();
        if (key == u"rows") {
            // Cells are decoded by field position, so the fields must be known before the first
            // row. An empty field list is refused as well.
            if (!kindSeen || fields_.isEmpty())
                throw DataSetError(QStringLiteral("Invalid wire packet: rows before the fields"));
            if (!r.isArray())
                throw DataSetError(QStringLiteral("Invalid wire packet: rows are not a list"));
            // The stream reader has not entered the array, so its offset is that of the array's
            // head, which head() now reads. From here on the stream reader is no longer used.
            at_ = qsizetype(r.currentOffset());
            rowsLeft_ = head(4, &rowsIndefinite_);
            return;
        }
        const QCborValue v = next();
        if (key == u"kind") {
            if (v.toString() != u"dataset")
                throw DataSetError(QStringLiteral("Invalid wire packet: expected a dataset packet"));
            kindSeen = true;
        } else if (key == u"fields") {
            fields_ = dataset::readPacketFields(v);
        }
    }
    // The loop can end without rows on a decoding error or at the end of the map; the error is
    // reported first, as it is the more exact cause.
    if (r.lastError() != QCborError::NoError)
        throw DataSetError(QStringLiteral("Invalid wire packet: %1").arg(r.lastError().toString()));
    throw DataSetError(QStringLiteral("Invalid wire packet: no rows"));
}

void UploadRowReader::fail(const QString& why) const
{
    throw DataSetError(QStringLiteral("Invalid wire packet: %1").arg(why));
}

quint8 UploadRowReader::peek() const
{
    if (at_ >= size_)
        fail(QStringLiteral("the packet ends too soon"));
    return static_cast<quint8>(data_[at_]);
}

// Reads an item's head of the given major type: its count or value.
quint64 UploadRowReader::head(quint8 major, bool* indefinite)
{
    // The top three bits of the first byte are the major type, the low five the count or how to
    // find it. 0x83 is an array (4) of 3; 0x19 0x01 0xF4 is an unsigned integer with two more
    // bytes, 500.
    const quint8 first = peek();
    if ((first >> 5) != major)
        fail(QStringLiteral("an item of an unexpected kind"));
    ++at_;
    const quint8 info = first & 0x1f;
    if (indefinite)
        *indefinite = false;
    if (info < 24)
        return info;
    // Indefinite length is accepted only if the caller passed a place to report it, and only for
    // strings, arrays and maps.
    if (info == 31 && indefinite && major >= 2 && major <= 5) {
        *indefinite = true;
        return 0;
    }
    // Values 28 to 30 have no meaning in CBOR, and 31 arrives here when an indefinite length is
    // not allowed.
    if (info > 27)
        fail(QStringLiteral("a malformed item"));
    const int bytes = 1 << (info - 24);
    // Checked before the loop, which reads the bytes most significant first.
    if (size_ - at_ < bytes)
        fail(QStringLiteral("the packet ends too soon"));
    quint64 v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | static_cast<quint8>(data_[at_ + i]);
    at_ += bytes;
    return v;
}

// The chunks of an indefinite text or byte string, joined.
QByteArray UploadRowReader::chunks(quint8 major)
{
    QByteArray out;
    while (peek() != 0xff) {
        // Passing nullptr demands a definite length, so chunks cannot nest, and the major type
        // must match the enclosing string.
        const quint64 n = head(major, nullptr);
        // Compared as unsigned before the narrowing to qsizetype, so a huge count cannot turn
        // negative and slip through.
        if (n > quint64(size_ - at_))
            fail(QStringLiteral("the packet ends too soon"));
        out.append(data_ + at_, qsizetype(n));
        at_ += qsizetype(n);
    }
    ++at_;
    return out;
}

void UploadRowReader::readValue(UploadValue& value, const FieldDef& field)
{
    const quint8 first = peek();
    const quint8 major = first >> 5;
    switch (major) {
    case 0:
    case 1: {
        // CBOR stores a negative number as -1 - n, so n = 499 means -500. The largest n that fits
        // qint64 still gives its minimum without overflow; beyond it the value becomes a double
        // and may lose low digits.
        const quint64 n = head(major, nullptr);
        if (n > quint64(std::numeric_limits<qint64>::max()))
            value.setDouble(major == 0 ? double(n) : -1.0 - double(n));
        else
            value.setInteger(major == 0 ? qint64(n) : -1 - qint64(n));
        break;
    }
    case 2:
    case 3: {
        bool indefinite = false;
        const quint64 n = head(major, &indefinite);
        const auto kind = major == 2 ? UploadValue::Kind::Bytes : UploadValue::Kind::Text;
        if (indefinite) {
            value.setOwned(kind, chunks(major));
        } else {
            if (n > quint64(size_ - at_))
                fail(QStringLiteral("the packet ends too soon"));
            if (kind == UploadValue::Kind::Text)
                value.setText(data_ + at_, qsizetype(n));
            else
                value.setBytes(data_ + at_, qsizetype(n));
            at_ += qsizetype(n);
        }
        // Chunks are checked after joining, so a character split between two of them is accepted.
        if (kind == UploadValue::Kind::Text && !IsUtf8(value.data(), value.size()))
            fail(QStringLiteral("text that is not UTF-8"));
        break;
    }
    case 7: {
        ++at_;
        const quint8 info = first & 0x1f;
        // 20 and 21 are false and true; 22 and 23 are null and undefined, both taken as null.
        if (info == 20 || info == 21) {
            value.setBool(info == 21);
        } else if (info == 22 || info == 23) {
            value.setNull();
        } else if (info >= 25 && info <= 27) {
            const int bytes = 1 << (info - 24);
            if (size_ - at_ < bytes)
                fail(QStringLiteral("the packet ends too soon"));
            quint64 bits = 0;
            for (int i = 0; i < bytes; ++i)
                bits = (bits << 8) | static_cast<quint8>(data_[at_ + i]);
            at_ += bytes;
            if (info == 27) {
                // The bits were assembled as a number, so copying them into a double of the same
                // size gives the value whatever the machine's byte order.
                double d;
                std::memcpy(&d, &bits, sizeof d);
                value.setDouble(d);
            } else if (info == 26) {
                const auto b32 = quint32(bits);
                float f;
                std::memcpy(&f, &b32, sizeof f);
                value.setDouble(f);
            } else {
                // Half precision, as CBOR writes small floats.
                const int exponent = int(bits >> 10) & 0x1f;
                const double mantissa = double(bits & 0x3ff);
                // With exponent 0 the value is a subnormal with no implied leading bit. Otherwise
                // 1024 supplies that bit: 0x3E00 has exponent 15 and mantissa 512, giving 1536 *
                // 2^-10 = 1.5.
                const double magnitude = exponent == 0 ? std::ldexp(mantissa, -24)
                    : exponent == 31 ? (mantissa == 0 ? std::numeric_limits<double>::infinity()
                                                      : std::numeric_limits<double>::quiet_NaN())
                                     : std::ldexp(mantissa + 1024, exponent - 25);
                value.setDouble((bits & 0x8000) ? -magnitude : magnitude);
            }
        } else {
            throw DataSetError(QStringLiteral("Field '%1' has a value of an unexpected kind").arg(field.name));
        }
        break;
    }
    // Arrays, maps and tagged items cannot be cell values.
    default:
        throw DataSetError(QStringLiteral("Field '%1' has a value of an unexpected kind").arg(field.name));
    }
    value.classify(field);
}

bool UploadRowReader::next(QVector<UploadValue>& row)
{
    // A list of indefinite length ends at a 0xff byte, a counted one when the count runs out.
    // Callers should stop at the first false: another call on an indefinite list would read on
    // past its end.
    if (rowsIndefinite_ ? peek() == 0xff : rowsLeft_ == 0) {
        if (rowsIndefinite_)
            ++at_;
        // The writer closes its map right after the rows: a packet without
        // that end was cut off.
        if (mapIndefinite_ && peek() != 0xff)
            fail(QStringLiteral("more after the rows"));
        return false;
    }
    if (!rowsIndefinite_)
        --rowsLeft_;
    const qsizetype fieldCount = fields_.size();
    row.resize(fieldCount);
    bool indefinite = false;
    const quint64 n = head(4, &indefinite);
    // A counted row is compared with the fields before any cell is read; an indefinite one can be
    // checked only as its cells go by.
    if (!indefinite && n != quint64(fieldCount))
        fail(QStringLiteral("a row does not match the fields"));
    for (qsizetype f = 0; f < fieldCount; ++f) {
        // An end byte here means the row is too short; without this test readValue() would report
        // it as a bad value of the field.
        if (indefinite && peek() == 0xff)
            fail(QStringLiteral("a row does not match the fields"));
        readValue(row[f], fields_.at(f));
    }
    if (indefinite) {
        // All fields are filled, so anything but the end byte is a surplus cell.
        if (peek() != 0xff)
            fail(QStringLiteral("a row does not match the fields"));
        ++at_;
    }
    return true;
}

} // namespace prismara
