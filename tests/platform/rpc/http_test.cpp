// The HTTP forms as other programs use them: real HTTP requests.
#include "TestServer.h"

#include "platform/rpc/RpcError.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QThread>
#include <gtest/gtest.h>

using namespace prismara::rpc;
using namespace prismara::rpc::testing;

namespace {

struct HttpAnswer {
    // Stays 0 when no HTTP response came at all, so a failed connection cannot pass for a status.
    int status = 0;
    QJsonObject json;
    QByteArray session;
};

// GoogleTest builds a new fixture for each test, so each starts with its own server and no
// sessions from another.
class HttpTest : public ::testing::Test {
protected:
    QUrl url(const QString& path) const
    {
        // The path is inserted last on purpose: it may contain text such as %20, which a later
        // arg() would take for a place marker.
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server.port(Wire::Http)).arg(path));
    }

    HttpAnswer send(const QString& path, const QByteArray& postBody = {}, const QByteArray& session = {})
    {
        QNetworkRequest request(url(path));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        if (!session.isEmpty())
            request.setRawHeader("Pragma", "dssession=" + session);
        QNetworkReply* reply = postBody.isNull() ? manager.get(request) : manager.post(request, postBody);
        // The network manager works asynchronously, so a local event loop runs until the reply has
        // finished, failed replies included.
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        HttpAnswer answer;
        answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // A body that is not a JSON object turns into an empty one, so the checks on its fields
        // fail instead of crashing.
        answer.json = QJsonDocument::fromJson(reply->readAll()).object();
        const QByteArray pragma = reply->rawHeader("Pragma");
        // The prefix is 10 characters long, and what follows it is the session id to pass to the
        // next send().
        if (pragma.startsWith("dssession="))
            answer.session = pragma.mid(10);
        // The reply belongs to the caller. It is deleted through the event loop, as Qt requires
        // for a reply whose signal has just been handled.
        reply->deleteLater();
        return answer;
    }

    // Declared before the manager and therefore destroyed after it, so client connections are gone
    // before the server is.
    TestServer server;
    QNetworkAccessManager manager;
};

TEST_F(HttpTest, PostAndRestFormsShareTheAnswerShape)
{
    const HttpAnswer post = send(QStringLiteral("/datasnap/rpc"), R"({"method":"TTest.GetList","params":[1]})");
    EXPECT_EQ(post.status, 200);
    EXPECT_EQ(post.json.value("result").toArray(), (QJsonArray{QStringLiteral("1.Red|2.Blue"), true}));
    // The types stand at the same positions as the results, one name for each value.
    EXPECT_EQ(post.json.value("types").toArray(), (QJsonArray{QStringLiteral("Text"), QStringLiteral("Boolean")}));
    EXPECT_EQ(post.session.size(), 32);

    // The URL carries the 1 as text; getting the same result as the POST form shows that it was
    // converted to the method's integer parameter.
    const HttpAnswer rest = send(QStringLiteral("/datasnap/rest/TTest/GetList/1"));
    EXPECT_EQ(rest.status, 200);
    EXPECT_EQ(rest.json.value("result").toArray(), post.json.value("result").toArray());

    // A URL path in front of the context is allowed (a proxy's prefix).
    EXPECT_EQ(send(QStringLiteral("/cards/datasnap/rest/TTest/GetList/2")).json.value("result").toArray(),
              (QJsonArray{QString(), false}));

    // Text segments are URL-decoded; failures come as {"error": ...}.
    const HttpAnswer failed = send(QStringLiteral("/datasnap/rest/TTest/Fail/Table%20not%20found"));
    EXPECT_EQ(failed.status, 500);
    EXPECT_EQ(failed.json.value("error").toString(), QStringLiteral("Table not found"));
}

