// Remote datasets loaded while their packet arrives, over both transports
// and both engines: whole, failed part way, and without the secret column.
#include "ClientOfMethodServer.h"

#include "client/session/DataModule.h"
#include "client/session/RemoteData.h"
#include "client/session/proxies/MethodAdminClient.h"
#include "common/wire/WireText.h"
#include "framework/core/IniSettings.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/rpc/RpcError.h"

namespace prismara::testing {
namespace {

constexpr int kRows = 40000;

enum class Wire { Tcp, Http };
const Wire kWires[] = {Wire::Tcp, Wire::Http};

const char* NameOf(Wire wire)
{
    return wire == Wire::Tcp ? "TCP" : "HTTP";
}

class PacketStream : public ClientOfMethodServer {
protected:
    void SetUp() override
    {
        ClientOfMethodServer::SetUp();
        sql(QStringLiteral("Create Table BigRows (Id int primary key, Name varchar(40), Amount float)"));
        sql(QStringLiteral("Insert Into BigRows (Id, Name, Amount) "
                           "With Recursive n(i) As (Select 1 Union All Select i + 1 From n Where i < %1) "
                           "Select i, 'Name ' || i, i * 1.5 From n")
                .arg(kRows));
    }

    // The client's own connection (the one its windows use) over the wire,
    // logged in with every right.
    void connectClient(Wire wire)
    {
        client::DM().CloseConnection();
        const bool tcp = wire == Wire::Tcp;
        WriteIniSetting(QStringLiteral("Connection"), QStringLiteral("Type"), 1);
        WriteIniSetting(QStringLiteral("Connection"), QStringLiteral("Host"), QStringLiteral("127.0.0.1"));
        WriteIniSetting(QStringLiteral("Connection"), QStringLiteral("TCP"), tcp ? int(server_->tcpPort()) : 0);
        WriteIniSetting(QStringLiteral("Connection"), QStringLiteral("HTTP"), int(server_->httpPort()));
        ASSERT_TRUE(client::DM().ConnectToServer());
        serverSessionWithAllRights();
    }

