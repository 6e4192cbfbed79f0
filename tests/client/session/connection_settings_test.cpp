/*
 * Covers the client's connection settings from the ini section up to the dialog that edits them.
 * Each test works in a temporary application folder, so settings written by one test do not reach
 * the next, and message boxes are answered automatically while their text is collected. Tests seed
 * the ini file, drive the data module or the dialog, then read the section back to see what was
 * stored. A plain loopback listener takes the server's place where a connection test has to
 * succeed.
 */
#include "client/session/DataModule.h"
#include "client/session/SetupConnection.h"
#include "framework/controls/Tx11CheckBoxes.h"
#include "framework/controls/Tx11Edit.h"
#include "framework/core/AppPaths.h"
#include "framework/core/IniSettings.h"
#include "framework/ui/Messages.h"
#include "framework/ui/Q11FormMsg.h"

#include <QApplication>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace prismara {
namespace {

class ConnectionSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must come before any ini access, because the tests read and write settings in the folder
        // set here.
        SetAppFolderForTesting(dir_.path());
        SetMessageBoxPresenterForTesting([this](TQ11FormMsg& box) {
            // Answering at once keeps a modal box from blocking the run, and the kept text shows
            // what the user would have seen.
            boxes_ << box.text();
            return TQ11FormMsg::kResultOk;
        });
    }
    void TearDown() override
    {
        // The presenter captures this fixture, so it has to be removed before the fixture is
        // destroyed.
        SetMessageBoxPresenterForTesting({});
        SetAppFolderForTesting(QString());
    }
    QTemporaryDir dir_;
    QStringList boxes_;
};

TEST_F(ConnectionSettingsTest, FreshClientConnectsToThisMachineOnTcp2010)
{
    const rpc::ConnectionSettings s = ReadConnectionSection();
    EXPECT_EQ(s.type, 0);
    EXPECT_EQ(s.tcpPort, 2010);
    EXPECT_EQ(s.httpPort, 8080);
    EXPECT_EQ(rpc::BuildConnectionParams(s),
              (QStringList{QStringLiteral("HostName=LocalHost"), QStringLiteral("CommunicationProtocol=tcp/ip"),
                           QStringLiteral("Port=2010")}));
}

TEST_F(ConnectionSettingsTest, FailedConnectShowsTheFailureTextAndReturnsFalse)
{
    WriteIniSetting(QStringLiteral("Connection"), QStringLiteral("TCP"), 1);
    client::TDM dm;
    EXPECT_FALSE(dm.ConnectToServer());
    ASSERT_EQ(boxes_.size(), 1);
    EXPECT_TRUE(boxes_[0].contains(QStringLiteral("Server Fails,")));
    EXPECT_FALSE(dm.MethodAdminClient);
}

TEST_F(ConnectionSettingsTest, DialogWritesOnlyAfterASuccessfulTestAndKeepsTheUnusedPort)
{
    WriteIniSetting(QStringLiteral("Connection"), QStringLiteral("TCP"), 2345);
    QTcpServer listener;
    // Port 0 lets the system pick a free port. Nothing here answers on the socket, so being
    // reachable is enough for the dialog's test to pass.
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost, 0));

    TSetupConnection failing;
    EXPECT_TRUE(failing.RbLocal()->isChecked());
    EXPECT_EQ(failing.XTCP1()->AsInteger(), 2345);
    failing.RbInternet()->setChecked(true);
    failing.XHTTP()->setAsInteger(1);
    failing.XHost3()->setText(QStringLiteral("127.0.0.1"));
    failing.ClickOk();
    EXPECT_EQ(boxes_.size(), 1);
    EXPECT_NE(failing.result(), QDialog::Accepted);
    // The file held only the TCP key, so a missing Type shows that the failed attempt stored
    // nothing.
    EXPECT_FALSE(IniFile(IniFileName()).valueExists(QStringLiteral("Connection"), QStringLiteral("Type")));

    TSetupConnection dialog;
    dialog.RbNetwork()->setChecked(true);
    dialog.XTCP2()->setAsInteger(listener.serverPort());
    dialog.XHost2()->setText(QStringLiteral("127.0.0.1"));
    dialog.ClickOk();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const rpc::ConnectionSettings s = ReadConnectionSection();
    EXPECT_EQ(s.type, 1);
    EXPECT_EQ(s.tcpPort, listener.serverPort());
    // The port 1 typed into the failed dialog has not leaked in: the HTTP port still reads as its
    // default.
    EXPECT_EQ(s.httpPort, 8080);
    EXPECT_EQ(s.host, QStringLiteral("127.0.0.1"));
}

TEST_F(ConnectionSettingsTest, ReturnTestsAndAcceptsEscCancels)
{
    QTcpServer listener;
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost, 0));
    TSetupConnection dialog;
    dialog.show();
    dialog.RbNetwork()->setChecked(true);
    dialog.XTCP2()->setAsInteger(listener.serverPort());
    dialog.XHost2()->setText(QStringLiteral("127.0.0.1"));
    dialog.XHost2()->setFocus();
    QTest::keyClick(dialog.XHost2(), Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(ReadConnectionSection().tcpPort, listener.serverPort());

    TSetupConnection cancelled;
    cancelled.show();
    cancelled.XTCP1()->setFocus();
    // The key goes to the edit, so Escape has to get through from there to the dialog.
    QTest::keyClick(cancelled.XTCP1(), Qt::Key_Escape);
    EXPECT_EQ(cancelled.result(), QDialog::Rejected);
    EXPECT_FALSE(cancelled.isVisible());
}

// With PRISMARA_SCREENSHOTS set: the dialog, restyled as it opens, in both languages.
TEST_F(ConnectionSettingsTest, DialogInBothLanguages)
{
    const QString shots = qEnvironmentVariable("PRISMARA_SCREENSHOTS");
    if (shots.isEmpty())
        GTEST_SKIP() << "PRISMARA_SCREENSHOTS is not set";
    for (const bool arabic : {false, true}) {
        QApplication::setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
        TSetupConnection dialog;
        dialog.show();
        // Lets the work queued by show() finish before the window is grabbed.
        QApplication::processEvents();
        EXPECT_TRUE(dialog.grab().save(shots + QStringLiteral("/connection-%1.png").arg(arabic ? QStringLiteral("ar") : QStringLiteral("en"))));
    }
    // The layout direction belongs to the whole application and would otherwise carry over into
    // later tests.
    QApplication::setLayoutDirection(Qt::LeftToRight);
}

} // namespace
} // namespace prismara
