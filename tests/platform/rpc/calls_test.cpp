// Remote calls end to end over both transports, on loopback.
#include "TestServer.h"

#include "platform/rpc/RpcError.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonValue>
#include <QTemporaryFile>
#include <gtest/gtest.h>

using namespace prismara::rpc;
using namespace prismara::rpc::testing;

namespace {

// Records what the server sends and answers "ack" + the value.
class RecordingCallback : public Callback {
public:
    // Runs on the client while its call is still in progress. The value 100 is answered with
    // "ack100".
    QJsonValue execute(const QJsonValue& value) override
    {
        seen.append(value);
        return QJsonValue(QStringLiteral("ack") + value.toVariant().toString());
    }
    // Kept in order of arrival, which the tests check by index.
    QList<QJsonValue> seen;
};

// Adds nothing of its own; the separate name gives these tests their own suite and with it their
// own server.
class CallTest : public SharedServerTest {};

TEST_P(CallTest, EveryParameterTypeTravelsBothWays)
{
    auto connection = connect();
    Command echo(*connection);
    echo.prepare(QStringLiteral("TTest.Echo"));
    // The length is given because the data starts with a zero byte, at which a plain C string
    // would end.
    const QByteArray bytes("\x00\x01\xfe\xff binary", 11);
    echo.setText(0, QStringLiteral("نص عربي and text"));
    echo.setInt32(1, -2147483647);
    echo.setInt16(2, -32768);
    // The fraction is 9/16, which a double holds exactly, so no rounding can blur the comparison.
    echo.setDouble(3, 1234.5625);
    echo.setBoolean(4, true);
    echo.setBytes(5, bytes);
    echo.execute();
    // Six echoed parameters plus the closing "done".
    ASSERT_EQ(echo.results().size(), 7);
    EXPECT_EQ(echo.result(0).toText(), QStringLiteral("نص عربي and text"));
    EXPECT_EQ(echo.result(1).toInt32(), -2147483647);
    EXPECT_EQ(echo.result(2).toInt16(), -32768);
    EXPECT_DOUBLE_EQ(echo.result(3).toDouble(), 1234.5625);
    EXPECT_TRUE(echo.result(4).toBoolean());
    EXPECT_EQ(echo.result(5).toBytes(), bytes);
    EXPECT_EQ(echo.result(6).toText(), QStringLiteral("done"));

    // The prepared command is reused with new values.
    echo.setText(0, QString());
    // Parameters 1, 2, 3 and 5 are not set again; the command keeps their earlier values, as the
    // method needs all six.
    echo.setBoolean(4, false);
    echo.execute();
    EXPECT_EQ(echo.result(0).toText(), QString());
    EXPECT_FALSE(echo.result(4).toBoolean());
}

TEST_P(CallTest, OutValuesComeBeforeTheResult)
{
    auto connection = connect();
    Command getList(*connection);
    getList.prepare(QStringLiteral("TTest.GetList"));
    getList.setInt32(0, 1);
    getList.execute();
    // The method's out value takes index 0 and its return value comes last, at index 1.
    EXPECT_EQ(getList.result(0).toText(), QStringLiteral("1.Red|2.Blue"));
    EXPECT_TRUE(getList.result(1).toBoolean());
}

TEST_P(CallTest, FailuresReachTheCallerAndTheConnectionGoesOn)
{
    auto connection = connect();
    // The cases cover an error raised on purpose, an ordinary C++ exception, an unknown method, a
    // wrong type and a wrong count. The text "1" is not converted to a number for the Int32
    // parameter.
    struct Case {
        QString method;
        Values params;
        QString error;
    } cases[] = {
        {QStringLiteral("TTest.Fail"), {Value::text(QStringLiteral("Table not found"))}, QStringLiteral("Table not found")},
        {QStringLiteral("TTest.Crash"), {}, QStringLiteral("division by zero")},
        {QStringLiteral("TTest.NoSuchMethod"), {}, QStringLiteral("Method TTest.NoSuchMethod not found")},
        {QStringLiteral("TTest.GetList"), {Value::text(QStringLiteral("1"))},
         QStringLiteral("TTest.GetList: parameter 0 must be Int32, not Text")},
        {QStringLiteral("TTest.GetList"), {}, QStringLiteral("TTest.GetList takes 1 parameters, not 0")},
    };
    for (const Case& c : cases) {
        try {
            connection->call(c.method, c.params);
            // Reached only if the call returned, which would otherwise pass unnoticed.
            ADD_FAILURE() << c.method.toStdString() << " did not fail";
        } catch (const RpcError& e) {
            // The texts are compared in full, so rewording a server message breaks this test.
            EXPECT_EQ(e.message(), c.error);
        }
    }
    // The same connection is used after five failures, to show that none of them closed it.
    EXPECT_EQ(connection->call(QStringLiteral("TTest.GetList"), {Value::int32(1)}).size(), 2);
    // A failure a method does not catch is logged by the server.
    EXPECT_TRUE(s_server->logLines().contains(QStringLiteral("ServerErrordivision by zero")));
}

TEST_P(CallTest, MethodNamesIgnoreLetterCase)
{
    auto connection = connect();
    // List 2 is unknown, so the method answers false; a name that was not found would have thrown.
    EXPECT_EQ(connection->call(QStringLiteral("ttest.getlist"), {Value::int32(2)})[1], Value::boolean(false));
}

TEST_P(CallTest, CallbacksArriveDuringTheCall)
{
    auto connection = connect();
    auto callback = std::make_shared<RecordingCallback>();
    Command progress(*connection);
    progress.prepare(QStringLiteral("TTest.Progress"));
    progress.setInt32(0, 3);
    progress.setCallback(1, callback);
    progress.execute();
    // Three progress values and the final Reset.
    ASSERT_EQ(callback->seen.size(), 4);
    EXPECT_EQ(callback->seen[0], QJsonValue(100));
    EXPECT_EQ(callback->seen[2], QJsonValue(300));
    EXPECT_EQ(callback->seen[3], QJsonValue(QStringLiteral("Reset:6")));
    // Over TCP the server gets the callback's answers; over HTTP the calls
    // are replayed after the answer, so the server saw none.
    EXPECT_EQ(progress.result(0).toText(),
              GetParam() == Wire::Tcp ? QStringLiteral("ack100,ack200,ack300") : QStringLiteral(",,"));

    // An absent callback is allowed.
    progress.setParam(1, Value());
    progress.execute();
    // The count is still 3, but with no callback the method collects no answers, so the joined
    // text is empty without any commas.
    EXPECT_EQ(progress.result(0).toText(), QString());
}

// The callback runs inside the outer call and tries a second one on the same connection. The same
// refusal is expected over both transports, so the connection must still count as busy while HTTP
// callbacks are replayed.
TEST_P(CallTest, ACallbackCannotStartAnotherCallOnTheSameConnection)
{
    auto connection = connect();
    class Reentrant : public Callback {
    public:
        explicit Reentrant(Connection& c) : connection(c) {}
        QJsonValue execute(const QJsonValue&) override
        {
            // The error is caught and kept here so that it does not break the outer call.
            try {
                connection.call(QStringLiteral("TTest.InstanceId"), {});
            } catch (const RpcError& e) {
                error = e.message();
            }
            return {};
        }
        // A plain reference: the connection is declared before the callback and so outlives it.
        Connection& connection;
        QString error;
    };
    auto callback = std::make_shared<Reentrant>(*connection);
    connection->call(QStringLiteral("TTest.Progress"), {Value::int32(1), Value::callback(callback)});
    EXPECT_EQ(callback->error, QStringLiteral("Another call is in progress on this connection"));
    // The refused attempt must not leave the connection marked as busy.
    EXPECT_EQ(connection->call(QStringLiteral("TTest.InstanceId"), {}).size(), 1);
}

TEST_P(CallTest, SessionsKeepTheirOwnInstancesAndData)
{
    auto a = connect();
    auto b = connect();
    // Stores the value twice, in the session's data and in the session's TTest object, so GetData
    // can report on both.
    a->call(QStringLiteral("TTest.SetData"), {Value::text(QStringLiteral("user")), Value::text(QStringLiteral("7"))});
    const Values fromA = a->call(QStringLiteral("TTest.GetData"), {Value::text(QStringLiteral("user"))});
    const Values fromB = b->call(QStringLiteral("TTest.GetData"), {Value::text(QStringLiteral("user"))});
    EXPECT_EQ(fromA[0].toText(), QStringLiteral("7"));
    EXPECT_EQ(fromA[1].toText(), QStringLiteral("7"));
    // The other session finds neither value, so data and object are both separate.
    EXPECT_EQ(fromB[0].toText(), QString());
    EXPECT_EQ(fromB[1].toText(), QString());

    const qint32 idA = a->call(QStringLiteral("TTest.InstanceId"), {})[0].toInt32();
    // The same number twice shows that the object is kept between calls rather than made anew.
    EXPECT_EQ(a->call(QStringLiteral("TTest.InstanceId"), {})[0].toInt32(), idA);
    EXPECT_NE(b->call(QStringLiteral("TTest.InstanceId"), {})[0].toInt32(), idA);
}

TEST_P(CallTest, ProviderCallsPlugInAsBuiltins)
{
    auto connection = connect();
    const Values r = connection->call(QStringLiteral("Provider.Open"),
                                      {Value::text(QStringLiteral("SecUser")), Value::bytes(QByteArray("\x01\x02", 2))});
    // Seven letters, the colon and two raw bytes make ten; bytes below 32 must come through
    // unchanged.
    EXPECT_EQ(r[0].toBytes(), QByteArray("SecUser:\x01\x02", 10));
}

TEST_P(CallTest, StreamsGoToFilesOnBothEnds)
{
    // Big over TCP (chunked to and from files); the HTTP form carries
    // streams as base64 inside JSON, so a smaller one proves the form.
    const qint64 size = GetParam() == Wire::Tcp ? 50 * 1024 * 1024 : 300 * 1024 + 7;
    // Declared before the connection so that the folder is removed only after the connection is
    // gone.
    QTemporaryDir clientTemp;
    ConnectionParams params = s_server->params(GetParam());
    params.tempFolder = clientTemp.path();
    Connection connection;
    connection.open(params);

    auto upload = std::make_shared<QTemporaryFile>();
    ASSERT_TRUE(upload->open());
    QByteArray block(1 << 16, Qt::Uninitialized);
    for (qint64 done = 0; done < size; done += block.size()) {
        // The last block is cut to what remains. The TCP size is exactly 800 full blocks, while
        // the extra 7 bytes of the HTTP size help to force a short one.
        block.resize(qMin<qint64>(1 << 16, size - done));
        fillPattern(block, done);
        upload->write(block);
    }
    // The upload has to start at the first byte, and writing has left the position at the end.
    upload->seek(0);
    const Values up = connection.call(QStringLiteral("TTest.Upload"),
                                      {Value::text(QStringLiteral("x")), Value::stream(upload)});
    EXPECT_EQ(up[0].toText().toLatin1(), patternHash(size));
    // Canonical paths are compared because a temporary folder may be reached through a symbolic
    // link.
    EXPECT_EQ(QFileInfo(up[1].toText()).canonicalFilePath(), QFileInfo(s_server->tempFolder()).canonicalFilePath());
    EXPECT_EQ(up[2].toInt32(), size);

    const Values down = connection.call(QStringLiteral("TTest.Download"), {Value::int32(qint32(size))});
    EXPECT_EQ(down[0].toInt32(), size);
    const StreamPtr stream = down[1].toStream();
    ASSERT_TRUE(stream);
    // Only a file-backed stream passes the cast, which proves that the download was not merely
    // held in memory.
    auto* file = dynamic_cast<QFile*>(stream.get());
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(QFileInfo(file->fileName()).canonicalPath(), QFileInfo(clientTemp.path()).canonicalFilePath());
    EXPECT_EQ(file->size(), size);
    // The hash is compared with one computed from the size alone, so lost, doubled or reordered
    // bytes would show.
    EXPECT_EQ(deviceHash(*stream), patternHash(size));

    // An absent stream arrives as absent.
    const Values none = connection.call(QStringLiteral("TTest.Upload"), {Value::text(QString()), Value()});
    // The method's mark for a missing stream; an empty one would have given 0.
    EXPECT_EQ(none[2].toInt32(), -1);
}

// Both wires run in one suite and so against one server. The lambda makes test names end in Tcp or
// Http instead of a number.
INSTANTIATE_TEST_SUITE_P(Wires, CallTest, ::testing::Values(Wire::Tcp, Wire::Http),
                         [](const auto& info) { return wireName(info.param).toStdString(); });

} // namespace
