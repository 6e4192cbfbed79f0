/*
 * Builds the pieces of a card listing: the SQL with its filter conditions, the grid places of the
 * filter controls and a report laid out over a data set. The append functions extend a list of
 * conditions, the form that CardReportSql joins with AND behind the user's own condition. Filter
 * values go into the SQL as text, so each kind is checked or turned into a literal first, and a
 * number, date or column name that does not fit throws CardFilterError.
 */
#include "client/carddesign/cardreport/CardReportQuery.h"

#include "client/carddesign/DesignStore.h"
#include "framework/core/IntDates.h"
#include "framework/core/Rounding.h"

#include <QDate>
#include <QDateTime>
#include <QImage>
#include <QLocale>
#include <QRegularExpression>

namespace prismara {
namespace {

using namespace report;

QString IsoDate(const QDate& date)
{
    return SqlTextLiteral(QLocale::c().toString(date, QStringLiteral("yyyy-MM-dd")));
}

QDate DateOfYmd(int ymd)
{
    return QDate(ymd / 10000, ymd / 100 % 100, ymd % 100);
}

// A whole day: engines that keep a time with the date still match.
QString DayCondition(const QString& column, const QDate& day)
{
    return QStringLiteral("(%1 >= %2 AND %1 < %3)").arg(column, IsoDate(day), IsoDate(day.addDays(1)));
}

void SetRect(TfrxView& view, double left, double top, double width, double height)
{
    view.Left = left;
    view.Top = top;
    view.Width = width;
    view.Height = height;
}

} // namespace

QString ControlBaseName(const QString& column)
{
    QString name = column;
    name.replace(u' ', u'_').replace(u'#', u'_');
    return name;
}

QStringList FillValueListCombo(const QString& valueListText)
{
    // The server joins the items with "|"; an escaped "\|" separates as well.
    static const QRegularExpression separator(QStringLiteral("\\\\?\\|"));
    // "1.Red|2.Blue" gives Red and Blue: the part after the dot is the item, and a piece without a
    // dot or with a blank item is dropped.
    QStringList items;
    for (const QString& piece : valueListText.split(separator)) {
        const QStringList parts = piece.trimmed().split(u'.');
        if (parts.size() > 1 && !parts[1].trimmed().isEmpty())
            items << parts[1];
    }
    return items;
}

// A bracket inside the name would end or nest the quoted identifier, so such names are refused,
// not escaped.
QString BracketedColumnName(const QString& column)
{
    if (column.isEmpty() || column.contains(u'[') || column.contains(u']') || column.contains(u'\'') ||
        column.contains(u'"') || column.contains(u';'))
        throw CardFilterError("not a column name: " + column.toStdString());
    return u'[' + column + u']';
}

void AppendFilterConditions(QStringList& conditions, const QList<CardFilterValue>& filters)
{
    static const QRegularExpression wholeNumber(QStringLiteral("^-?[0-9]+$"));
    // Collected apart so that a filter that throws leaves the caller's list unchanged.
    QStringList collected;
    for (const CardFilterValue& filter : filters) {
        const QString column = BracketedColumnName(filter.Column);
        const QString text = filter.Text.trimmed();
        switch (filter.DataType) {
        case kFilterBoolean:
            // An unticked box sets no condition; it does not ask for 0.
            if (filter.Checked)
                collected << column + QStringLiteral(" = 1");
            break;
        case kFilterNumber:
        case kFilterDecimal:
        case kFilterPicture:
            if (text.isEmpty())
                break;
            // The digits go into the SQL without quotes, so nothing but an optional minus and 0-9
            // may pass.
            if (!wholeNumber.match(text).hasMatch())
                throw CardFilterError("not a whole number for " + filter.Column.toStdString());
            collected << column + QStringLiteral(" = ") + text;
            break;
        case kFilterDate: {
            if (text.isEmpty())
                break;
            const QDate day = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
            if (!day.isValid())
                throw CardFilterError("not a date for " + filter.Column.toStdString());
            collected << DayCondition(column, day);
            break;
        }
        case kFilterText:
        case kFilterTime:
        case kFilterList:
            // Text is compared with its outer spaces kept, time and list values trimmed; all-blank
            // text sets no condition.
            if (!text.isEmpty())
                collected << column + QStringLiteral(" = ") + SqlTextLiteral(filter.DataType == kFilterText ? filter.Text : text);
            break;
        default:
            break;
        }
    }
    conditions << collected;
}

// Either end is open when its date is 0 or less. The last day counts in full: dateTo 20240131
// becomes "before 2024-02-01", so times on the 31st match.
void AppendCardDateConditions(QStringList& conditions, int dateFrom, int dateTo)
{
    const QString column = QStringLiteral("[Card_Date]");
    if (dateFrom > 0)
        conditions << column + QStringLiteral(" >= ") + IsoDate(DateOfYmd(dateFrom));
    if (dateTo > 0)
        conditions << column + QStringLiteral(" < ") + IsoDate(DateOfYmd(dateTo).addDays(1));
}

QString CardReportSql(const QString& tableName, const QStringList& columns, int userId,
                      const QStringList& conditions)
{
    QStringList list;
    for (const QString& column : columns)
        list << BracketedColumnName(column);
    // The user condition is in the list from the start, so WHERE is never empty, even without
    // filters.
    QStringList where{QStringLiteral("([User_ID] = %1)").arg(userId)};
    where << conditions;
    // One arg call with all three strings fills the places in a single pass, so a "%1" inside a
    // column name is not taken for a place.
    return QStringLiteral("SELECT %1 FROM %2 WHERE %3")
        .arg(list.isEmpty() ? QStringLiteral("*") : list.join(u','), BracketedTableName(tableName),
             where.join(QStringLiteral(" AND ")));
}

// Cells run three to a row. k = 4 is row 1, column 1: top 30, label at 310 and control at 420;
// right to left in an area 800 wide they are at 395 and 280. k must not be negative, as it indexes
// the tables.
CardFilterPlace FilterCellPlace(int k, bool rightToLeft, int areaWidth)
{
    static const int ltrLabel[] = {5, 310, 575};
    static const int ltrControl[] = {110, 420, 680};
    static const int rtlLabel[] = {120, 405, 625};
    static const int rtlControl[] = {230, 520, 730};
    const int column = k % 3;
    const int row = k / 3;
    CardFilterPlace place;
    place.Top = row == 0 ? 5 : 30 * row;
    place.LabelLeft = rightToLeft ? areaWidth - rtlLabel[column] : ltrLabel[column];
    place.ControlLeft = rightToLeft ? areaWidth - rtlControl[column] : ltrControl[column];
    return place;
}

bool IsHijriColumn(const QString& column)
{
    return column.startsWith(QLatin1String("A_"), Qt::CaseInsensitive);
}

// Text that is blank, not shaped like 1445-09-05 or without a valid result comes back unchanged.
// Otherwise the dashes are dropped to give 14450905, SwapCalendarYMD converts that number, and the
// result is split as in DateOfYmd.
QString GregorianFilterDate(const QString& text, bool hijri)
{
    if (!hijri || text.isEmpty())
        return text;
    static const QRegularExpression shape(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    if (!shape.match(text).hasMatch())
        return text;
    QString digits = text;
    digits.remove(u'-');
    const int gregorian = SwapCalendarYMD(digits.toInt());
    const QDate out(gregorian / 10000, gregorian / 100 % 100, gregorian % 100);
    return out.isValid() ? out.toString(QStringLiteral("yyyy-MM-dd")) : text;
}

QString RecordCountText(int count, const QString& recordFoundText)
{
    return QString::number(count) + recordFoundText;
}

TfrxReport BuildCardListReport(const QString& tableName, const QList<CardReportColumn>& columns,
                               const QString& logoFile)
{
    TfrxReport report;
    report.DataSets << kCardReportDataSet;
    TfrxReportPage& page = report.addPage();
    page.setStandardPaper(kPaperA4, PageOrientation::Portrait);
    page.LeftMargin = page.RightMargin = page.TopMargin = page.BottomMargin = 5;

    TfrxBand& title = page.addBand(BandKind::ReportTitle, 80);
    TfrxPictureView& logo = title.add<TfrxPictureView>();
    logo.Align = ViewAlign::Left;
    SetRect(logo, 0, 0, 100, 80);
    logo.Stretched = logo.Center = true;
    if (!logoFile.isEmpty()) {
        const QImage image(logoFile);
        if (!image.isNull())
            logo.setPicture(image);
    }
    // Millimetres to 96 dpi pixels: A4 less two 5 mm margins is 200 mm, about 756, which puts the
    // 300-wide name at about 228.
    const double pageWidth = (page.PaperWidth - page.LeftMargin - page.RightMargin) * 96 / 25.4;
    TfrxMemoView& name = title.add<TfrxMemoView>();
    SetRect(name, (pageWidth - 300) / 2, 30, 300, 20);
    name.Text = tableName;
    name.HAlign = TextHAlign::Center;
    name.Font.Size = 14;
    TfrxMemoView& count = title.add<TfrxMemoView>();
    count.Align = ViewAlign::Left;
    SetRect(count, 0, 40, 300, 20);
    count.Text = QStringLiteral("[RecordCount]");
    count.Font.Size = 10;

    // Three columns get 233 each; with none the width is 0, which avoids a division by zero.
    const double w = columns.isEmpty() ? 0 : double(RoundHalfEven(700.0 / columns.size()));
    TfrxBand& header = page.addBand(BandKind::PageHeader, 20);
    // header and data are both held by reference while cells are added, so addBand must not move
    // the earlier bands.
    TfrxBand& data = page.addBand(BandKind::MasterData, 20, kCardReportDataSet);
    data.Top = 100;
    for (int i = 0; i < columns.size(); ++i) {
        TfrxMemoView& caption = header.add<TfrxMemoView>();
        // Header and data cells share i * w and w, which keeps captions above their columns.
        SetRect(caption, i * w, 0, w, 20);
        caption.Text = columns[i].Name;
        caption.HAlign = TextHAlign::Right;
        caption.Color = Qt::yellow;
        caption.Frame.setAll(true);
        caption.Font.Style = FontBold;
        caption.Font.Size = 11;
        if (columns[i].Blob) {
            TfrxPictureView& picture = data.add<TfrxPictureView>();
            SetRect(picture, i * w, 0, w, 20);
            picture.DataSet = kCardReportDataSet;
            picture.DataField = columns[i].Name;
            picture.Stretched = picture.Center = true;
            picture.Frame.setAll(true);
        } else {
            TfrxMemoView& value = data.add<TfrxMemoView>();
            SetRect(value, i * w, 0, w, 20);
            value.DataSet = kCardReportDataSet;
            value.DataField = columns[i].Name;
            value.HAlign = TextHAlign::Right;
            value.Frame.setAll(true);
        }
    }
    TfrxBand& footer = page.addBand(BandKind::PageFooter, 20);
    TfrxMemoView& stamp = footer.add<TfrxMemoView>();
    stamp.Align = ViewAlign::Left;
    SetRect(stamp, 0, 0, 400, 20);
    stamp.Font.Size = 8;
    // The time the report is built, not the time it is printed.
    const QDateTime now = QDateTime::currentDateTime();
    stamp.Text = QLocale::c().toString(now.date(), QStringLiteral("yyyy/MM/dd")) + QStringLiteral("  ") +
                 QLocale::c().toString(now.time(), QStringLiteral("HH:mm:ss"));
    return report;
}

} // namespace prismara