TEST_F(HttpTest, PragmaNamesTheSession)
{
    const HttpAnswer first = send(QStringLiteral("/datasnap/rest/TTest/InstanceId"));
    const HttpAnswer again = send(QStringLiteral("/datasnap/rest/TTest/InstanceId"), {}, first.session);
    // Sent without a session, so it gets a new one and with it another instance; the second
    // request kept both by repeating the id.
    const HttpAnswer other = send(QStringLiteral("/datasnap/rest/TTest/InstanceId"));
    EXPECT_EQ(again.session, first.session);
    EXPECT_EQ(again.json.value("result"), first.json.value("result"));
    EXPECT_NE(other.session, first.session);
    EXPECT_NE(other.json.value("result"), first.json.value("result"));

    // An id of the right length that this server did not hand out: it must be refused, not quietly
    // replaced by a new session.
    const HttpAnswer unknown = send(QStringLiteral("/datasnap/rest/TTest/InstanceId"), {}, "0123456789ABCDEF0123456789ABCDEF");
    EXPECT_EQ(unknown.status, 404);
    EXPECT_TRUE(unknown.json.value("error").toString().contains(QStringLiteral("not found or expired")));
}

TEST_F(HttpTest, CallbacksAreListedInTheAnswer)
{
    // An HTTP client cannot be called back while it waits, so the true in second place stands for
    // the callback and the calls come in the answer. They name it by its zero-based position, 1.
    const HttpAnswer a = send(QStringLiteral("/datasnap/rpc"), R"({"method":"TTest.Progress","params":[2,true]})");
    EXPECT_EQ(a.status, 200);
    const QJsonArray calls = a.json.value("callbacks").toArray();
    ASSERT_EQ(calls.size(), 3);
    EXPECT_EQ(calls[0].toObject(), (QJsonObject{{"param", 1}, {"value", 100}}));
    EXPECT_EQ(calls[2].toObject().value("value"), QJsonValue(QStringLiteral("Reset:6")));
}

TEST_F(HttpTest, BadRequestsGetClearErrors)
{
    // Requests that cannot be read as a call give 400, calls that fail on their parameters 500,
    // unknown paths 404. The last row has a null body and so goes out as GET, which the RPC path
    // refuses with 405.
    struct Case {
        QString path;
        QByteArray body;
        int status;
    } cases[] = {
        {QStringLiteral("/datasnap/rpc"), "{not json", 400},
        {QStringLiteral("/datasnap/rpc"), R"({"params":[]})", 400},
        {QStringLiteral("/datasnap/rpc"), R"({"method":"TTest.GetList","params":["1"]})", 500},
        {QStringLiteral("/datasnap/rpc"), R"({"method":"TTest.Upload","params":["x","%%%"]})", 500},
        {QStringLiteral("/datasnap/rest/TTest/GetList/x"), QByteArray(), 500},
        {QStringLiteral("/datasnap/other"), QByteArray(), 404},
        {QStringLiteral("/index.html"), QByteArray(), 404},
        {QStringLiteral("/datasnap/rpc"), QByteArray(), 405},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString() + " " + c.body.toStdString());
        const HttpAnswer a = send(c.path, c.body);
        EXPECT_EQ(a.status, c.status);
        EXPECT_FALSE(a.json.value("error").toString().isEmpty());
    }
}

TEST_F(HttpTest, RawProtocolAbuseIsRefused)
{
    // Written to a raw socket because QNetworkAccessManager composes its own heads and would not
    // send these. The last row expects only the start of a status, so any code from 400 to 409
    // will do.
    struct Case {
        const char* name;
        QByteArray request;
        QByteArray statusLine;
    } cases[] = {
        {"chunked body", "POST /datasnap/rpc HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n",
         "HTTP/1.1 411"},
        {"huge length", "POST /datasnap/rpc HTTP/1.1\r\nContent-Length: 99999999999\r\n\r\n", "HTTP/1.1 413"},
        {"bad length", "POST /datasnap/rpc HTTP/1.1\r\nContent-Length: -5\r\n\r\n", "HTTP/1.1 400"},
        {"endless head", "GET /" + QByteArray(70000, 'a'), "HTTP/1.1 431"},
        {"garbage", "\x01\x02\x03 \r\n\r\n", "HTTP/1.1 40"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, server.port(Wire::Http));
        ASSERT_TRUE(socket.waitForConnected(5000));
        socket.write(c.request);
        QByteArray answer;
        // Reads until the server closes or stays silent for 5 seconds; in the second case the
        // state check below fails.
        while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(5000))
            answer += socket.readAll();
        answer += socket.readAll();
        EXPECT_TRUE(answer.startsWith(c.statusLine)) << answer.left(60).toStdString();
        EXPECT_NE(socket.state(), QAbstractSocket::ConnectedState);
    }
    // A normal request at the end shows that none of the rows harmed the server.
    EXPECT_EQ(send(QStringLiteral("/datasnap/rest/TTest/GetList/1")).status, 200);
}

