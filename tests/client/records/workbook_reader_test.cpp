// Workbooks as other programs write them, read without the server: dates in
// both date systems, number formats, formula results, damaged references
// and hostile sizes. The files come from data/make_workbooks.py.
#include "client/records/migration/MigrationSource.h"
#include "client/records/migration/SheetNumberFormats.h"
#include "client/records/migration/WorkbookSource.h"
#include "client/records/migration/XlsFormulaResults.h"
#include "client/records/tabledesign/FieldList.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QTime>
#include <gtest/gtest.h>

namespace prismara {
namespace {

// Reads prepared workbooks and compares the cells, column types and error texts with fixed
// expectations, with no server or window. The number format tests come first, since the date and
// time results of the readers rest on those rules. The files are found by name in a folder set at
// build time. Damaged or oversized files are checked by the text of the exception they raise, and
// tests that need other size limits set them for a block, because the limits are shared by the
// whole process.
QString Workbook(const char* name)
{
    return QStringLiteral(PRISMARA_RECORDS_TEST_DATA "/workbooks/") + QLatin1String(name);
}

// Fixed to UTC, so the expected values do not shift with the time zone of the machine.
QDateTime Utc(int y, int mo, int d, int h, int mi, int s)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

// The error text of reading the workbook, empty when it was read.
QString Refusal(const char* name)
{
    // The cells read are dropped; what counts is whether the read throws and with which text.
    try {
        ReadXlsxWorkbook(Workbook(name));
        return {};
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
}

// Sets the row, column and cell limits, in that order, for the life of a block. A zero stands for
// the built-in limit. Leaving the block restores the built-in limits and not the ones before, so
// guards must not be nested.
class LimitsGuard {
public:
    explicit LimitsGuard(const WorkbookLimits& limits) { SetWorkbookLimits(limits); }
    ~LimitsGuard() { SetWorkbookLimits({0, 0, 0}); }
};

TEST(SheetNumberFormats, FormatsAreJudgedByTheirCodes)
{
    // Many of these codes hold letters that mislead a plain search for d, m, y, h or s: the d of
    // [Red], the quoted "day", the M of AM/PM. In mm:ss the m means minutes, and in the last code
    // the part after the semicolon is for text.
    const struct {
        const char* code;
        NumberKind kind;
    } cases[] = {
        {"General", NumberKind::Number},
        {"0.00E+00", NumberKind::Number},
        {"#,##0.00 [$\xE2\x82\xAC-407];[Red]-#,##0.00", NumberKind::Number},
        {"\"day\" 0", NumberKind::Number},
        {"dd/mm/yyyy", NumberKind::Date},
        {"[$-F800]dddd\\,\\ mmmm\\ dd\\,\\ yyyy", NumberKind::Date},
        {"mmm-yy", NumberKind::Date},
        {"h:mm AM/PM", NumberKind::Time},
        {"[h]:mm:ss", NumberKind::Elapsed},
        {"mm:ss", NumberKind::Time},
        {"yyyy-mm-dd hh:mm", NumberKind::DateTime},
        {"m/d/yy h:mm;@", NumberKind::DateTime},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatCodeKind(QString::fromUtf8(c.code)), c.kind) << c.code;
    // Built-in formats are known by number alone and carry no code text in the file, so they are
    // judged by a lookup of their own.
    EXPECT_EQ(BuiltInFormatKind(14), NumberKind::Date);
    EXPECT_EQ(BuiltInFormatKind(22), NumberKind::DateTime);
    EXPECT_EQ(BuiltInFormatKind(46), NumberKind::Elapsed);
    EXPECT_EQ(BuiltInFormatKind(21), NumberKind::Time);
    EXPECT_EQ(BuiltInFormatKind(4), NumberKind::Number);
}

TEST(SheetNumberFormats, SerialsInBothDateSystems)
{
    // The same day has serials 1462 apart in the two systems: 21916 - 20454 = 1462. The last
    // argument chooses the 1904 system.
    EXPECT_EQ(SerialToValue(21916, NumberKind::Date, false), QVariant(QDate(1960, 1, 1)));
    EXPECT_EQ(SerialToValue(20454, NumberKind::Date, true), QVariant(QDate(1960, 1, 1)));
    EXPECT_EQ(SerialToValue(1, NumberKind::Date, false), QVariant(QDate(1900, 1, 1)));
    // 1 March 1900 is 59 days after 1 January, yet its serial is 61 and not 60, because the 1900
    // system counts a 29 February that did not exist.
    EXPECT_EQ(SerialToValue(61, NumberKind::Date, false), QVariant(QDate(1900, 3, 1)));
    // The fraction is the part of the day gone by: 0.75 x 24 = 18 hours.
    EXPECT_EQ(SerialToValue(0.75, NumberKind::Time, false), QVariant(QTime(18, 0)));
    // The value is about 0.00009 seconds short of midnight. It has to round up into the next day
    // as a whole, not give 29 February with a time of 00:00.
    EXPECT_EQ(SerialToValue(43890.999999999, NumberKind::DateTime, false), QVariant(Utc(2020, 3, 1, 0, 0, 0)));
    // A negative serial has no date, so the plain number is kept.
    EXPECT_EQ(SerialToValue(-3, NumberKind::Date, false), QVariant(qlonglong(-3)));
    // A duration under a day reads as a time; a longer one stays a number of days.
    EXPECT_EQ(SerialToValue(0.5, NumberKind::Elapsed, false), QVariant(QTime(12, 0)));
    EXPECT_EQ(SerialToValue(1.25, NumberKind::Elapsed, false), QVariant(1.25));
    EXPECT_EQ(SerialToValue(12.5, NumberKind::Number, false), QVariant(12.5));
}

TEST(XlsxWorkbooks, DatesTimesAndDateTimesArriveAsSuch)
{
    // Both files must give the same rows and column types, whichever date system they store their
    // serials in.
    for (const char* name : {"dates.xlsx", "dates1904.xlsx"}) {
        SCOPED_TRACE(name);
        const QList<Sheet> sheets = ReadXlsxWorkbook(Workbook(name));
        ASSERT_EQ(sheets.size(), 1);
        const QList<QVariantList>& rows = sheets.first().cells;
        // The heading row is kept as row 0, so the people are rows 1 and 2.
        ASSERT_EQ(rows.size(), 3);
        EXPECT_EQ(rows[1], (QVariantList{QStringLiteral("Ali"), QDate(1960, 1, 1), QDate(2019, 3, 1), QTime(8, 30),
                                         Utc(2020, 2, 29, 14, 45, 10), 12.5, qlonglong(1001)}));
        EXPECT_EQ(rows[2], (QVariantList{QStringLiteral("Sara"), QDate(1992, 7, 15), QDate(2021, 12, 31), QTime(17, 0),
                                         Utc(1999, 12, 31, 23, 59, 59), qlonglong(3), qlonglong(1002)}));
        const auto columns = OpenWorkbookSource(Workbook(name))->columns(QStringLiteral("People"));
        QList<int> types;
        for (const SourceColumn& c : columns)
            types << c.typeCode;
        // A column's type follows from all its values: the sixth holds 12.5 and 3 and becomes
        // text, the seventh holds whole numbers and becomes a number. Dates with a time go to the
        // same type as plain dates.
        EXPECT_EQ(types, (QList<int>{kText, kDate, kDate, kTime, kDate, kText, kNumber}));
    }
}

TEST(XlsxWorkbooks, TheOtherShapesWritersUse)
{
    // The 1904 system written "true", style-typed serials, cached formula
    // results, type "d" cells, rows and cells without references.
    const QList<Sheet> formulas = ReadXlsxWorkbook(Workbook("date1904-formulas.xlsx"));
    ASSERT_EQ(formulas.size(), 1);
    ASSERT_EQ(formulas[0].cells.size(), 3);
    EXPECT_EQ(formulas[0].cells[1], (QVariantList{QStringLiteral("Ali"), QDate(1960, 1, 1), QTime(8, 30),
                                                  Utc(1960, 1, 1, 8, 30, 0)}));
    EXPECT_EQ(formulas[0].cells[2], (QVariantList{QStringLiteral("Sara"), QDate(1992, 7, 15), QTime(17, 0),
                                                  Utc(1999, 12, 31, 23, 59, 59)}));
    // Every element with a namespace prefix.
    const QList<Sheet> prefixed = ReadXlsxWorkbook(Workbook("prefixed.xlsx"));
    ASSERT_EQ(prefixed.size(), 1);
    EXPECT_EQ(prefixed[0].cells, (QList<QVariantList>{{QStringLiteral("Name"), QStringLiteral("Active")},
                                                      {QStringLiteral("Omar"), true}}));
}

TEST(XlsxWorkbooks, DamagedSharedTextReferencesAreRefusedByCell)
{
    // The first file asks for text 7 where the workbook has one, so just number 0 would be valid.
    // In each case the message has to name the cell and the sheet.
    const struct {
        const char* file;
        const char* message;
    } cases[] = {
        {"shared-too-large.xlsx", "cell A2 of the sheet \"S\" refers to shared text \"7\", and the workbook has 1"},
        {"shared-not-number.xlsx", "cell A2 of the sheet \"S\" refers to shared text \"one\""},
        {"shared-missing.xlsx", "cell A2 of the sheet \"S\" is a shared text without its number"},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(Refusal(c.file).contains(QString::fromUtf8(c.message))) << c.file << ": " << Refusal(c.file).toStdString();
}

TEST(XlsxWorkbooks, HostileSizesAreRefusedWithTheLimitNamed)
{
    // The three refusals are separate rules: a row number no workbook can have, a column past XFD
    // (the 16384th), and a column that is valid but beyond the limit in force.
    EXPECT_TRUE(Refusal("row-99999999.xlsx").contains(u"row numbered 99999999, beyond the last row a workbook can have"))
        << Refusal("row-99999999.xlsx").toStdString();
    EXPECT_TRUE(Refusal("beyond-xfd.xlsx").contains(u"beyond the last column a workbook can have (16384)"))
        << Refusal("beyond-xfd.xlsx").toStdString();
    // With the built-in limits the last column taken is ALL, the 1000th: 1 x 676 + 12 x 26 + 12.
    EXPECT_TRUE(Refusal("far-column.xlsx").contains(u"has a value in cell XFD1, beyond column ALL"))
        << Refusal("far-column.xlsx").toStdString();
    {
        // Allowed every column, each row of the sheet would be 16,384 cells.
        LimitsGuard wide({0, 16384, 0});
        // At 16,384 cells a row, 305 rows make 4,997,120 cells and the 306th goes past five
        // million.
        EXPECT_TRUE(Refusal("far-column.xlsx").contains(u"more than 5000000 cells")) << Refusal("far-column.xlsx").toStdString();
    }
    {
        // A hundred such rows are 1,638,400 cells, well under the cell limit, so it is the row
        // limit that is named here.
        LimitsGuard few({100, 16384, 0});
        EXPECT_TRUE(Refusal("far-column.xlsx").contains(u"more than 100 rows")) << Refusal("far-column.xlsx").toStdString();
    }
}

TEST(XlsxWorkbooks, CellsBeyondTheHeadingsAreNotKept)
{
    // The heading row is one column wide: the far cells of the other rows
    // cannot be chosen and take no memory.
    LimitsGuard narrow({0, 16384, 3000});
    try {
        ReadXlsxWorkbook(Workbook("far-column.xlsx"));
        ADD_FAILURE() << "the heading row reaches XFD";
    } catch (const std::runtime_error&) {
    }
    // The narrow limits still hold at this point; three rows of seven cells are 21, far below
    // 3000.
    const QList<Sheet> sheets = ReadXlsxWorkbook(Workbook("dates.xlsx"));
    for (const QVariantList& row : sheets.first().cells)
        EXPECT_LE(row.size(), sheets.first().cells.first().size());
}

TEST(XlsxWorkbooks, ProgressReportsAndCancelStops)
{
    QList<qint64> seen;
    // The reader calls this as it goes; returning true lets it continue, false stops it.
    ReadXlsxWorkbook(Workbook("dates.xlsx"), [&](qint64 done, qint64 total) {
        EXPECT_LE(done, total);
        seen << done;
        return true;
    });
    // Even a small file reports at least once, and so can be cancelled.
    ASSERT_FALSE(seen.isEmpty());
    // A cancel has an exception type of its own, so a caller can tell it from a damaged file. Both
    // readers, xlsx and xls, must throw it.
    EXPECT_THROW(ReadXlsxWorkbook(Workbook("dates.xlsx"), [](qint64, qint64) { return false; }), WorkbookCancelled);
    EXPECT_THROW(ReadXlsWorkbook(Workbook("formulas.xls"), [](qint64, qint64) { return false; }), WorkbookCancelled);
}

TEST(XlsWorkbooks, FormulaCellsArriveWithTheirSavedResults)
{
    const QList<Sheet> sheets = ReadXlsWorkbook(Workbook("formulas.xls"));
    ASSERT_EQ(sheets.size(), 1);
    const QList<QVariantList>& rows = sheets.first().cells;
    ASSERT_EQ(rows.size(), 3);
    // The saved results keep their kinds: whole numbers, a logical value, a text and a date.
    EXPECT_EQ(rows[1], (QVariantList{qlonglong(2), qlonglong(6), false, QStringLiteral("n2"), QDate(1990, 5, 9)}));
    EXPECT_EQ(rows[2], (QVariantList{qlonglong(5), qlonglong(15), true, QStringLiteral("n5"), QDate(1990, 5, 12)}));
    const auto columns = OpenWorkbookSource(Workbook("formulas.xls"))->columns(QStringLiteral("Sums"));
    QList<int> types;
    for (const SourceColumn& c : columns)
        types << c.typeCode;
    // Six columns against five values in a row: the last column has no value in either row and
    // comes out as text.
    EXPECT_EQ(types, (QList<int>{kNumber, kNumber, kLogical, kText, kDate, kText}));
}

TEST(XlsWorkbooks, DeclaredSizesAreJudgedBeforeTheFileIsOpened)
{
    // The guard lives inside the lambda, so its limits end with the call and the repeated calls
    // for the failure text start fresh. An empty answer means that the workbook was read.
    const auto refusal = [](const WorkbookLimits& limits) {
        LimitsGuard guard(limits);
        try {
            ReadXlsWorkbook(Workbook("formulas.xls"));
            return QString();
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
    };
    // The sheet has three rows with its heading, one more than allowed here.
    EXPECT_TRUE(refusal({2, 0, 0}).contains(u"The sheet \"Sums\" has more than 2 rows")) << refusal({2, 0, 0}).toStdString();
    EXPECT_TRUE(refusal({0, 0, 10}).contains(u"more than 10 cells")) << refusal({0, 0, 10}).toStdString();
    // All zeros bring the built-in limits, under which the same file is read.
    EXPECT_TRUE(refusal({0, 0, 0}).isEmpty());
}

// Cut and garbled copies of a real workbook: refused or read, never a crash
// (the sanitizer build watches every read).
TEST(XlsWorkbooks, DamagedContainersAreNeverReadOutOfBounds)
{
    QFile file(Workbook("formulas.xls"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    // The undamaged file must be read without error first; otherwise the errors expected from the
    // cut copies would prove nothing.
    ASSERT_TRUE(ReadXlsFormulaResults(whole).error.isEmpty());
    // Cuts at 0, 97, 194 and so on, the empty file included; each shortened copy has to report an
    // error.
    for (qsizetype size = 0; size < whole.size(); size += 97)
        EXPECT_FALSE(ReadXlsFormulaResults(whole.left(size)).error.isEmpty()) << size;
    // The fixed seed makes the damage the same in every run, so a failure can be repeated.
    quint32 seed = 12345;
    for (int i = 0; i < 3000; ++i) {
        // A fresh copy each round, so no more than four bytes differ from the real file and damage
        // does not pile up.
        QByteArray garbled = whole;
        for (int flips = 0; flips < 4; ++flips) {
            // Unsigned arithmetic wraps at 2^32, which is well defined. The first step gives
            // 3554416254; the remainder by the file size picks the byte, and shifting right by 16
            // gives 54236, whose low eight bits, 220, are the new value.
            seed = seed * 1103515245u + 12345u;
            garbled[qsizetype(seed % quint32(garbled.size()))] = char(seed >> 16);
        }
        // The result is ignored on purpose: a changed byte may or may not matter to the reader,
        // and both outcomes are accepted.
        ReadXlsFormulaResults(garbled);
    }
}

} // namespace
} // namespace prismara