    // A select whose rows fail from the given Id on, when the engine reaches
    // them: the rows before it are read (and sent) first.
    QString failingSelect(int fromId) const
    {
        const QString boom = isPostgres() ? QStringLiteral("1 / (Id - Id)")
                                          : QStringLiteral("abs(-9223372036854775807 - 1)");
        // No sort: the engine would compute every row before the first.
        return QStringLiteral("Select Id, Name, Case When Id >= %1 Then %2 Else 0 End As Boom From BigRows")
            .arg(fromId)
            .arg(boom);
    }
};

TEST_P(PacketStream, ALargeDatasetArrivesWhole)
{
    for (const Wire wire : kWires) {
        SCOPED_TRACE(NameOf(wire));
        connectClient(wire);
        dataset::ClientDataSet ds;
        OpenRemoteDataSet(ds, QStringLiteral("Big"), QStringLiteral("Select Id, Name, Amount From BigRows Order By Id"),
                          true);
        ASSERT_TRUE(boxes_.isEmpty()) << boxes_.join(u'\n').toStdString();
        ASSERT_TRUE(ds.isActive());
        ASSERT_EQ(ds.recordCount(), kRows);
        qint64 ids = 0;
        double amounts = 0;
        for (ds.first(); !ds.eof(); ds.next()) {
            ids += ds.value(QStringLiteral("Id")).toLongLong();
            amounts += ds.value(QStringLiteral("Amount")).toDouble();
        }
        EXPECT_EQ(ids, qint64(kRows) * (kRows + 1) / 2);
        EXPECT_DOUBLE_EQ(amounts, 1.5 * kRows * (kRows + 1) / 2);
        ds.last();
        EXPECT_EQ(ds.value(QStringLiteral("Name")).toString(), QStringLiteral("Name %1").arg(kRows));

        // Refreshing loads it again in place.
        RefreshRemoteDataSet(ds);
        EXPECT_EQ(ds.recordCount(), kRows);
    }
}

TEST_P(PacketStream, AFailurePartWayFailsTheOpenAndLeavesTheDatasetClosed)
{
    for (const Wire wire : kWires) {
        SCOPED_TRACE(NameOf(wire));
        connectClient(wire);
        dataset::ClientDataSet ds;
        OpenRemoteDataSet(ds, QStringLiteral("Boom"), QStringLiteral("Select Id From BigRows"), true);
        ASSERT_EQ(ds.recordCount(), kRows);

        // The same provider, now failing after most of its rows.
        MethodAdminClient().SetProviderSQLEncr(EncodeNameText(QStringLiteral("Boom")),
                                               EncodeSqlText(failingSelect(kRows - 1000)), QString());
        try {
            RefreshRemoteDataSet(ds);
            ADD_FAILURE() << "a packet cut short was taken as a dataset";
        } catch (const rpc::RpcError& e) {
            EXPECT_FALSE(e.message().isEmpty());
        }
        EXPECT_FALSE(ds.isActive());

        // Over TCP the rows before the failure were on their way already.
        qint64 received = 0;
        EXPECT_THROW(client::DM().Conn.call(QString::fromLatin1(kProviderOpen),
                                            {rpc::Value::text(QStringLiteral("Boom")), rpc::Value::bytes({})},
                                            {{0, [&](const char*, qsizetype n) { received += n; }}}),
                     rpc::RpcError);
        if (wire == Wire::Tcp) {
            EXPECT_GT(received, 256 * 1024);
        }

        // The session goes on, and its read-only scope ended with the call:
        // a write through the same session is taken.
        EXPECT_TRUE(ExecRemoteSQL(QStringLiteral("Insert Into ValueLists (List_id, List_name) Values (%1, 'After')")
                                      .arg(wire == Wire::Tcp ? 91 : 92)));
        EXPECT_TRUE(boxes_.isEmpty()) << boxes_.join(u'\n').toStdString();
        OpenRemoteDataSet(ds, QStringLiteral("Boom"), QStringLiteral("Select Id From BigRows"), true);
        EXPECT_EQ(ds.recordCount(), kRows);
    }
}

TEST_P(PacketStream, ThePasswordColumnNeverReachesTheClient)
{
    sql(QStringLiteral("Insert Into secUsers (User_id, Parent_id, User_name, User_pass) Values (5, 0, 'clerks', 'x')"));
    for (const Wire wire : kWires) {
        SCOPED_TRACE(NameOf(wire));
        connectClient(wire);
        EXPECT_TRUE(MethodAdminClient().SetProviderParams(QStringLiteral("SecUser"), QStringLiteral("where User_id > 0")));
        // The packet as it comes off the wire.
        QByteArray packet;
        client::DM().Conn.call(QString::fromLatin1(kProviderOpen),
                               {rpc::Value::text(QStringLiteral("SecUser")), rpc::Value::bytes({})},
                               {{0, [&](const char* data, qsizetype n) { packet.append(data, n); }}});
        EXPECT_TRUE(packet.toLower().contains("user_name"));
        EXPECT_FALSE(packet.toLower().contains("user_pass"));
        dataset::ClientDataSet ds;
        LoadPacketCall(ds, QString::fromLatin1(kProviderOpen),
                       {rpc::Value::text(QStringLiteral("SecUser")), rpc::Value::bytes({})}, QStringLiteral("none"));
        EXPECT_GE(ds.recordCount(), 1);
        EXPECT_GE(ds.fieldIndex(QStringLiteral("User_name")), 0);
        EXPECT_LT(ds.fieldIndex(QStringLiteral("User_pass")), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, PacketStream, ::testing::Values(TestEngine::Sqlite, TestEngine::Postgres),
                         [](const auto& info) { return info.param == TestEngine::Sqlite ? "Sqlite" : "Postgres"; });

} // namespace
} // namespace prismara::testing
