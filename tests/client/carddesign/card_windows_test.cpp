// The wizard and the card print window driven as an operator would, against
// a real server, in both languages. With PRISMARA_SCREENSHOT_DIR set
// (scripts/screenshots-wizard.sh runs this under Xvfb) pictures of the
// windows and of a generated report are saved there.
#include "tests/client/session/ClientOfMethodServer.h"

#include "client/carddesign/cardreport/RepUserTable.h"
#include "client/carddesign/wizard/CardDesignForm.h"
#include "client/carddesign/wizard/CardWizardStore.h"
#include "client/session/ClientFiles.h"
#include "client/session/DataModule.h"
#include "client/session/GeneralSettings.h"
#include "client/session/WorkWindows.h"
#include "client/session/reports/ReportWindow.h"
#include "framework/core/IntDates.h"
#include "framework/core/UserInfo.h"
#include "framework/ui/SilentAbort.h"
#include "platform/report/ReportLayout.h"
#include "platform/report/ReportPreview.h"
#include "platform/rpc/Value.h"
#include "server/core/DataModule.h"
#include "server/security/BoundSql.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

namespace prismara::testing {
namespace {

// Without the environment variable this does nothing, so the tests can call it freely and leave no
// files behind on an ordinary run.
void Save(QWidget& widget, const QString& name)
{
    const QString folder = qEnvironmentVariable("PRISMARA_SCREENSHOT_DIR");
    if (!folder.isEmpty())
        widget.grab().save(folder + u'/' + name);
}

// No filter control or label covers another.
void ExpectNoOverlaps(QWidget* area)
{
    // Direct children are enough, as the inner parts of a combo box or text field naturally lie
    // within it. isHidden is used instead of isVisible because a child of a window that was not
    // shown yet is not visible, and the check would then compare nothing.
    QList<QWidget*> shown;
    for (QWidget* w : area->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (!w->isHidden())
            shown << w;
    for (int i = 0; i < shown.size(); ++i)
        for (int j = i + 1; j < shown.size(); ++j) {
            const QRect both = shown[i]->geometry().intersected(shown[j]->geometry());
            // A shared strip of up to two pixels in either direction is tolerated: 100 by 2
            // passes, 3 by 3 fails.
            EXPECT_FALSE(both.width() > 2 && both.height() > 2)
                << shown[i]->objectName().toStdString() << " / " << shown[j]->objectName().toStdString();
        }
}

// Holds the server data and the signed-in user for the window tests. Message boxes are gathered in
// boxes_, so a test can check what the operator would have been told.
class CardWindows : public ClientOfMethodServer {
protected:
    void SetUp() override
    {
        ClientOfMethodServer::SetUp();
        TzSecUserInfo user;
        user.User_id = 1;
        user.User_name = QStringLiteral("admin");
        user.Parent_id = 1;
        user.GEditPerm = true;
        user.Create_Edit_Report = true;
        actAs(user);
        // Row 1 is the one that passes every filter of the print test; the others each miss by one
        // thing: S-2 by last name, S-3 by owner, S-4 by city and S-5 by joining date. The Lists
        // text City;5 ties the City column to value list 5, whose two entries are added at the
        // end.
        sql(QStringLiteral(
            "create table Staff (AutoNo integer, User_ID integer, Card_Date date, Print_count integer, "
            "First_Name varchar(50), Last_Name varchar(50), Staff_No varchar(20), Active smallint, "
            "City varchar(1024), A_Joined date);\n"
            "insert into Staff values (1, 1, '2026-01-04', 0, 'Omar', 'O''Brien', 'S-1', 1, 'Riyadh', '2026-01-04');\n"
            "insert into Staff values (2, 1, '2026-01-10', 0, 'Sara', 'OBrien', 'S-2', 1, 'Riyadh', '2026-01-04');\n"
            "insert into Staff values (3, 2, '2026-01-10', 0, 'Ali', 'O''Brien', 'S-3', 1, 'Riyadh', '2026-01-04');\n"
            "insert into Staff values (4, 1, '2026-01-12', 0, 'Huda', 'O''Brien', 'S-4', 1, 'Jeddah', '2026-01-04');\n"
            "insert into Staff values (5, 1, '2026-01-12', 0, 'Lina', 'O''Brien', 'S-5', 1, 'Riyadh', '2026-01-05');\n"
            "insert into Table_List (Table_id, Table_Name, Table_Display_Name, Lists) values (7, 'Staff', 'Staff', 'City;5');\n"
            "insert into ValueListsD values (5, 1, 'Riyadh');\n"
            "insert into ValueListsD values (5, 2, 'Jeddah');"));
    }
    void TearDown() override
    {
        // The layout direction and GeneralSetup are shared by the whole process. Without this
        // reset a test would inherit the right to left layout or the column setting of the one
        // before it.
        qApp->setLayoutDirection(Qt::LeftToRight);
        GeneralSetup = TSetupDataRec_{};
        ClientOfMethodServer::TearDown();
    }
    static void tick(QListWidget* list, const QString& name)
    {
        // MatchFixedString ignores letter case, which is needed because PostgreSQL folds unquoted
        // column names to lower case. Exactly one match is required before the first item is used.
        const auto items = list->findItems(name, Qt::MatchFixedString);
        ASSERT_EQ(items.size(), 1) << name.toStdString();
        items[0]->setCheckState(Qt::Checked);
    }
};

TEST_P(CardWindows, WizardMakesAPreviewsAndSavesALabelAndRefusesATextFile)
{
    // Both passes work on the same database, so what the English pass stores is still there in the
    // Arabic one. That is why the counts below are 1 and then 2. The direction is set before the
    // form is built.
    for (const bool arabic : {false, true}) {
        qApp->setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
        const QString suffix = arabic ? QStringLiteral("ar") : QStringLiteral("en");
        TCardDesignForm form;
        form.show();
        form.ChooseTable(7, QStringLiteral("Staff"));
        for (const char* column : {"First_Name", "Last_Name", "Staff_No"})
            tick(form.frontList(), QLatin1String(column));
        // The same column on the back does not stay ticked.
        tick(form.backList(), QStringLiteral("Last_Name"));
        // Last_Name was ticked on the front first, so the front keeps it and the tick on the back
        // is undone at once.
        EXPECT_EQ(form.backList()->findItems(QStringLiteral("Last_Name"), Qt::MatchFixedString)[0]->checkState(),
                  Qt::Unchecked);
        form.CreateClick();
        // Creating has to leave a report in the preview before its pages can be counted. On
        // failure the collected message boxes are printed, as they hold the reason.
        ASSERT_TRUE(form.preview()->report()) << boxes_.join(u'\n').toStdString();
        EXPECT_EQ(form.preview()->pageCount(), 1);
        EXPECT_EQ(form.designRows().recordCount(), arabic ? 2 : 1);
        // "Edit" opens the designer on the table and leaves its audit row.
        for (QPushButton* b : form.findChildren<QPushButton*>())
            if (b->text() == (arabic ? QStringLiteral("تعديل") : QStringLiteral("Edit")))
                b->click();
        QWidget* designer = FindWorkWindow(QStringLiteral("CardDesigner"));
        EXPECT_TRUE(designer) << "Edit opens the designer on the table";
        if (designer) {
            CloseWorkWindow(designer);
            // The test is not inside an event loop, so a window marked for later deletion would
            // stay alive. Sending the deferred deletes now keeps the next pass from finding this
            // old designer.
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        for (const char* remark : {"Create Report Name : Staff", "Edit Report Name : Staff"}) {
            int rows = 0;
            // The count is read through the server's own data module on a worker thread, not
            // through the client's connection. The lambda writes to a local variable by reference,
            // so the call has to finish before the count is compared.
            OnWorkerThread([&] {
                rows = BoundValue(prismara::DM().Conn,
                                  QStringLiteral("SELECT COUNT(*) FROM secLog WHERE Table_ID = 7 AND Op_Table = 4 "
                                                 "AND OP_Remarks = ?"),
                                  {QLatin1String(remark)})
                           .toInt();
            });
            EXPECT_EQ(rows, arabic ? 2 : 1) << remark;
        }
        QApplication::processEvents();
        Save(form, QStringLiteral("wizard-%1.png").arg(suffix));
        Save(*form.preview(), QStringLiteral("wizard-label-%1.png").arg(suffix));

        // The boxes write their own column and the picture is stored at the
        // label's picture size; both reach the server.
        form.flagBox(kDefaultDesignFlag)->click();
        form.flagBox(kPrintLogoFlag)->click();
        const QString logo = appFolder() + QStringLiteral("logo.png");
        // The source is deliberately small, 40 by 20, so that the stored size checked below can
        // come only from scaling and not from the file itself.
        QImage red(40, 20, QImage::Format_RGB32);
        red.fill(Qt::red);
        ASSERT_TRUE(red.save(logo));
        form.PictureClick(kLogoPicture, logo);
        EXPECT_FALSE(form.pictureView(kLogoPicture)->pixmap().isNull());
        // The id of the design on which the form stands. The second pass has two designs in the
        // table, so the stored row must be found by this id and not by its position.
        const int repId = form.designRows().value(QStringLiteral("Rep_ID")).toInt();
        // The rows are read into a second data set, so the checks see what reached the server and
        // not what the form still holds in memory.
        dataset::ClientDataSet stored;
        OpenWizardRows(stored, 7);
        ASSERT_TRUE(stored.locate(QStringLiteral("Rep_ID"), {repId}));
        EXPECT_EQ(stored.value(kDefaultDesignFlag).toInt(), 1) << boxes_.join(u'\n').toStdString();
        EXPECT_EQ(stored.value(kPrintLogoFlag).toInt(), 1);
        const QImage kept = QImage::fromData(stored.value(kLogoPicture).toByteArray(), "PNG");
        // The picture is stretched to the target and its proportions are not kept: 2 to 1 in the
        // file becomes 8 to 1 here.
        EXPECT_EQ(kept.size(), QSize(1000, 125));   // 100 mm x 10 by 50 mm x 10 / 4
        // A second click must write 0 back. The rows are opened again because the data set filled
        // earlier would still show the 1.
        form.flagBox(kDefaultDesignFlag)->click();
        OpenWizardRows(stored, 7);
        ASSERT_TRUE(stored.locate(QStringLiteral("Rep_ID"), {repId}));
        EXPECT_EQ(stored.value(kDefaultDesignFlag).toInt(), 0);
        form.findChild<QTabWidget*>()->setCurrentIndex(1);
        QApplication::processEvents();
        Save(form, QStringLiteral("wizard-photos-%1.png").arg(suffix));

        const QString text = appFolder() + QStringLiteral("notes.txt");
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a report\n");
        file.close();
        boxes_.clear();
        // The refusal shows its message first and then leaves by the silent exception, so the
        // caller has nothing more to report. The list of boxes was cleared just before, which
        // makes the one box found below this one.
        EXPECT_THROW(form.CopyFromFileClick(text), EAbortSilent);
        ASSERT_EQ(boxes_.size(), 1);
        EXPECT_TRUE(boxes_[0].contains(arabic ? QStringLiteral("ليس تقريراً") : QStringLiteral("not a report")));
        // The refused file must not leave a half-made design behind: the number of rows is the
        // same as after the label was created.
        EXPECT_EQ(form.designRows().recordCount(), arabic ? 2 : 1);
    }
}

// A yes/no filter in the first grid column (the columns are listed last
// first) keeps its long caption in its own cell: right to left it does not
// run over the next column's label.
TEST_P(CardWindows, AYesNoFilterStaysInItsCell)
{
    sql(QStringLiteral("create table Flags (Print_count integer, Exp_date varchar(20), Print_Card_Before_Expire bit);\n"
                       "insert into Table_List (Table_id, Table_Name, Table_Display_Name) values (8, 'Flags', 'Flags');"));
    // Lists the system columns too, such as Print_count, so that the yes/no filter has neighbours
    // in the grid. TearDown puts the setting back.
    GeneralSetup.ShowallTableField = true;
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "ar" : "en");
        qApp->setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
        TRepUserTable form(true);
        // A fixed size gives the filter area a known width in both directions. This matters right
        // to left, where the cells are placed from the right edge.
        form.resize(1100, 560);
        form.show();
        form.ChooseCardTable(8, QStringLiteral("Flags"));
        QApplication::processEvents();
        QCheckBox* box = nullptr;
        for (QCheckBox* b : form.filterArea()->findChildren<QCheckBox*>())
            if (b->objectName().compare(QStringLiteral("Print_Card_Before_Expire_check"), Qt::CaseInsensitive) == 0)
                box = b;
        // The box must exist before the overlap check means anything; an area without it could
        // pass with no long caption in it. The name is compared without regard to case because of
        // PostgreSQL.
        ASSERT_NE(box, nullptr);
        ExpectNoOverlaps(form.filterArea());
    }
}

TEST_P(CardWindows, CardPrintListsTheOwnRecordsWithFilters)
{
    for (const bool arabic : {false, true}) {
        qApp->setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
        const QString suffix = arabic ? QStringLiteral("ar") : QStringLiteral("en");
        // Built with false, the window starts with no user chosen; built with true, as further
        // down, it starts on the signed-in user. This one is never shown, yet its filters are
        // already laid out when a table is chosen.
        TRepUserTable other(false);
        other.ChooseCardTable(7, QStringLiteral("Staff"));
        ExpectNoOverlaps(other.filterArea());
        boxes_.clear();
        EXPECT_THROW(other.PrepareReport(), EAbortSilent);   // no user chosen yet
        EXPECT_EQ(boxes_.size(), 1);
        // Another user's list needs the right to look at other users' work.
        other.ChooseUser(2, QStringLiteral("clerk"));
        boxes_.clear();
        EXPECT_THROW(other.PrepareReport(), EAbortSilent);
        ASSERT_EQ(boxes_.size(), 1);
        EXPECT_TRUE(boxes_[0].contains(arabic ? QStringLiteral("صلاحية") : QStringLiteral("another user")));
        // The right is given to the client's copy and to the server's, as the window checks it and
        // the server has its own rule for the rows. With one side left out the list could still be
        // refused.
        CurrentUser.GViewUserLog = true;
        client::DM().Conn.call(QStringLiteral("Test.SetUser"), {rpc::Value::text(UserInfoToText(CurrentUser))});
        const auto others = other.PrepareReport();
        ASSERT_TRUE(others) << boxes_.join(u'\n').toStdString();
        QStringList otherTexts;
        for (const auto& page : others->Pages)
            for (const auto& view : page.Objects)
                if (const auto* memo = report::viewCast<report::TfrxMemoView>(view.get()))
                    otherTexts << memo->Text;
        // S-3 is the single record of user 2, and S-1 belongs to the signed-in user. Together they
        // show that the list follows the chosen user and does not simply show everybody's records.
        EXPECT_TRUE(otherTexts.contains(QStringLiteral("S-3")));
        EXPECT_FALSE(otherTexts.contains(QStringLiteral("S-1")));
        // Taken back on both sides, so that the remaining checks run without the right and the
        // second pass meets the refusal again.
        CurrentUser.GViewUserLog = false;
        client::DM().Conn.call(QStringLiteral("Test.SetUser"), {rpc::Value::text(UserInfoToText(CurrentUser))});

        GeneralSetup.ShowallTableField = false;
        TRepUserTable form(true);
        form.show();
        EXPECT_EQ(form.userId(), 1);
        form.ChooseCardTable(7, QStringLiteral("Staff"));
        // Staff has ten columns; AutoNo, User_ID, Card_Date and Print_count are left out, which
        // leaves six.
        EXPECT_EQ(form.columnChooser()->count(), 6);   // system columns hidden
        ExpectNoOverlaps(form.filterArea());
        const int areaWidth = form.filterArea()->width();
        // PostgreSQL reports the column names in lower case.
        auto control = [&form](const QString& name) -> QWidget* {
            for (QWidget* w : form.filterArea()->findChildren<QWidget*>())
                if (w->objectName().compare(name, Qt::CaseInsensitive) == 0)
                    return w;
            return nullptr;
        };
        // Each filter sits in the grid cell of its place in the column list.
        auto cell = [&form, areaWidth, arabic](const char* column) {
            for (int k = 0; k < form.columnChooser()->count(); ++k)
                if (form.columnChooser()->item(k)->text().compare(QLatin1String(column), Qt::CaseInsensitive) == 0)
                    return FilterCellPlace(k, arabic, areaWidth);
            ADD_FAILURE() << column;
            return CardFilterPlace{};
        };
        // Controls are found by column name plus an ending: _Memo for the input, _lbl for its
        // caption, _Date for a day and _lbl2 for the day in the other calendar. A plain text
        // column gets a text field, while City, tied to a value list, gets a combo box under the
        // same ending.
        QWidget* firstName = control(QStringLiteral("First_Name_Memo"));
        ASSERT_TRUE(qobject_cast<QPlainTextEdit*>(firstName));
        EXPECT_EQ(firstName->geometry(), QRect(cell("First_Name").ControlLeft, cell("First_Name").Top, 100, 25));
        ASSERT_TRUE(control(QStringLiteral("First_Name_lbl")));
        EXPECT_EQ(control(QStringLiteral("First_Name_lbl"))->x(), cell("First_Name").LabelLeft);

        qobject_cast<QPlainTextEdit*>(control(QStringLiteral("Last_Name_Memo")))->setPlainText(QStringLiteral("O'Brien"));
        auto* city = qobject_cast<QComboBox*>(control(QStringLiteral("City_Memo")));
        ASSERT_TRUE(city);
        EXPECT_EQ(city->geometry(), QRect(cell("City").ControlLeft, cell("City").Top, 100, 25));
        ASSERT_EQ(city->count(), 2);
        EXPECT_EQ(city->itemText(1), QStringLiteral("Jeddah"));
        // The combo starts with nothing chosen although it has two entries. Otherwise an untouched
        // list would filter by its first entry.
        EXPECT_TRUE(city->currentText().isEmpty());
        city->setCurrentIndex(0);
        // A_ columns are picked in the Hijri calendar; the label beside shows
        // the Gregorian day and the filter compares the day the table keeps.
        auto* joined = qobject_cast<QLineEdit*>(control(QStringLiteral("A_Joined_Date")));
        ASSERT_TRUE(joined);
        const int hijri = SwapCalendarYMD(20260104);
        joined->setText(QStringLiteral("%1-%2-%3")
                            .arg(hijri / 10000)
                            .arg(hijri / 100 % 100, 2, 10, QLatin1Char('0'))
                            .arg(hijri % 100, 2, 10, QLatin1Char('0')));
        auto* otherDay = qobject_cast<QLabel*>(control(QStringLiteral("A_Joined_lbl2")));
        ASSERT_TRUE(otherDay);
        // The label updates as soon as the text is set and writes the day first, unlike the
        // year-first text in the field: 4 January 2026 shows as 04-01-2026.
        EXPECT_EQ(otherDay->text(), QStringLiteral("04-01-2026"));
        // January covers the card dates of all five rows, so the range removes none of them. What
        // is missing from the list below is therefore due to the owner or to one of the filters.
        form.SetDates(20260101, 20260131);
        QApplication::processEvents();
        Save(form, QStringLiteral("cardprint-%1.png").arg(suffix));
        const auto prepared = form.PrepareReport();
        ASSERT_TRUE(prepared) << boxes_.join(u'\n').toStdString();
        QStringList texts;
        for (const auto& page : prepared->Pages)
            for (const auto& view : page.Objects)
                if (const auto* memo = report::viewCast<report::TfrxMemoView>(view.get()))
                    texts << memo->Text;
        EXPECT_TRUE(texts.contains(QStringLiteral("S-1")));
        for (const char* left : {"S-2", "S-3", "S-4", "S-5"})
            EXPECT_FALSE(texts.contains(QLatin1String(left))) << left;
        // "Print" shows the list in the client's report window.
        QPushButton* print = nullptr;
        for (QPushButton* button : form.findChildren<QPushButton*>())
            if (button->text() == (arabic ? QStringLiteral("طباعة") : QStringLiteral("Print")))
                print = button;
        ASSERT_TRUE(print);
        QString shown;
        QTimer poll;
        poll.setInterval(20);
        // Clicking Print opens a modal window, and the click does not return until that window
        // closes. The timer keeps firing inside it, notes the class of the window and closes it.
        // It has to be started before the click, or the test would hang.
        QObject::connect(&poll, &QTimer::timeout, [&shown, &poll] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                shown = QString::fromLatin1(modal->metaObject()->className());
                poll.stop();
                modal->close();
            }
        });
        poll.start();
        print->click();
        // Covers the case where no modal window came up, so that the timer cannot close some later
        // window. The name is then empty and the comparison below fails.
        poll.stop();
        EXPECT_EQ(shown, QStringLiteral("prismara::TReportWindow")) << boxes_.join(u'\n').toStdString();
        // Backspace empties a date filter.
        joined->setFocus();
        // One key press clears the whole date, not just its last character, and the Gregorian
        // label beside it is emptied too. No half-deleted date is left to filter by.
        QTest::keyClick(joined, Qt::Key_Backspace);
        EXPECT_TRUE(joined->text().isEmpty());
        EXPECT_TRUE(otherDay->text().isEmpty());

        // A second report window is opened on the prepared pages for the picture, as the one
        // opened by Print was closed by the timer. It is shown without blocking, so the test can
        // go on to save it.
        TReportWindow window(prepared, form.windowTitle());
        window.resize(900, 600);
        window.show();
        QApplication::processEvents();
        Save(window, QStringLiteral("cardprint-report-%1.png").arg(suffix));
    }
}

// Runs the window tests once on each engine, with the engine's name in the test name. The
// differing case of column names makes both runs worthwhile.
INSTANTIATE_TEST_SUITE_P(Engines, CardWindows, ::testing::Values(TestEngine::Sqlite, TestEngine::Postgres),
                         [](const auto& info) { return info.param == TestEngine::Sqlite ? "Sqlite" : "Postgres"; });

} // namespace
} // namespace prismara::testing
