// The client's remote datasets and shared settings against the real
// TMethodAdmin and provider calls, on both engines.
#include "MethodServerFixture.h"

#include "client/session/DataModule.h"
#include "client/session/GeneralSettings.h"
#include "client/session/RemoteData.h"
#include "framework/skin/ThemeSettings.h"
#include "framework/core/IniSettings.h"
#include "framework/ui/Messages.h"
#include "framework/ui/Q11FormMsg.h"
#include "platform/dataset/ClientDataSet.h"

namespace prismara::testing {
namespace {

class RemoteSettings : public MethodServerFixture {
protected:
    void SetUp() override
    {
        MethodServerFixture::SetUp();
        SetMessageBoxPresenterForTesting([this](TQ11FormMsg& box) {
            boxes_ << box.text();
            return TQ11FormMsg::kResultOk;
        });
        WriteIniSetting(QStringLiteral("Connection"), QStringLiteral("TCP"), int(server_->tcpPort()));
        ASSERT_TRUE(client::DM().ConnectToServer());
        client::DM().Conn.call(QStringLiteral("Test.SetUser"),
                               {rpc::Value::text(QStringLiteral(
                                   "1|admin|1|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE"))});
        sql(QStringLiteral("delete from Settings where Setting_id > 100"));
        saved_ = GeneralSetup;
    }
    void TearDown() override
    {
        GeneralSetup = saved_;
        client::DM().CloseConnection();
        SetMessageBoxPresenterForTesting({});
        MethodServerFixture::TearDown();
    }
    QString stored(int id)
    {
        dataset::ClientDataSet ds;
        OpenRemoteDataSet(ds, QStringLiteral("Check"),
                          QStringLiteral("select Setting_value from Settings where Setting_id = %1").arg(id), true);
        return ds.isActive() && !ds.isEmpty() ? ds.value(0).toString() : QStringLiteral("<none>");
    }

    QStringList boxes_;
    TSetupDataRec_ saved_;
};

TEST_P(RemoteSettings, FirstLoadCreatesMissingRowsAndASaveWritesThemBack)
{
    EXPECT_EQ(CountRows(QStringLiteral("Settings"), QStringLiteral("Setting_id > 100")), 0);
    LoadGeneralSettings(0, 0);
    ASSERT_TRUE(GeneralSettingsLoaded());
    EXPECT_EQ(CountRows(QStringLiteral("Settings"), QStringLiteral("Setting_id between 109 and 141")), 31);
    EXPECT_EQ(stored(137), QStringLiteral("0"));
    EXPECT_EQ(stored(139), QStringLiteral("True"));
    EXPECT_EQ(CountRows(QStringLiteral("Settings"), QStringLiteral("Setting_id between 517 and 531")), 15);
    EXPECT_EQ(CountRows(QStringLiteral("Settings"), QStringLiteral("Setting_id = 525 and Setting_name = 'StrToFont'")), 1);
    EXPECT_EQ(SetupData.FromColor, 0xF9FAF5);
    EXPECT_EQ(stored(519), QStringLiteral("16382709"));

    GeneralSetup.maxPrint_count = 4;
    GeneralSetup.OverTimeScale = 2.5;
    GeneralSetup.DateFormat = QStringLiteral("yyyy/mm/dd");
    SaveGeneralSettings(0, 0);
    EXPECT_EQ(stored(137), QStringLiteral("4"));
    EXPECT_EQ(stored(130), QStringLiteral("2.5"));
    EXPECT_EQ(CountRows(QStringLiteral("Settings"), QStringLiteral("Setting_id = 525 and Setting_name = 'StrToFont'")), 1);

    GeneralSetup = TSetupDataRec_{};
    LoadGeneralSettings(0, 0);
    EXPECT_EQ(GeneralSetup.maxPrint_count, 4);
    EXPECT_DOUBLE_EQ(GeneralSetup.OverTimeScale, 2.5);
    EXPECT_EQ(GeneralSetup.DateFormat, QStringLiteral("yyyy/mm/dd"));
    EXPECT_TRUE(boxes_.isEmpty()) << boxes_.join(u'\n').toStdString();
}

TEST_P(RemoteSettings, RefusedApplyIsReportedAndThePendingChangeDropped)
{
    dataset::ClientDataSet ds;
    OpenRemoteDataSet(ds, QStringLiteral("Settingdb"), QStringLiteral("Select * from Settings"), true);
    ASSERT_TRUE(ds.isActive());
    for (int i = 0; i < 2; ++i) {   // the same key twice: the server refuses the whole apply
        ds.append();
        ds.setValue(QStringLiteral("Setting_id"), 900);
        ds.setValue(QStringLiteral("Dept_ID"), 0);
        ds.setValue(QStringLiteral("User_ID"), 0);
        ds.setValue(QStringLiteral("Setting_name"), QStringLiteral("x"));
        ds.post();
    }
    EXPECT_THROW(ApplyRemoteDelta(ds, QStringLiteral("Settingdb")), std::exception);
    EXPECT_EQ(ds.changeCount(), 2);   // still pending after the throwing form
    EXPECT_FALSE(ApplyRemoteUpdates(ds, QStringLiteral("Settingdb"), false));
    EXPECT_TRUE(boxes_.isEmpty());
    EXPECT_EQ(ds.changeCount(), 0);
    EXPECT_EQ(CountRows(QStringLiteral("Settings"), QStringLiteral("Setting_id = 900")), 0);
}

TEST_P(RemoteSettings, SqlWithArabicTextAndQuotesArrivesUnchanged)
{
    ASSERT_TRUE(ExecRemoteSQL(QStringLiteral(
        "insert into Settings (Setting_id, Setting_name, Setting_value, Dept_ID, User_ID) "
        "values (901, 'q''t', 'شعار البطاقة + 100%', 0, 0)")));
    EXPECT_EQ(stored(901), QStringLiteral("شعار البطاقة + 100%"));
    EXPECT_FALSE(ExecRemoteSQL(QStringLiteral("insert into NoSuchTable values (1)")));
    EXPECT_EQ(boxes_.size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, RemoteSettings, ::testing::Values(TestEngine::Sqlite, TestEngine::Postgres),
                         [](const auto& info) { return info.param == TestEngine::Sqlite ? "Sqlite" : "Postgres"; });

} // namespace
} // namespace prismara::testing
