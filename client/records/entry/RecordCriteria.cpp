/*
 * Turns a field, an operator and typed text into one SQL comparison. CriteriaClause checks the
 * operator, quotes the column and lets the field's type pick the value's form: a lower-case
 * pattern, a bare decimal or a text literal. JoinCriteria chains the finished clauses. No state is
 * kept between calls, and a refused operator or number leaves as std::invalid_argument.
 */
#include "client/records/entry/RecordCriteria.h"

#include "client/session/SqlLiterals.h"

#include <QRegularExpression>
#include <stdexcept>

namespace prismara {

namespace {

// Logical fields count as numbers, so outside "Like" they are compared with a bare number and a
// word such as "true" is refused.
bool IsNumberType(int type)
{
    return type == kTypeNumber || type == kTypeBigNumber || type == kTypeAutoIncrement || type == kTypeLogical;
}

// The number a typed text stands for, in decimal; empty when it is none.
// Whole numbers may be written in hexadecimal after "$", "x" or "0x".
QString NumberText(const QString& typed)
{
    const QString t = typed.trimmed();
    static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+(\\.[0-9]+)?$"));
    if (decimal.match(t).hasMatch())
        return t.startsWith(u'+') ? t.mid(1) : t;
    static const QRegularExpression hex(QStringLiteral("^([+-]?)(\\$|0x|x)([0-9a-f]+)$"),
                                        QRegularExpression::CaseInsensitiveOption);
    const auto m = hex.match(t);
    if (m.hasMatch()) {
        bool ok = false;
        // "-$1F" gives -31. The digits must fit a signed 64-bit number; a longer value leaves ok
        // false and ends as no number.
        const qlonglong v = m.captured(3).toLongLong(&ok, 16);
        if (ok)
            return (m.captured(1) == u"-" ? QStringLiteral("-") : QString()) + QString::number(v);
    }
    return {};
}

} // namespace

const QStringList& CriteriaOperators()
{
    static const QStringList ops{QStringLiteral("Like"), QStringLiteral("="),  QStringLiteral("<"), QStringLiteral(">"),
                                 QStringLiteral("<="),   QStringLiteral(">="), QStringLiteral("<>")};
    return ops;
}

QString QuotedColumn(const QString& name)
{
    QString doubled = name;
    doubled.replace(u'"', QStringLiteral("\"\""));
    return u'"' + doubled + u'"';
}

QString CriteriaClause(const EntryField& field, const QString& op, const QString& value)
{
    // The operator goes into the statement unquoted, so only the listed ones may pass.
    if (!CriteriaOperators().contains(op, Qt::CaseInsensitive))
        throw std::invalid_argument("unknown operator");
    const QString column = QuotedColumn(field.name);
    const bool like = op.compare(QStringLiteral("Like"), Qt::CaseInsensitive) == 0;
    if (like) {
        QString pattern = value.trimmed().toLower();
        pattern.replace(u'*', u'%');
        // "Ali*Om" becomes "%ali%om%"; an empty value becomes "%%", which matches any text that is
        // not null.
        pattern = u'%' + pattern + u'%';
        // Both engines compare the column's text form in lower case (numbers
        // and dates as text: PostgreSQL has no LOWER of them).
        const bool typed = IsNumberType(field.dataType) || field.dataType == kTypeDate || field.dataType == kTypeTime;
        const QString text = typed
                                 ? QStringLiteral("CAST(%1 AS VARCHAR(40))").arg(column)
                                 : QStringLiteral("LOWER(%1)").arg(column);
        return QStringLiteral("(%1 LIKE %2)").arg(text, SqlTextLiteral(pattern));
    }
    if (IsNumberType(field.dataType)) {
        const QString number = NumberText(value);
        if (number.isEmpty())
            throw std::invalid_argument("not a number");
        return QStringLiteral("(%1 %2 %3)").arg(column, op, number);
    }
    return QStringLiteral("(%1 %2 %3)").arg(column, op, SqlTextLiteral(value.trimmed()));
}

QString JoinCriteria(const QString& criteria, const QString& clause)
{
    // Each clause brings its own parentheses, so joining cannot change how it is read. The first
    // clause stands alone, without a leading "and".
    return criteria.isEmpty() ? clause : criteria + QStringLiteral(" and ") + clause;
}

} // namespace prismara