TEST_F(HttpTest, CurlCanUseBothForms)
{
    const QString curl = QStandardPaths::findExecutable(QStringLiteral("curl"));
    if (curl.isEmpty())
        GTEST_SKIP() << "curl is not installed";
    auto run = [&](const QStringList& args) {
        QProcess p;
        // -s keeps progress output away and -i prints the response headers, which the checks on
        // the status line and the session need.
        p.start(curl, QStringList{QStringLiteral("-s"), QStringLiteral("-i")} + args);
        EXPECT_TRUE(p.waitForFinished(10000));
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    const QString post = run({QStringLiteral("-H"), QStringLiteral("Content-Type: application/json"), QStringLiteral("-d"),
                              QStringLiteral(R"({"method":"TTest.GetList","params":[1]})"),
                              url(QStringLiteral("/datasnap/rpc")).toString()});
    EXPECT_TRUE(post.startsWith(QStringLiteral("HTTP/1.1 200"))) << post.toStdString();
    EXPECT_TRUE(post.contains(QStringLiteral(R"({"result":["1.Red|2.Blue",true])"))) << post.toStdString();
    const qsizetype at = post.indexOf(QStringLiteral("dssession="));
    // indexOf() gives -1 when the header is missing; stopping here keeps mid() from cutting a
    // session id out of unrelated text.
    ASSERT_GE(at, 0);
    const QString session = post.mid(at + 10, 32);

    // A big body makes curl ask "Expect: 100-continue" first.
    const QString big = QString(4000, QLatin1Char('x'));
    const QString echo = run({QStringLiteral("-H"), QStringLiteral("Pragma: dssession=") + session, QStringLiteral("-d"),
                              QStringLiteral(R"({"method":"TTest.SetData","params":["k","%1"]})").arg(big),
                              url(QStringLiteral("/datasnap/rpc")).toString()});
    // Whether the interim 100 appears depends on curl having asked for it, so both openings are
    // accepted. That the body arrived is shown by reading it back.
    EXPECT_TRUE(echo.startsWith(QStringLiteral("HTTP/1.1 100")) || echo.startsWith(QStringLiteral("HTTP/1.1 200")));
    // Reads through the REST form what the POST form stored, which works only if both reach the
    // same session.
    const QString rest = run({QStringLiteral("-H"), QStringLiteral("Pragma: dssession=") + session,
                              url(QStringLiteral("/datasnap/rest/TTest/GetData/k")).toString()});
    EXPECT_TRUE(rest.contains(big)) << rest.left(300).toStdString();
}

TEST(HttpSessionTest, IdleSessionsExpire)
{
    ServerOptions options;
    // Kept short so that one sleep can exceed it; the waits below are chosen against these 300 ms.
    options.sessionIdleTimeoutMs = 300;
    TestServer server(options);
    auto http = server.connect(Wire::Http);
    auto tcp = server.connect(Wire::Tcp);
    http->call(QStringLiteral("TTest.SetData"), {Value::text(QStringLiteral("k")), Value::text(QStringLiteral("v"))});
    tcp->call(QStringLiteral("TTest.InstanceId"), {});
    EXPECT_EQ(server.server().sessionCount(), 2);

    // Busy sessions do not expire: a call longer than the idle time.
    http->call(QStringLiteral("TTest.Sleep"), {Value::int32(500)});
    EXPECT_EQ(http->call(QStringLiteral("TTest.GetData"), {Value::text(QStringLiteral("k"))})[0].toText(),
              QStringLiteral("v"));

    // Three times the idle limit, which leaves room for a cleanup that runs only now and then.
    QThread::msleep(900);
    try {
        http->call(QStringLiteral("TTest.GetData"), {Value::text(QStringLiteral("k"))});
        ADD_FAILURE() << "the expired session answered";
    } catch (const RpcError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("not found or expired"))) << e.message().toStdString();
    }
    // The TCP session lives as long as its connection.
    EXPECT_EQ(server.server().sessionCount(), 1);
    // This connection was silent during the long call and the pause, well over 300 ms, and still
    // has its session.
    EXPECT_EQ(tcp->call(QStringLiteral("TTest.InstanceId"), {}).size(), 1);
}

} // namespace
