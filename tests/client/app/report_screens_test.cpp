// Pictures of the audit log viewer, its report window and its PDF in both
// languages, for people to look at. Runs only when PRISMARA_SHOT_DIR names a
// folder (scripts/screenshots-reports.sh).
#include "SecurityTestSupport.h"
#include "tests/support/server/SqliteFile.h"

#include "client/session/DataModule.h"
#include "client/session/reports/ReportWindow.h"
#include "client/session/userlog/UserLog.h"
#include "client/session/userlog/UserLogReport.h"
#include "framework/controls/Tx11Edit.h"
#include "framework/core/IniSettings.h"
#include "framework/core/UserInfo.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/report/ReportPreview.h"

#include <QDir>
#include <QKeyEvent>
#include <QTest>

namespace prismara {
namespace {

// Signs in against a real server, seeds one log row and renders it as PNGs and a PDF per language.
// SetUp leaves an Admin session open, which the test body relies on through CurrentUser. One
// search result feeds both the viewer picture and the prepared report, and the report window then
// supplies its own picture and the PDF.
class ReportScreens : public testing::RealServerTest {
protected:
    void SetUp() override
    {
        // Read before the base SetUp, so a skipped run never gets as far as the server setup.
        folder_ = qEnvironmentVariable("PRISMARA_SHOT_DIR");
        if (folder_.isEmpty())
            GTEST_SKIP() << "PRISMARA_SHOT_DIR is not set";
        QDir().mkpath(folder_);
        RealServerTest::SetUp();
        // The sign-out comes before the second and third sign-in only, so the last session stays
        // open.
        for (int i = 0; i < 3; ++i) {
            if (i > 0)
                logout();
            ASSERT_TRUE(loginAs(QStringLiteral("Admin"), QStringLiteral("123")));
        }
        testing::ExecSql(dbFile(), QStringLiteral("Insert Into Table_List (Table_id, Table_Name) Values (11, 'Visitors')"));
        // Table_ID 11 matches the Table_List row inserted above.
        testing::ExecSql(dbFile(), QString::fromUtf8(
                                       "Insert Into secLog (Log_date, Log_time, User_id, Op_security, Op_Table, OP_Remarks, "
                                       "Table_ID, Auto_No) Values (20261201, 9051234, 1, 0, 64, 'طباعة بطاقة', 11, 42)"));
    }
    void TearDown() override
    {
        QApplication::setLayoutDirection(Qt::LeftToRight);
        // GoogleTest calls TearDown even after a skip in SetUp; an empty folder_ means the base
        // SetUp never ran.
        if (!folder_.isEmpty())
            RealServerTest::TearDown();
    }
    void shoot(QWidget& w, const QString& name)
    {
        w.show();
        w.raise();
        // Keeps the event loop running so the window can lay out and paint before the grab.
        QTest::qWait(400);
        EXPECT_TRUE(w.grab().save(folder_ + u'/' + name + QStringLiteral(".png"))) << name.toStdString();
    }
    QString folder_;
};

TEST_F(ReportScreens, ViewerReportWindowAndPdf)
{
    for (const QString& lang : {QStringLiteral("en"), QStringLiteral("ar")}) {
        const bool rtl = lang == QLatin1String("ar");
        // The direction is application-wide, so it is set before this pass creates its windows.
        QApplication::setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
        TUserLog log(CurrentUser.User_id);
        QKeyEvent backspace(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
        // Sent straight to the date field, so it needs no focus, and before Search() reads the
        // form.
        QApplication::sendEvent(log.EdtDateFrom(), &backspace);
        log.Search();
        shoot(log, QStringLiteral("userlog-") + lang);
        auto prepared = std::make_shared<report::PreparedReport>();
        ASSERT_TRUE(PrepareUserLogReport(*log.List(), rtl, *prepared));
        TReportWindow window(prepared, QStringLiteral("User Log"));
        window.resize(1000, 720);
        shoot(window, QStringLiteral("report-window-") + lang);
        ASSERT_TRUE(window.SaveAsPdf(folder_ + QStringLiteral("/userlog-") + lang + QStringLiteral(".pdf")));
    }
}

} // namespace
} // namespace prismara
