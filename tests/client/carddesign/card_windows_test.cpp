// The wizard and the card print window driven as an operator would, against
// a real server, in both languages. With PRISMARA_SCREENSHOT_DIR set
// (scripts/screenshots-wizard.sh runs this under Xvfb) pictures of the
// windows and of a generated report are saved there.
#include "tests/client/session/MethodServerFixture.h"

#include "client/carddesign/cardreport/RepUserTable.h"
#include "client/carddesign/wizard/CardDesignForm.h"
#include "client/session/ClientFiles.h"
#include "client/session/DataModule.h"
#include "client/session/GeneralSettings.h"
#include "framework/core/IniSettings.h"
#include "framework/core/UserInfo.h"
#include "framework/ui/Messages.h"
#include "framework/ui/Q11FormMsg.h"
#include "framework/ui/SilentAbort.h"
#include "platform/report/ReportPreview.h"
#include "platform/rpc/Value.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

namespace prismara::testing {
namespace {

void Save(QWidget& widget, const QString& name)
{
    const QString folder = qEnvironmentVariable("PRISMARA_SCREENSHOT_DIR");
    if (!folder.isEmpty())
        widget.grab().save(folder + u'/' + name);
}

class CardWindows : public MethodServerFixture {
protected:
    void SetUp() override
    {
        MethodServerFixture::SetUp();
        SetMessageBoxPresenterForTesting([this](TQ11FormMsg& box) {
            boxes_ << box.text();
            return TQ11FormMsg::kResultOk;
        });
        QDir().mkpath(ProcessTempFolder());
        WriteIniSetting(QStringLiteral("Connection"), QStringLiteral("TCP"), int(server_->tcpPort()));
        ASSERT_TRUE(client::DM().ConnectToServer());
        TzSecUserInfo user;
        user.User_id = 1;
        user.User_name = QStringLiteral("admin");
        user.Parent_id = 1;
        user.GEditPerm = true;
        user.Create_Edit_Report = true;
        client::DM().Conn.call(QStringLiteral("Test.SetUser"), {rpc::Value::text(UserInfoToText(user))});
        CurrentUser = user;
        sql(QStringLiteral(
            "create table Staff (AutoNo integer, User_ID integer, Card_Date date, Print_count integer, "
            "First_Name varchar(50), Last_Name varchar(50), Staff_No varchar(20), Active smallint);\n"
            "insert into Staff values (1, 1, '2026-01-04', 0, 'Omar', 'O''Brien', 'S-1', 1);\n"
            "insert into Staff values (2, 1, '2026-01-10', 0, 'Sara', 'OBrien', 'S-2', 1);\n"
            "insert into Staff values (3, 2, '2026-01-10', 0, 'Ali', 'O''Brien', 'S-3', 1);"));
    }
    void TearDown() override
    {
        qApp->setLayoutDirection(Qt::LeftToRight);
        GeneralSetup = TSetupDataRec_{};
        client::DM().CloseConnection();
        SetMessageBoxPresenterForTesting({});
        CurrentUser = TzSecUserInfo{};
        MethodServerFixture::TearDown();
    }
    static void tick(QListWidget* list, const QString& name)
    {
        const auto items = list->findItems(name, Qt::MatchFixedString);
        ASSERT_EQ(items.size(), 1) << name.toStdString();
        items[0]->setCheckState(Qt::Checked);
    }
    QStringList boxes_;
};

TEST_P(CardWindows, WizardMakesAPreviewsAndSavesALabelAndRefusesATextFile)
{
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
        EXPECT_EQ(form.backList()->findItems(QStringLiteral("Last_Name"), Qt::MatchFixedString)[0]->checkState(),
                  Qt::Unchecked);
        form.CreateClick();
        ASSERT_TRUE(form.preview()->report()) << boxes_.join(u'\n').toStdString();
        EXPECT_EQ(form.preview()->pageCount(), 1);
        EXPECT_EQ(form.designRows().recordCount(), arabic ? 2 : 1);
        QApplication::processEvents();
        Save(form, QStringLiteral("wizard-%1.png").arg(suffix));
        Save(*form.preview(), QStringLiteral("wizard-label-%1.png").arg(suffix));

        const QString text = appFolder() + QStringLiteral("notes.txt");
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a report\n");
        file.close();
        boxes_.clear();
        EXPECT_THROW(form.CopyFromFileClick(text), EAbortSilent);
        ASSERT_EQ(boxes_.size(), 1);
        EXPECT_TRUE(boxes_[0].contains(arabic ? QStringLiteral("ليس تقريراً") : QStringLiteral("not a report")));
        EXPECT_EQ(form.designRows().recordCount(), arabic ? 2 : 1);
    }
}

TEST_P(CardWindows, CardPrintListsTheOwnRecordsWithFilters)
{
    for (const bool arabic : {false, true}) {
        qApp->setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
        const QString suffix = arabic ? QStringLiteral("ar") : QStringLiteral("en");
        TRepUserTable other(false);
        other.ChooseCardTable(7, QStringLiteral("Staff"));
        boxes_.clear();
        EXPECT_THROW(other.PrepareReport(), EAbortSilent);   // no user chosen yet
        EXPECT_EQ(boxes_.size(), 1);

        GeneralSetup.ShowallTableField = false;
        TRepUserTable form(true);
        form.show();
        EXPECT_EQ(form.userId(), 1);
        form.ChooseCardTable(7, QStringLiteral("Staff"));
        EXPECT_EQ(form.columnChooser()->count(), 4);   // system columns hidden
        // PostgreSQL reports the column names in lower case.
        QLineEdit* lastName = nullptr;
        for (QLineEdit* edit : form.filterArea()->findChildren<QLineEdit*>())
            if (edit->objectName().compare(QStringLiteral("Last_Name_Memo"), Qt::CaseInsensitive) == 0)
                lastName = edit;
        ASSERT_TRUE(lastName);
        lastName->setText(QStringLiteral("O'Brien"));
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
        EXPECT_FALSE(texts.contains(QStringLiteral("S-2")));
        EXPECT_FALSE(texts.contains(QStringLiteral("S-3")));
        report::ReportPreview preview;
        preview.resize(820, 400);
        preview.setReport(prepared);
        preview.show();
        QApplication::processEvents();
        Save(preview, QStringLiteral("cardprint-report-%1.png").arg(suffix));
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, CardWindows, ::testing::Values(TestEngine::Sqlite, TestEngine::Postgres),
                         [](const auto& info) { return info.param == TestEngine::Sqlite ? "Sqlite" : "Postgres"; });

} // namespace
} // namespace prismara::testing
