/*
 * Brings loosely typed values into one storage form per field type and compares values held in
 * that form. coerceValue settles nulls first, then picks a converter by field type; a converter
 * that cannot make a proper value throws through badValue, so no half-converted value comes back.
 * The name table serves both directions between a type and its wire name.
 */
#include "platform/dataset/FieldDef.h"
#include "platform/dataset/DataSetError.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

namespace prismara::dataset {

namespace {

// Both name lookups scan this table, so a written name reads back as the same type. The size is
// spelled out: a new FieldType needs a row here and a larger count.
constexpr std::array<std::pair<FieldType, const char*>, 17> kTypeNames{{
    {FieldType::String, "string"},     {FieldType::WideString, "widestring"},
    {FieldType::Int16, "int16"},       {FieldType::UInt16, "uint16"},
    {FieldType::Int32, "int32"},       {FieldType::Int64, "int64"},
    {FieldType::AutoInc, "autoinc"},   {FieldType::Double, "double"},
    {FieldType::Money, "money"},       {FieldType::Bcd, "bcd"},
    {FieldType::Boolean, "boolean"},   {FieldType::Date, "date"},
    {FieldType::Time, "time"},         {FieldType::DateTime, "datetime"},
    {FieldType::Blob, "blob"},         {FieldType::Memo, "memo"},
    {FieldType::Graphic, "graphic"},
}};

// Cuts the value to 40 characters, so a long text does not swamp the message. It never returns,
// which is why toBoolean and coerceValue can end with it.
[[noreturn]] void badValue(const FieldDef& field, const QVariant& value)
{
    QString shown = value.toString();
    if (shown.size() > 40)
        shown = shown.left(40) + QStringLiteral("...");
    throw DataSetError(QStringLiteral("'%1' is not a valid value for field '%2'").arg(shown, field.name));
}

// Takes whole numbers within low..high only. Text is trimmed and must parse completely: " 42 "
// gives 42, while "4x" and an empty text are refused.
QVariant toInteger(const FieldDef& field, const QVariant& value, qint64 low, qint64 high)
{
    bool ok = false;
    qint64 n = 0;
    switch (value.typeId()) {
    // Checked before the cast, because casting a double outside the 64-bit range is undefined. 3.0
    // passes; 3.5, NaN and infinity do not.
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        // high + 1: the largest 64-bit integer rounds up to 2^63 as a double.
        if (!std::isfinite(d) || d != std::floor(d) || d < double(low) || d >= double(high) + 1.0)
            badValue(field, value);
        n = qint64(d);
        ok = true;
        break;
    }
    case QMetaType::Bool:
        n = value.toBool() ? 1 : 0;
        ok = true;
        break;
    case QMetaType::QString:
        n = value.toString().trimmed().toLongLong(&ok);
        break;
    default:
        n = value.toLongLong(&ok);
    }
    if (!ok || n < low || n > high)
        badValue(field, value);
    // Only Int64 is stored as a 64-bit value. The other ranges, up to 65535 for UInt16, fit an
    // int.
    if (field.type == FieldType::Int64)
        return QVariant(n);
    return QVariant(int(n));
}

QVariant toDouble(const FieldDef& field, const QVariant& value)
{
    bool ok = false;
    const double d = value.typeId() == QMetaType::QString ? value.toString().trimmed().toDouble(&ok)
                                                          : value.toDouble(&ok);
    // Text such as "inf" or "nan" parses as a double, so finiteness is checked too. A NaN has no
    // order, and compareValues would call it equal to every number.
    if (!ok || !std::isfinite(d))
        badValue(field, value);
    return QVariant(d);
}

QVariant toDecimalText(const FieldDef& field, const QVariant& value)
{
    static const QRegularExpression decimal(QStringLiteral("^[-+]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    QString text;
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
        const double d = value.toDouble();
        if (!std::isfinite(d))
            badValue(field, value);
        // A double is rounded to the field's scale: 12.5 becomes "12.50" with decimals 2 and
        // "12.5000" with none set. The 'f' format avoids an exponent, which the pattern below
        // refuses.
        text = QString::number(d, 'f', field.decimals > 0 ? field.decimals : 4);
    } else {
        text = value.toString().trimmed();
    }
    if (!decimal.match(text).hasMatch())
        badValue(field, value);
    // The plus sign goes first so that the next test sees the bare point: "+.5" becomes ".5", then
    // "0.5". Likewise "-.5" becomes "-0.5" and "7." becomes "7". Trailing zeros stay as written.
    if (text.startsWith(QLatin1Char('+')))
        text.remove(0, 1);
    if (text.startsWith(QLatin1Char('.')))
        text.prepend(QLatin1Char('0'));
    else if (text.startsWith(QStringLiteral("-.")))
        text.insert(1, QLatin1Char('0'));
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return QVariant(text);
}

QVariant toBoolean(const FieldDef& field, const QVariant& value)
{
    // Text must be one of the listed words in any letter case, so "yes" is refused. Other types
    // follow QVariant's own conversion, where a nonzero number is true.
    if (value.typeId() == QMetaType::QString) {
        const QString t = value.toString().trimmed().toLower();
        if (t == QLatin1String("true") || t == QLatin1String("1") || t == QLatin1String("t"))
            return QVariant(true);
        if (t == QLatin1String("false") || t == QLatin1String("0") || t == QLatin1String("f"))
            return QVariant(false);
        badValue(field, value);
    }
    if (value.canConvert<bool>())
        return QVariant(value.toBool());
    badValue(field, value);
}

QVariant toDate(const FieldDef& field, const QVariant& value)
{
    QDate d;
    if (value.typeId() == QMetaType::QDate)
        d = value.toDate();
    else if (value.typeId() == QMetaType::QDateTime)
        d = value.toDateTime().date();
    else {
        // The first ten characters hold an ISO date, so a text with a time behind it is accepted
        // and the time dropped. The compact form without dashes is tried on the whole text.
        const QString t = value.toString().trimmed();
        d = QDate::fromString(t.left(10), Qt::ISODate);
        if (!d.isValid())
            d = QDate::fromString(t, QStringLiteral("yyyyMMdd"));
    }
    if (!d.isValid())
        badValue(field, value);
    return QVariant(d);
}

QVariant toTime(const FieldDef& field, const QVariant& value)
{
    QTime t;
    if (value.typeId() == QMetaType::QTime)
        t = value.toTime();
    else if (value.typeId() == QMetaType::QDateTime)
        t = value.toDateTime().time();
    else {
        const QString s = value.toString().trimmed();
        // Tries the form with fractions of a second first, then the plain one.
        t = QTime::fromString(s, Qt::ISODateWithMs);
        if (!t.isValid())
            t = QTime::fromString(s, Qt::ISODate);
    }
    if (!t.isValid())
        badValue(field, value);
    return QVariant(t);
}

QVariant toDateTime(const FieldDef& field, const QVariant& value)
{
    QDateTime dt;
    if (value.typeId() == QMetaType::QDateTime)
        dt = value.toDateTime();
    else if (value.typeId() == QMetaType::QDate)
        dt = value.toDate().startOfDay();
    else {
        QString s = value.toString().trimmed();
        // Runs after trimming, so only blanks inside the text turn into the ISO separator.
        s.replace(QLatin1Char(' '), QLatin1Char('T'));
        dt = QDateTime::fromString(s, Qt::ISODateWithMs);
        if (!dt.isValid()) {
            const QDate d = QDate::fromString(s, Qt::ISODate);
            if (d.isValid())
                dt = d.startOfDay();
        }
    }
    if (!dt.isValid())
        badValue(field, value);
    return QVariant(dt);
}

} // namespace

QString fieldTypeName(FieldType type)
{
    for (const auto& [t, name] : kTypeNames)
        if (t == type)
            return QString::fromLatin1(name);
    return QString();
}

// The match is exact, letter case included. *type is written only on success, so after a failure
// it keeps what the caller had in it.
bool fieldTypeFromName(const QString& name, FieldType* type)
{
    for (const auto& [t, n] : kTypeNames)
        if (name == QLatin1String(n)) {
            *type = t;
            return true;
        }
    return false;
}

QVariant coerceValue(const FieldDef& field, const QVariant& value)
{
    // A typed null and an invalid value both end as the same empty QVariant, and no converter has
    // to deal with nulls.
    if (!value.isValid() || value.isNull())
        return QVariant();
    switch (field.type) {
    case FieldType::String:
    case FieldType::WideString:
    case FieldType::Memo:
        // Bytes given to a text field are read as UTF-8; the blob case below does the reverse for
        // text.
        if (value.typeId() == QMetaType::QByteArray)
            return QVariant(QString::fromUtf8(value.toByteArray()));
        return QVariant(value.toString());
    case FieldType::Int16:
        return toInteger(field, value, std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max());
    case FieldType::UInt16:
        return toInteger(field, value, 0, std::numeric_limits<quint16>::max());
    case FieldType::Int32:
    case FieldType::AutoInc:
        return toInteger(field, value, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
    case FieldType::Int64:
        return toInteger(field, value, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max());
    case FieldType::Double:
    case FieldType::Money:
        return toDouble(field, value);
    case FieldType::Bcd:
        return toDecimalText(field, value);
    case FieldType::Boolean:
        return toBoolean(field, value);
    case FieldType::Date:
        return toDate(field, value);
    case FieldType::Time:
        return toTime(field, value);
    case FieldType::DateTime:
        return toDateTime(field, value);
    case FieldType::Blob:
    case FieldType::Graphic:
        if (value.typeId() == QMetaType::QString)
            return QVariant(value.toString().toUtf8());
        return QVariant(value.toByteArray());
    }
    // Reached only by a type value outside the enumerators, as each of them returns above.
    badValue(field, value);
}

bool sameValue(const QVariant& a, const QVariant& b)
{
    const bool nullA = !a.isValid() || a.isNull();
    const bool nullB = !b.isValid() || b.isNull();
    // With a null on either side the answer is settled here: a typed null equals an invalid value,
    // and null differs from an empty string that is not null.
    if (nullA || nullB)
        return nullA == nullB;
    return a == b;
}

int compareValues(const QVariant& a, const QVariant& b, bool caseInsensitive)
{
    const bool nullA = !a.isValid() || a.isNull();
    const bool nullB = !b.isValid() || b.isNull();
    if (nullA || nullB)
        return nullA == nullB ? 0 : (nullA ? -1 : 1);
    // Strings are compared apart from the rest because QVariant::compare has no option to ignore
    // case.
    if (a.typeId() == QMetaType::QString && b.typeId() == QMetaType::QString) {
        const int c = QString::compare(a.toString(), b.toString(),
                                       caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    const QPartialOrdering order = QVariant::compare(a, b);
    if (order == QPartialOrdering::Less)
        return -1;
    if (order == QPartialOrdering::Greater)
        return 1;
    // Covers equal values and also pairs that QVariant cannot order, which therefore sort as
    // equal.
    return 0;
}

} // namespace prismara::dataset
