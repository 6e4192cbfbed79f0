/*
 * Stores one dataset field as a list of plain values of the field's kind beside a list of null
 * flags, both indexed by slot. Every append adds one entry to each list, which keeps them in step,
 * while set changes a slot in place. A text is an offset and a length into a shared arena: ASCII
 * takes one byte per character, other text two, and the kWide bit of the length tells them apart.
 * compare and compareTo work on these stored forms, put null before any value and treat two nulls
 * as equal.
 */
#include "platform/dataset/TypedColumn.h"
#include "platform/dataset/DataSetError.h"

#include <QLatin1StringView>
#include <limits>

namespace prismara::dataset {

namespace {

// Uses only less-than, so two values of which neither is less give 0; that includes NaN against
// any double.
template <typename T>
int order(const T& a, const T& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

int sign(int c)
{
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// The limit is 0x80 and not 0x100, so é (U+00E9) makes a text wide although Latin-1 could hold it.
// Narrow bytes are therefore the same in UTF-8 and Latin-1.
bool isAscii(QStringView text)
{
    for (QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

} // namespace

TypedColumn::TypedColumn(FieldType type) : type_(type), kind_(kindOf(type)) {}

TypedColumn::Kind TypedColumn::kindOf(FieldType type)
{
    switch (type) {
    // The unsigned 16-bit type fits as well, its largest value being 65535.
    case FieldType::Int16:
    case FieldType::UInt16:
    case FieldType::Int32:
    case FieldType::AutoInc:
        return Kind::Int32;
    case FieldType::Int64:
        return Kind::Int64;
    case FieldType::Double:
    case FieldType::Money:
        return Kind::Double;
    case FieldType::Boolean:
        return Kind::Bool;
    case FieldType::Date:
        return Kind::Date;
    case FieldType::Time:
        return Kind::Time;
    case FieldType::DateTime:
        return Kind::DateTime;
    case FieldType::Blob:
    case FieldType::Graphic:
        return Kind::Bytes;
    case FieldType::String:
    case FieldType::WideString:
    case FieldType::Memo:
    // Kept as text, so the digits stay as they were given; compare and compareTo turn them into
    // numbers when they need an order.
    case FieldType::Bcd:
        break;
    }
    return Kind::Text;
}

// --- reading ------------------------------------------------------------------

QVariant TypedColumn::value(qsizetype slot) const
{
    // A null slot still has an entry in the value list, a default or an old value, so the flag has
    // to be read first.
    if (isNull(slot))
        return QVariant();
    const size_t i = size_t(slot);
    switch (kind_) {
    case Kind::Int32: return QVariant(int(int32s_[i]));
    case Kind::Int64: return QVariant(qlonglong(int64s_[i]));
    case Kind::Double: return QVariant(doubles_[i]);
    case Kind::Bool: return QVariant(bools_[i] != 0);
    case Kind::Text: return QVariant(textAt(slot));
    case Kind::Bytes: return QVariant(bytes_[i]);
    case Kind::Date: return QVariant(dates_[i]);
    case Kind::Time: return QVariant(times_[i]);
    case Kind::DateTime: return QVariant(dateTimes_[i]);
    }
    return QVariant();
}

// For Kind::Text only, and without a look at the null flag. With the kWide bit masked off, the
// length counts UTF-16 units, not bytes.
QString TypedColumn::textAt(qsizetype slot) const
{
    const TextRef& t = texts_[size_t(slot)];
    const char* at = textData(t);
    if (t.length & kWide)
        return QString(reinterpret_cast<const QChar*>(at), qsizetype(t.length & ~kWide));
    return QString::fromLatin1(at, qsizetype(t.length));
}

bool TypedColumn::holdsRows(qsizetype rows) const
{
    size_t values = 0;
    switch (kind_) {
    case Kind::Int32: values = int32s_.size(); break;
    case Kind::Int64: values = int64s_.size(); break;
    case Kind::Double: values = doubles_.size(); break;
    case Kind::Bool: values = bools_.size(); break;
    case Kind::Text: values = texts_.size(); break;
    case Kind::Bytes: values = bytes_.size(); break;
    case Kind::Date: values = dates_.size(); break;
    case Kind::Time: values = times_.size(); break;
    case Kind::DateTime: values = dateTimes_.size(); break;
    }
    // The sign is tested first because a negative count would become a huge size_t. Only the list
    // of this column's kind is counted, as the others stay empty.
    return rows >= 0 && nulls_.size() == size_t(rows) && values == size_t(rows);
}

// --- writing ------------------------------------------------------------------

void TypedColumn::growSlot()
{
    // Only the list of this kind grows. The caller must add the null flag, or slot numbers would
    // stop matching between the two lists.
    switch (kind_) {
    case Kind::Int32: int32s_.emplace_back(); break;
    case Kind::Int64: int64s_.emplace_back(); break;
    case Kind::Double: doubles_.emplace_back(); break;
    case Kind::Bool: bools_.emplace_back(); break;
    case Kind::Text: texts_.emplace_back(); break;
    case Kind::Bytes: bytes_.emplace_back(); break;
    case Kind::Date: dates_.emplace_back(); break;
    case Kind::Time: times_.emplace_back(); break;
    case Kind::DateTime: dateTimes_.emplace_back(); break;
    }
}

void TypedColumn::appendNull()
{
    // A null takes a value entry too, so slot n is entry n in both lists.
    growSlot();
    nulls_.push_back(true);
}

void TypedColumn::append(const QVariant& coerced)
{
    growSlot();
    // The slot starts as null and set clears the flag last, so when storing a text throws, a valid
    // null slot is left behind.
    nulls_.push_back(true);
    set(size() - 1, coerced);
}

void TypedColumn::set(qsizetype slot, const QVariant& coerced)
{
    const size_t i = size_t(slot);
    if (!coerced.isValid() || coerced.isNull()) {
        // A slot that turns null keeps no text or bytes alive.
        if (kind_ == Kind::Bytes)
            bytes_[i] = QByteArray();
        // For kinds other than Bytes the old value stays in its list, and this flag alone makes
        // the slot null.
        nulls_[i] = true;
        return;
    }
    switch (kind_) {
    case Kind::Int32: int32s_[i] = qint32(coerced.toInt()); break;
    case Kind::Int64: int64s_[i] = coerced.toLongLong(); break;
    case Kind::Double: doubles_[i] = coerced.toDouble(); break;
    case Kind::Bool: bools_[i] = coerced.toBool() ? 1 : 0; break;
    case Kind::Text: storeText(slot, coerced.toString()); break;
    case Kind::Bytes: bytes_[i] = coerced.toByteArray(); break;
    case Kind::Date: dates_[i] = coerced.toDate(); break;
    case Kind::Time: times_[i] = coerced.toTime(); break;
    case Kind::DateTime: dateTimes_[i] = coerced.toDateTime(); break;
    }
    nulls_[i] = false;
}

// Every kind but Int64 goes to the 32-bit list, so call this on integer columns only and with a
// value that fits: the cast does not check the range.
void TypedColumn::appendInteger(qint64 value)
{
    if (kind_ == Kind::Int64)
        int64s_.push_back(value);
    else
        int32s_.push_back(qint32(value));
    nulls_.push_back(false);
}

void TypedColumn::appendDouble(double value)
{
    doubles_.push_back(value);
    nulls_.push_back(false);
}

void TypedColumn::appendBool(bool value)
{
    bools_.push_back(value ? 1 : 0);
    nulls_.push_back(false);
}

void TypedColumn::appendAscii(const char* text, qsizetype size)
{
    // placeText runs before either list grows, so a throw leaves both as they were. The bytes must
    // be ASCII, since they are marked narrow without being examined.
    texts_.push_back(placeText(text, size, size, false));
    nulls_.push_back(false);
}

void TypedColumn::appendText(QStringView text)
{
    // The fresh entry has no old text to overwrite, so storeTextAt takes new room in the arena.
    texts_.emplace_back();
    nulls_.push_back(false);
    storeTextAt(texts_.back(), text);
}

void TypedColumn::appendBytes(const QByteArray& bytes)
{
    bytes_.push_back(bytes);
    nulls_.push_back(false);
}

void TypedColumn::appendDate(QDate date)
{
    dates_.push_back(date);
    nulls_.push_back(false);
}

void TypedColumn::appendTime(QTime time)
{
    times_.push_back(time);
    nulls_.push_back(false);
}

void TypedColumn::appendDateTime(const QDateTime& dateTime)
{
    dateTimes_.push_back(dateTime);
    nulls_.push_back(false);
}

void TypedColumn::storeText(qsizetype slot, QStringView text)
{
    storeTextAt(texts_[size_t(slot)], text);
}

void TypedColumn::storeTextAt(TextRef& ref, QStringView text)
{
    const bool wide = !isAscii(text);
    const qsizetype bytes = wide ? text.size() * 2 : text.size();
    // The room is known only from the present length. Once "abcdef" has been overwritten by "abc",
    // a later "abcd" no longer fits and moves to the end.
    const qsizetype oldBytes = (ref.length & kWide) ? qsizetype(ref.length & ~kWide) * 2 : qsizetype(ref.length);
    // An edit that fits where the old text was overwrites it; anything else
    // goes to the end of the buffer (what it leaves behind is reclaimed when
    // the dataset is loaded again).
    const bool fits = bytes <= oldBytes && (!wide || ref.offset % 2 == 0);
    // ASCII "abcd" at an even offset takes "éà" in place, as both need 4 bytes; "éàü" needs 6 and
    // moves.
    if (fits && oldBytes > 0) {
        char* at = textBuffer_.at(ref.offset);
        if (wide)
            memcpy(at, text.utf16(), size_t(bytes));
        else
            for (qsizetype k = 0; k < text.size(); ++k)
                at[k] = char(text[k].unicode());
        ref.length = quint32(text.size()) | (wide ? kWide : 0);
        return;
    }
    if (wide) {
        ref = placeText(reinterpret_cast<const char*>(text.utf16()), bytes, text.size(), true);
        return;
    }
    if (text.size() >= qsizetype(kWide))
        throw DataSetError(QStringLiteral("The texts of one field are larger than a dataset can hold"));
    // The room is taken without a copy, because the UTF-16 source must first be narrowed to one
    // byte per character.
    const quint32 at = textBuffer_.place(nullptr, bytes, false);
    char* out = textBuffer_.at(at);
    for (qsizetype k = 0; k < text.size(); ++k)
        out[k] = char(text[k].unicode());
    ref = TextRef{at, quint32(text.size())};
}

TypedColumn::TextRef TypedColumn::placeText(const char* bytes, qsizetype byteCount, qsizetype chars, bool wide)
{
    // The length shares its 32 bits with the kWide flag, so a character count that reached the
    // flag would be misread as wide text.
    if (chars >= qsizetype(kWide))
        throw DataSetError(QStringLiteral("The texts of one field are larger than a dataset can hold"));
    return TextRef{textBuffer_.place(bytes, byteCount, wide), quint32(chars) | (wide ? kWide : 0)};
}

void TypedColumn::clear()
{
    nulls_.clear();
    int32s_.clear();
    int64s_.clear();
    doubles_.clear();
    bools_.clear();
    texts_.clear();
    // Goes together with texts_, whose offsets point into these bytes.
    textBuffer_.clear();
    bytes_.clear();
    dates_.clear();
    times_.clear();
    dateTimes_.clear();
}

void TypedColumn::squeeze()
{
    nulls_.shrink_to_fit();
    int32s_.shrink_to_fit();
    int64s_.shrink_to_fit();
    doubles_.shrink_to_fit();
    bools_.shrink_to_fit();
    texts_.shrink_to_fit();
    // Leaves the offsets as they are, so the entries of texts_ need no change.
    textBuffer_.squeeze();
    bytes_.shrink_to_fit();
    dates_.shrink_to_fit();
    times_.shrink_to_fit();
    dateTimes_.shrink_to_fit();
}

// --- comparing ----------------------------------------------------------------

int TypedColumn::compareText(qsizetype slot, QStringView other, bool caseInsensitive) const
{
    const TextRef& t = texts_[size_t(slot)];
    const char* at = textData(t);
    const Qt::CaseSensitivity cs = caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    // sign brings Qt's result to -1, 0 or 1, so compare can negate it when it swaps the sides.
    if (t.length & kWide)
        return sign(QStringView(reinterpret_cast<const QChar*>(at), qsizetype(t.length & ~kWide)).compare(other, cs));
    return sign(QLatin1StringView(at, qsizetype(t.length)).compare(other, cs));
}

// Tests the stored bytes directly, without building a QString. The null flag is not read, so the
// caller has to do that. With partial, the key "ab" matches "abc"; without it only the whole text
// does.
bool TypedColumn::textMatches(qsizetype slot, QStringView key, bool partial, Qt::CaseSensitivity cs) const
{
    const TextRef& t = texts_[size_t(slot)];
    const char* at = textData(t);
    if (t.length & kWide) {
        const QStringView have(reinterpret_cast<const QChar*>(at), qsizetype(t.length & ~kWide));
        return partial ? have.startsWith(key, cs) : have.compare(key, cs) == 0;
    }
    const QLatin1StringView have(at, qsizetype(t.length));
    return partial ? have.startsWith(key, cs) : have.compare(key, cs) == 0;
}

double TypedColumn::decimalAt(qsizetype slot) const
{
    return textAt(slot).toDouble();
}

int TypedColumn::compare(qsizetype a, qsizetype b, bool caseInsensitive) const
{
    const bool nullA = isNull(a);
    const bool nullB = isNull(b);
    if (nullA || nullB)
        return nullA == nullB ? 0 : (nullA ? -1 : 1);
    const size_t i = size_t(a), j = size_t(b);
    switch (kind_) {
    case Kind::Int32: return order(int32s_[i], int32s_[j]);
    case Kind::Int64: return order(int64s_[i], int64s_[j]);
    case Kind::Double: return order(doubles_[i], doubles_[j]);
    case Kind::Bool: return order(bools_[i], bools_[j]);
    case Kind::Bytes: return sign(bytes_[i].compare(bytes_[j]));
    case Kind::Date: return order(dates_[i], dates_[j]);
    case Kind::Time: return order(times_[i], times_[j]);
    case Kind::DateTime: return order(dateTimes_[i], dateTimes_[j]);
    case Kind::Text:
        // As text "10" would come before "9"; as numbers it comes after. The case flag plays no
        // part here.
        if (type_ == FieldType::Bcd)
            return order(decimalAt(a), decimalAt(b));
        // compareText takes its other side as UTF-16, so a wide text can be passed without
        // conversion. When b is wide it goes there, whatever form a has.
        if (texts_[j].length & kWide) {
            const TextRef& t = texts_[j];
            return compareText(a, QStringView(reinterpret_cast<const QChar*>(textData(t)),
                                              qsizetype(t.length & ~kWide)), caseInsensitive);
        }
        // Both are narrow here, so the bytes are compared as they lie, with no UTF-16 copy.
        if (!(texts_[i].length & kWide)) {
            const TextRef& x = texts_[i];
            const TextRef& y = texts_[j];
            return sign(QLatin1StringView(textData(x), qsizetype(x.length))
                            .compare(QLatin1StringView(textData(y), qsizetype(y.length)),
                                     caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive));
        }
        // What remains is a wide and b narrow: the sides are swapped to pass a as the UTF-16 one,
        // and the result is negated to undo the swap.
        return -compareText(b, QStringView(reinterpret_cast<const QChar*>(textData(texts_[i])),
                                           qsizetype(texts_[i].length & ~kWide)), caseInsensitive);
    }
    return 0;
}

bool TypedColumn::sameAs(qsizetype slot, const QVariant& coerced) const
{
    const bool nullB = !coerced.isValid() || coerced.isNull();
    if (isNull(slot) || nullB)
        return isNull(slot) == nullB;
    // Exact text even for Bcd: "1.0" and "1.00" differ here, although compareTo gives 0 for them.
    if (kind_ == Kind::Text)
        return compareText(slot, coerced.toString(), false) == 0;
    // Through order, NaN would equal every number; with == it equals none.
    if (kind_ == Kind::Double)
        return doubles_[size_t(slot)] == coerced.toDouble();
    return compareTo(slot, coerced, false) == 0;
}

int TypedColumn::compareTo(qsizetype slot, const QVariant& coerced, bool caseInsensitive) const
{
    const bool nullA = isNull(slot);
    const bool nullB = !coerced.isValid() || coerced.isNull();
    if (nullA || nullB)
        return nullA == nullB ? 0 : (nullA ? -1 : 1);
    const size_t i = size_t(slot);
    switch (kind_) {
    // Compared in 64 bits so that the other value is not cut: a stored 1 against 4294967297 gives
    // -1, where a 32-bit cast would make them equal.
    case Kind::Int32: return order(qint64(int32s_[i]), coerced.toLongLong());
    case Kind::Int64: return order(int64s_[i], coerced.toLongLong());
    case Kind::Double: return order(doubles_[i], coerced.toDouble());
    case Kind::Bool: return order(bools_[i] != 0, coerced.toBool());
    case Kind::Bytes: return sign(bytes_[i].compare(coerced.toByteArray()));
    case Kind::Date: return order(dates_[i], coerced.toDate());
    case Kind::Time: return order(times_[i], coerced.toTime());
    case Kind::DateTime: return order(dateTimes_[i], coerced.toDateTime());
    case Kind::Text:
        // Ordered by number as in compare, so a given value falls among sorted rows where an equal
        // stored one would.
        if (type_ == FieldType::Bcd)
            return order(decimalAt(slot), coerced.toString().toDouble());
        return compareText(slot, coerced.toString(), caseInsensitive);
    }
    return 0;
}

} // namespace prismara::dataset
