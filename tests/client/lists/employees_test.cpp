// The employee register: the filters' SQL and the list window against the
// real server program.
#include "client/attendance/employees/EmpList.h"
#include "client/attendance/employees/EmployeeReports.h"
#include "framework/core/AppPaths.h"
#include "platform/report/ReportFile.h"
#include "client/attendance/employees/EmployeeQuery.h"
#include "client/session/RemoteData.h"
#include "client/session/reports/ReportWindow.h"
#include "framework/controls/Tx11Buttons.h"
#include "framework/controls/Tx11Edit.h"
#include "platform/dataset/ClientDataSet.h"
#include "tests/client/app/SecurityTestSupport.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QPointer>
#include <algorithm>
#include <stdexcept>

namespace prismara {
namespace {

TEST(EmployeeQuery, FiltersBecomeOneCondition)
{
    EmployeeFilters f;
    // With nothing set the result is still a complete condition and not an empty text, so it can
    // stand after a Where as it is.
    EXPECT_EQ(EmployeeFilterCondition(f, false), QStringLiteral("1=1"));
    // A code of "0" means no choice and a text of blanks counts as empty, so neither may add a
    // clause.
    f.religion = QStringLiteral("0");
    f.job = QStringLiteral("  ");  // an emptied filter is off
    EXPECT_EQ(EmployeeFilterCondition(f, false), QStringLiteral("1=1"));

    f.religion = QStringLiteral("3");
    f.firm = QStringLiteral("12");
    // Two translations meet in this name: the quote is doubled for the SQL literal and the *
    // becomes %, so O'Ne* turns into LIKE 'O''Ne%'.
    f.name = QStringLiteral("O'Ne*");
    f.endDate = QStringLiteral("20261231");
    // The whole text is compared, so the order of the clauses is fixed here as well: moving one
    // fails the test even though the SQL would mean the same.
    EXPECT_EQ(EmployeeFilterCondition(f, false),
              QStringLiteral("Religion=3 AND Firm_id=12 AND Employees.Name_e LIKE 'O''Ne%' AND Con_End_Date=20261231"));
    // The flag changes nothing but the name column: Name_a when true, Name_e when false.
    EXPECT_EQ(EmployeeFilterCondition(f, true),
              QStringLiteral("Religion=3 AND Firm_id=12 AND Employees.Name_a LIKE 'O''Ne%' AND Con_End_Date=20261231"));

    // The firm goes into the SQL without quotes, so text that is not a whole number has to throw:
    // "3 or 1=1" would change what the condition selects, and "1.5" shows that a decimal is
    // refused too.
    for (const char* bad : {"3 or 1=1", "x", "1.5", "3;"}) {
        f.firm = QString::fromLatin1(bad);
        EXPECT_THROW(EmployeeFilterCondition(f, false), std::invalid_argument) << bad;
    }
}

TEST(EmployeeQuery, IdsAreSqlNumbersInAnyLocale)
{
    // A default-constructed QLocale takes the default of the moment, so it has to be made before
    // setDefault replaces that.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German));
    // German groups thousands with dots, so a locale-aware conversion could give 1.234.567. The id
    // is also a double here, which Qt's short number format would turn into 1.23457e+06.
    EXPECT_EQ(EmployeeIdSql(QVariant(1234567.0)), QStringLiteral("1234567"));
    EXPECT_EQ(EmployeeIdSql(QVariant(QStringLiteral("42"))), QStringLiteral("42"));
    // 9000000001 does not fit in 32 bits, so a conversion through int would give another id.
    EXPECT_EQ(EmployeeIdSql(QVariant(qlonglong(9000000001))), QStringLiteral("9000000001"));
    // The default locale belongs to the whole process. The checks above are EXPECT and not ASSERT,
    // so a failed one still reaches this line.
    QLocale::setDefault(before);
}

TEST(EmployeeQuery, DatesShowAsYearMonthDay)
{
    // A date is stored as year * 10000 + month * 100 + day: 19990105 is 1999, 01 and 05 and shows
    // as 1999-01-05. Number and text are both accepted, and zero and null both show as an empty
    // text.
    const struct { QVariant stored; const char* shown; } cases[] = {
        {QVariant(20261231), "2026-12-31"},
        {QVariant(qlonglong(19990105)), "1999-01-05"},
        {QVariant(QStringLiteral("20260301")), "2026-03-01"},
        {QVariant(0), ""},
        {QVariant(), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EmployeeDateText(c.stored), QLatin1String(c.shown)) << c.stored.toString().toStdString();
}

// Each test starts logged in with three employees stored. The test creates the window itself, so
// that it can first prepare report files or the layout direction.
class EmployeeList : public testing::RealServerTest {
protected:
    void SetUp() override
    {
        RealServerTest::SetUp();
        // A failed ASSERT in SetUp makes the test body be skipped, while TearDown still runs; that
        // is why TearDown must cope with a window that was never made.
        ASSERT_TRUE(loginAs(QStringLiteral("Admin"), QStringLiteral("123")));
        ASSERT_TRUE(ExecRemoteSQL(QStringLiteral(
            "Insert Into Employees (Emp_id, Name_a, Name_e, Religion) Values (1, 'سامي', 'O''Neil', 1);"
            "Insert Into Employees (Emp_id, Name_a, Name_e, Religion) Values (2, 'هدى', 'Huda', 0);"
            "Insert Into Employees (Emp_id, Name_a, Name_e, Religion) Values (3, 'عمر', 'Omar', 1)")));
    }
    void TearDown() override
    {
        // The window goes before the base class is torn down. When it was never created or is
        // already deleted the pointer is null, and deleting null does nothing.
        delete window_;
        RealServerTest::TearDown();
    }
    QStringList shownNames() const
    {
        // This walks the window's own dataset and leaves its current row at the end, so a caller
        // that needs a certain row must locate it afterwards. A closed dataset gives an empty
        // list.
        QStringList names;
        dataset::ClientDataSet& db = window_->Db();
        if (db.isActive())
            for (db.first(); !db.eof(); db.next())
                names << db.value(QStringLiteral("Name_e")).toString();
        return names;
    }
    QPointer<TEmpList> window_;
};

TEST_F(EmployeeList, FiltersSearchAndDeleteAfterTheQuestion)
{
    window_ = new TEmpList;
    window_->show();
    TEmpList& w = *window_;
    EXPECT_EQ(shownNames().size(), 3);

    // Omar begins with O too, so only a quote that survives the way from the edit to the SQL
    // leaves O'Neil alone.
    w.XEMpName()->setText(QStringLiteral("O'*"));
    w.BtnSearch()->click();
    EXPECT_EQ(shownNames(), QStringList{QStringLiteral("O'Neil")});
    EXPECT_TRUE(takeBoxes().isEmpty());
    // The insert stored only the code 1; the name beside it comes from looking that code up.
    EXPECT_EQ(w.Db().value(QStringLiteral("ReligionE")).toString(), QStringLiteral("Moslem"));

    w.XEMpName()->clear();
    w.XReligionID()->setText(QString());  // emptied: off
    w.BtnSearch()->click();
    EXPECT_EQ(shownNames().size(), 3);
    w.XReligionID()->setText(QStringLiteral("1"));
    w.BtnSearch()->click();
    // Huda's code is 0, so she is among the three while the filter is off and drops out when it is
    // 1.
    EXPECT_EQ(shownNames().size(), 2);

    // A filter that is not a number is reported and the list stays empty.
    w.XNationID()->setText(QStringLiteral("x"));
    w.BtnSearch()->click();
    EXPECT_EQ(takeBoxes().size(), 1);
    EXPECT_TRUE(shownNames().isEmpty());
    // Both the religion 1 and the bad nation are still set here; if either were left behind, the
    // search would not give all three again.
    w.BtnClear()->click();
    w.BtnSearch()->click();
    EXPECT_EQ(shownNames().size(), 3);

    // shownNames has just moved the current row, and Delete works on the current one.
    ASSERT_TRUE(w.Db().locate(QStringLiteral("Emp_id"), {3}));
    answerYes_ = false;
    w.BtnDelete()->click();
    // The answer No still costs one box, the question itself; list and database are then checked
    // separately.
    EXPECT_EQ(takeBoxes().size(), 1);
    EXPECT_EQ(shownNames().size(), 3);
    EXPECT_EQ(testing::QueryInt(dbFile(), QStringLiteral("Select Count(*) From Employees")), 3);

    // The row is located again because shownNames walked the list in between.
    ASSERT_TRUE(w.Db().locate(QStringLiteral("Emp_id"), {3}));
    answerYes_ = true;
    w.BtnDelete()->click();
    EXPECT_EQ(takeBoxes().size(), 1);
    EXPECT_EQ(testing::QueryInt(dbFile(), QStringLiteral("Select Count(*) From Employees Where Emp_id = 3")), 0);
    EXPECT_EQ(shownNames(), (QStringList{QStringLiteral("O'Neil"), QStringLiteral("Huda")}));
}

} // namespace
} // namespace prismara

namespace prismara {
namespace {

// The shipped report files are the builder's layouts saved; with
// PRISMARA_WRITE_REPORTS set the test writes them instead.
TEST(EmployeeReports, ShippedFilesAreTheBuiltLayouts)
{
    const QString folder = QStringLiteral(PRISMARA_SOURCE_DIR "/resources/reports/");
    // The flag and the file name belong together: the layout built with false is
    // EEmployees_List.fr3, which the print test below needs when the layout runs left to right.
    const struct { const char* file; report::TfrxReport report; } files[] = {
        {"Employees_List.fr3", BuildEmployeesListReport(true)},
        {"EEmployees_List.fr3", BuildEmployeesListReport(false)},
        {"Employees.fr3", BuildEmployeeCardReport()},
    };
    for (const auto& f : files) {
        const QString path = folder + QLatin1String(f.file);
        // This writes into the source tree. The comparison below still runs and then reads back
        // what was just written.
        if (qEnvironmentVariableIsSet("PRISMARA_WRITE_REPORTS")) {
            ASSERT_TRUE(report::saveReportFile(f.report, path));
        }
        QFile shipped(path);
        ASSERT_TRUE(shipped.open(QIODevice::ReadOnly)) << f.file;
        // The comparison is byte for byte, so a change to a builder needs the files written again.
        EXPECT_EQ(shipped.readAll(), report::saveReport(f.report)) << f.file;
    }
}

TEST_F(EmployeeList, TheListPrintsThroughTheReportWindowInBothLanguages)
{
    // QFile::copy neither creates the folder nor overwrites a file, so the folder must exist and
    // must not hold these reports yet.
    QDir().mkpath(ReportsFolder());
    for (const char* file : {"Employees_List.fr3", "EEmployees_List.fr3"})
        ASSERT_TRUE(QFile::copy(QStringLiteral(PRISMARA_SOURCE_DIR "/resources/reports/") + QLatin1String(file),
                                ReportsFolder() + QLatin1String(file)));
    const QString pdf = dir_.filePath(QStringLiteral("list.pdf"));
    // Print shows the list's pages in the report window; the test saves them from there.
    auto printToPdf = [&](TEmpList& w) {
        bool saved = false;
        // The handler is set before the click because the report window appears while the click is
        // running. If none appears, saved stays false.
        testing::OnNextDialog<TReportWindow>([&](TReportWindow& report) { saved = report.SaveAsPdf(pdf); });
        w.BtnPrint()->click();
        return saved;
    };
    window_ = new TEmpList;
    ASSERT_TRUE(printToPdf(*window_)) << takeBoxes().join(u'|').toStdString();
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // This is also false when pdftotext cannot be started, so the tool has to be installed where
    // the test runs.
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString shown = QString::fromUtf8(text.readAllStandardOutput());
    for (const char* expected : {"Employee List", "O'Neil", "Huda", "Omar"})
        EXPECT_TRUE(shown.contains(QLatin1String(expected))) << expected << "\n" << shown.toStdString();

    delete window_;
    QApplication::setLayoutDirection(Qt::RightToLeft);
    window_ = new TEmpList;
    const bool arabicSaved = printToPdf(*window_);
    // The direction is put back before the ASSERT: a failure there leaves the test at once, and
    // the tests after it would run right to left.
    QApplication::setLayoutDirection(Qt::LeftToRight);
    ASSERT_TRUE(arabicSaved) << takeBoxes().join(u'|').toStdString();
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    // The Arabic names come out (as letters or their presentation forms).
    const QString arabic = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(std::any_of(arabic.begin(), arabic.end(), [](QChar c) {
        return (c.unicode() >= 0x0600 && c.unicode() <= 0x06FF) || (c.unicode() >= 0xFE70 && c.unicode() <= 0xFEFF);
    })) << arabic.toStdString();

    // A missing report file: no window, the reason in a box.
    delete window_;
    window_ = new TEmpList;
    // The direction is left to right again, so this is the file that Print will look for.
    QFile::remove(ReportsFolder() + QStringLiteral("EEmployees_List.fr3"));
    window_->BtnPrint()->click();
    const QStringList boxes = takeBoxes();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes.first().contains(QStringLiteral("EEmployees_List.fr3")));
}

} // namespace
} // namespace prismara
