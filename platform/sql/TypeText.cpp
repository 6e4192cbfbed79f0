/*
 * Turns the text of a column type into ADO terms in two steps: it is split into a lower-case base
 * name and arguments, and the base then runs through a chain of comparisons that fills a
 * ColumnInfo. T-SQL names and other engines' names for the same kind of type share a branch. The
 * order of the chain matters for varchar, whose max form has to be caught first.
 */
#include "platform/sql/TypeText.h"

#include <QRegularExpression>

namespace prismara::sql {

TypeText ParseTypeText(const QString& text)
{
    TypeText out;
    const QString t = text.trimmed();
    const qsizetype open = t.indexOf(u'(');
    // simplified() turns runs of blanks into one, so "Double  Precision" becomes "double
    // precision". Text after the closing parenthesis is dropped: "timestamp(3) without time zone"
    // has base timestamp and argument 3.
    out.base = (open < 0 ? t : t.left(open)).simplified().toLower();
    if (open >= 0) {
        // Without a closing parenthesis the arguments run to the end of the text.
        const qsizetype close = t.indexOf(u')', open);
        for (const QString& a : t.mid(open + 1, (close < 0 ? t.size() : close) - open - 1).split(u','))
            out.args.append(a.trimmed());
    }
    return out;
}

void DescribeType(const TypeText& type, ColumnInfo& c)
{
    const QString& b = type.base;
    const auto arg = [&](int i, int def) {
        // An argument that is absent or no number, such as max, gives the default.
        bool ok = false;
        const int v = type.args.value(i).toInt(&ok);
        return ok ? v : def;
    };
    const bool isMax = type.args.value(0).compare(u"max", Qt::CaseInsensitive) == 0;
    // Clears what the caller's struct held, so a branch sets only the sizes its type has. identity
    // is not reset here.
    c.maxLength = c.precision = c.scale = -1;
    if (b == u"bit" || b == u"boolean" || b == u"bool" || b == u"prismara_bit") {
        c.adoType = AdoType::Boolean;
    } else if (b == u"tinyint" || b == u"prismara_tinyint") {
        c.adoType = AdoType::UnsignedTinyInt;
        c.precision = 3;
    } else if (b == u"smallint" || b == u"int2") {
        c.adoType = AdoType::SmallInt;
        c.precision = 5;
    } else if (b == u"int" || b == u"integer" || b == u"int4" || b == u"mediumint") {
        c.adoType = AdoType::Integer;
        c.precision = 10;
    } else if (b == u"bigint" || b == u"int8") {
        c.adoType = AdoType::BigInt;
        c.precision = 19;
    } else if (b == u"money" || b == u"smallmoney" || b == u"currency" || b == u"prismara_money") {
        c.adoType = AdoType::Currency;
        c.precision = 19;
    } else if (b == u"float" || b == u"double" || b == u"double precision" || b == u"float8") {
        c.adoType = AdoType::Double;
        c.precision = 15;
    } else if (b == u"real" || b == u"single" || b == u"float4") {
        c.adoType = AdoType::Single;
        c.precision = 7;
    } else if (b == u"numeric" || b == u"decimal") {
        c.adoType = AdoType::Numeric;
        // numeric(15) gives precision 15 and scale 0; a bare numeric gives 18 and 0.
        c.precision = arg(0, 18);
        c.scale = arg(1, 0);
    } else if (b == u"datetime" || b == u"smalldatetime" || b == u"datetime2" || b.startsWith(u"timestamp")) {
        c.adoType = AdoType::DBTimeStamp;
    } else if (b == u"date") {
        c.adoType = AdoType::DBDate;
    } else if (b == u"time" || b.startsWith(u"time ")) {
        c.adoType = AdoType::DBTime;
    } else if ((b == u"varchar" || b == u"nvarchar" || b == u"character varying") && isMax) {
        // This branch has to come before the plain varchar one, where max would fail to convert
        // and give a length of 0.
        c.adoType = AdoType::LongVarChar;
        c.maxLength = 2147483647;
    } else if (b == u"varchar" || b == u"nvarchar" || b == u"character varying" || b == u"varwchar") {
        c.adoType = AdoType::VarChar;
        c.maxLength = arg(0, 0);
    } else if (b == u"char" || b == u"nchar" || b == u"character" || b == u"bpchar" || b == u"wchar") {
        c.adoType = AdoType::Char;
        c.maxLength = arg(0, 1);
    } else if (b == u"text" || b == u"ntext" || b == u"clob" || b == u"memo" || b == u"longvarchar"
               || b == u"longvarwchar") {
        c.adoType = AdoType::LongVarChar;
        c.maxLength = 2147483647;
    } else if (b == u"blob" || b == u"varbinary" || b == u"binary" || b == u"image" || b == u"bytea"
               || b == u"oleobject" || b == u"longvarbinary") {
        c.adoType = AdoType::Binary;
        c.maxLength = 0;
    } else if (b == u"uniqueidentifier" || b == u"guid" || b == u"uuid") {
        c.adoType = AdoType::Guid;
    } else if (b == u"autoinc" || b == u"counter") {
        c.adoType = AdoType::Integer;
        c.precision = 10;
        c.identity = true;
    } else {
        // An unknown base is reported as Empty, with all three sizes left at -1.
        c.adoType = AdoType::Empty;
    }
}

} // namespace prismara::sql
