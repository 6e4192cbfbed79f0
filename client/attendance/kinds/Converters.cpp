// The converters of the kinds whose makers' files are plain text: each turns
// one line of the maker's layout into a transaction.

#include "client/attendance/kinds/ConvertSupport.h"
#include "client/attendance/kinds/Kinds.h"

#include <QFile>
#include <QRegularExpression>

namespace prismara {

using terminals::IsDigitsOnly;
using terminals::TEmp_Trans_Rec;
using Out = QVector<TEmp_Trans_Rec>;

bool ConvertAcroprint(ReadContext& ctx, QString& FileName, const QString& SourceFile)
{
    return ConvertLines(ctx, FileName, SourceFile, [&](const QString& line, TEmp_Trans_Rec& rec, Out& out) {
        // Counts only non-empty fields, so blank and incomplete lines are passed over without an
        // error.
        if (line.split(QLatin1Char(','), Qt::SkipEmptyParts).size() < 4)
            return;
        LineFields f(line, QLatin1Char(','));
        const QString time = f.Next();
        f.Next(); // not used
        const QString badge = f.Next();
        const QString mark = f.Next();
        // Leaves before the record is touched, so a skipped line cannot disturb the date carried
        // to the lines after it.
        if (!IsDigitsOnly(badge))
            return;
        rec.SetBadge(badge);
        // The time has no separator: "0830" gives 8 * 60 + 30 = 510.
        rec.Minutes = ToInt(Chars(time, 1, 2)) * 60 + ToInt(Chars(time, 3, 2));
        // The mark decides what the line means. '#', '*' and '?' set the state of a punch, while
        // '&' marks a date line whose badge field holds the date, so 20240305 becomes the date of
        // the punches that follow. With another mark, or none, the state and date of earlier lines
        // stay in force.
        switch (mark.isEmpty() ? char16_t(0) : mark[0].unicode()) {
        case '#': rec.State = 0; break;
        case '*': rec.State = 1; break;
        case '?': rec.State = 2; break;
        case '&':
            rec.TransDate = ToInt(Chars(badge, 1, 4)) * 10000 + ToInt(Chars(badge, 5, 2)) * 100 + ToInt(Chars(badge, 7, 2));
            break;
        default: break;
        }
        // A date line carries the date in its badge field, and this comparison is what keeps it
        // from being written as a punch.
        if (rec.Badge != QString::number(rec.TransDate))
            out.append(rec);
    });
}

namespace {

// Fixed columns shared by IDTI and VP-II S files.
void FixedColumnLine(const QString& line, TEmp_Trans_Rec& rec, Out& out)
{
    // The minutes end at column 13. A shorter line, even a blank one, ends the conversion instead
    // of being skipped.
    if (line.size() < 13)
        throw ConvertError{QStringLiteral("the line is too short to hold a date and time")};
    // Columns 1-8 hold the date, 10-13 the time and 17-32 the badge, so "20240305 0830" at the
    // start gives 20240305 and 510 minutes. Columns 14-16 are ignored; in a line from VpEventLine
    // they hold the seconds and a semicolon.
    rec.TransDate = RealDate(ToInt(Chars(line, 1, 4)), ToInt(Chars(line, 5, 2)), ToInt(Chars(line, 7, 2)));
    rec.Minutes = ToInt(Chars(line, 10, 2)) * 60 + ToInt(Chars(line, 12, 2));
    rec.SetBadge(Chars(line, 17, 16));
    rec.State = 2;
    out.append(rec);
}

} // namespace

bool ConvertIdti(ReadContext& ctx, QString& FileName, const QString& SourceFile)
{
    return ConvertLines(ctx, FileName, SourceFile, FixedColumnLine);
}

bool ConvertVp(ReadContext& ctx, QString& FileName, const QString& SourceFile)
{
    return ConvertLines(ctx, FileName, SourceFile, FixedColumnLine);
}

bool ConvertSuprema(ReadContext& ctx, QString& FileName, const QString& SourceFile)
{
    // The transactions go to the file FileName names on entry. Only after success is FileName
    // pointed at the source, so a caller that needs the converted lines must remember the name it
    // passed in.
    const bool ok = ConvertLines(ctx, FileName, SourceFile, [&](const QString& line, TEmp_Trans_Rec& rec, Out& out) {
        LineFields f(line, QLatin1Char(' '));
        const QString badge = f.Next();
        // Lines with badge 0 are left out.
        if (badge == QLatin1String("0"))
            return;
        f.Next(); // not used
        const QString date = f.Next();
        const QString time = f.Next();
        rec.SetBadge(badge);
        // Taken as one yyyymmdd number without a calendar check, unlike the converters that use
        // RealDate.
        rec.TransDate = ToInt(date);
        rec.Minutes = ToInt(Chars(time, 1, 2)) * 60 + ToInt(Chars(time, 3, 2));
        rec.State = 2;
        out.append(rec);
    });
    // The monitor reads BioStar's own file.
    if (ok)
        FileName = SourceFile;
    return ok;
}

bool ConvertDuoPass(ReadContext& ctx, QString& FileName, const QString& SourceFile)
{
    return ConvertLines(ctx, FileName, SourceFile, [&](const QString& line, TEmp_Trans_Rec& rec, Out& out) {
        if (line.trimmed().isEmpty())
            return;
        LineFields f(line, QLatin1Char(','));
        f.Next(); // terminal number; the clock comes from the settings
        const QString date = f.Next().trimmed();
        const QString time = f.Next().trimmed();
        const QString badge = f.Next().trimmed();
        // Dropping the slashes turns "2024/03/05" into 20240305, which relies on the year coming
        // first and on two-digit months and days.
        rec.TransDate = ToInt(date.split(QLatin1Char('/')).join(QString()));
        const QStringList hms = time.split(QLatin1Char(':'));
        // Hours and minutes are joined and split again by value: "08:30:15" gives "0830", then
        // 830, then 8 * 60 + 30 = 510. Seconds are dropped.
        const int hhmm = ToInt(hms.value(0) + hms.value(1));
        rec.Minutes = (hhmm / 100) * 60 + hhmm % 100;
        rec.SetBadge(badge);
        rec.State = 2;
        out.append(rec);
    });
}

bool ConvertIGuard(ReadContext& ctx, QString& FileName, const QString& SourceFile)
{
    return ConvertLines(ctx, FileName, SourceFile, [&](const QString& line, TEmp_Trans_Rec& rec, Out& out) {
        QString text = line;
        // Turns the quoted separators into single characters, and the next step cuts the outer
        // quotes: "1","17" in quotes becomes 1#17.
        text.replace(QStringLiteral("\",\""), QStringLiteral("#"), Qt::CaseInsensitive);
        text = text.mid(1, text.size() - 2);
        const QStringList f = text.split(QLatin1Char('#'));
        bool isNumber = false;
        f.value(0).trimmed().toLongLong(&isNumber);
        // A blank line also ends here, since an empty first field is no number.
        if (!isNumber)
            return; // a header line
        const QString date = f.value(5);
        const QString time = f.value(6);
        const QString direction = f.value(8);
        rec.SetBadge(f.value(1));
        // The month comes first in this layout: "03/05/2024" is 5 March and becomes 20240305.
        rec.TransDate = RealDate(ToInt(Chars(date, 7, 4)), ToInt(Chars(date, 1, 2)), ToInt(Chars(date, 4, 2)));
        rec.Minutes = ToInt(Chars(time, 1, 2)) * 60 + ToInt(Chars(time, 4, 2));
        const QChar d = direction.isEmpty() ? QChar() : direction[0].toUpper();
        // Only the first letter counts, in either case. An empty or other direction gives 2.
        rec.State = d == QLatin1Char('I') ? 0 : d == QLatin1Char('O') ? 1 : 2;
        out.append(rec);
    });
}

bool ConvertHandPunch(ReadContext& ctx, QString& FileName, const QString& SourceFile)
{
    // The read already wrote transaction lines; the copy keeps them apart.
    if (!QFile::copy(SourceFile, FileName))
        ctx.error = QStringLiteral("Cannot copy \"%1\" to \"%2\"").arg(SourceFile, FileName);
    return true;
}

bool ConvertZkem(ReadContext& ctx, QString& FileName, const QString& SourceFile)
{
    static const QRegularExpression blank(QStringLiteral("\\s"));
    return ConvertLines(ctx, FileName, SourceFile, [&](const QString& line, TEmp_Trans_Rec& rec, Out& out) {
        const bool comma = line.contains(QLatin1Char(','));
        const QStringList tokens = line.split(comma ? QLatin1Char(',') : QLatin1Char('\t'));
        QStringList f;
        // Brings two layouts to one order: badge, date, time, then the state in f[3] for comma
        // files or f[4] for tab files. Empty tokens are dropped, so columns are counted by content
        // and not by position.
        for (qsizetype i = 0; i < tokens.size() && f.size() < 5; ++i) {
            const QString t = tokens[i].trimmed();
            if (t.isEmpty())
                continue;
            const qsizetype at = t.indexOf(blank);
            // "2024-03-05 08:30:00" has 19 characters and is split in two, so a tab line gives the
            // same fields whether date and time were written together or apart.
            if (t.size() > 18 && at > 0) {
                f << t.left(at) << t.mid(at + 1).trimmed(); // a date and a time written together
            } else {
                f << t;
            }
        }
        // Makes the fixed indexes below valid for short lines. An empty state still fails in ToInt
        // and ends the conversion.
        while (f.size() < 5)
            f << QString();
        // Comma lines start with the date: "20240305,17,510,0" is reordered to badge 17, date
        // 20240305, 510 minutes, state 0.
        if (comma)
            f.swapItemsAt(0, 1);
        const QString date = f[1];
        // Blank lines and short headings end here, before any number is parsed.
        if (date.size() < 8)
            return;
        // Pads to the configured width, so 17 becomes 00000017 with badgeDigits at 8. A longer
        // badge is not cut.
        const QString badge = f[0].rightJustified(ctx.badgeDigits, QLatin1Char('0'));
        if (!IsDigitsOnly(badge))
            return;
        if (date.contains(QLatin1Char('/')) || date.contains(QLatin1Char('-')))
            rec.TransDate = ToInt(Chars(date, 1, 4)) * 10000 + ToInt(Chars(date, 6, 2)) * 100 + ToInt(Chars(date, 9, 2));
        else {
            bool ok = false;
            const int v = date.toInt(&ok);
            rec.TransDate = ok ? v : 0;
        }
        // Comma files already hold the minutes of the day; tab files hold a clock time, as "08:30"
        // or "0830", and both of those give 510.
        if (comma) {
            bool ok = false;
            const int v = f[2].toInt(&ok);
            rec.Minutes = ok ? v : 0;
        } else if (f[2].contains(QLatin1Char(':'))) {
            rec.Minutes = ToInt(Chars(f[2], 1, 2)) * 60 + ToInt(Chars(f[2], 4, 2));
        } else {
            const int hhmm = ToInt(f[2]);
            rec.Minutes = (hhmm / 100) * 60 + hhmm % 100;
        }
        const int state = ToInt(comma ? f[3] : f[4]);
        rec.State = state == 0 ? 0 : state == 1 ? 1 : 2;
        rec.SetBadge(badge);
        out.append(rec);
    });
}

} // namespace prismara
