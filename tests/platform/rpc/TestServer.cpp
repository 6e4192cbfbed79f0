/*
 * Runs a real RPC server on loopback, with a test class whose methods echo, fail, call back,
 * stream or wait, so that tests can drive each path from a client. The constructor turns the
 * options into a server configuration, builds the method registry and starts listening; clients
 * then get their port and settings from the running server. Streams in both directions carry one
 * computed byte pattern, so either end can check a transfer by hash without keeping a reference
 * copy. The producer counters are shared by the whole process and outlive any single server.
 */
#include "TestServer.h"

#include "platform/rpc/Frame.h"
#include "platform/rpc/RpcError.h"
#include "platform/rpc/Session.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QThread>
#include <atomic>
#include <cstring>
#include <stdexcept>

namespace prismara::rpc::testing {

// Null outside a running suite. GoogleTest runs suites one after another, so the suites deriving
// from this fixture can share the pointer in turn.
TestServer* SharedServerTest::s_server = nullptr;

// The result also serves as a parameterised test's name, where GoogleTest accepts only letters,
// digits and underscores.
QString wireName(Wire wire)
{
    return wire == Wire::Tcp ? QStringLiteral("Tcp") : QStringLiteral("Http");
}

// Fills the whole buffer with the bytes found at the given offset of an endless pattern. The
// content depends on the position alone, so a stream cut into blocks of 1000 or 65536 bytes comes
// out the same. The offset must not be negative, and an empty buffer is left as it is.
void fillPattern(QByteArray& buffer, qint64 offset)
{
    // A prime period, so chunk boundaries never line up with it.
    constexpr qsizetype kPeriod = 65521;
    // Two periods are stored so that a copy of up to one full period can begin anywhere in the
    // first. Starting at 65520 and taking 65521 bytes ends at 131041, still inside the 131042
    // stored.
    static const QByteArray period = [] {
        QByteArray p(2 * kPeriod, Qt::Uninitialized);
        for (qsizetype i = 0; i < p.size(); ++i)
            p[i] = char(((i % kPeriod) * 31 + (i % kPeriod) / 251) & 0xFF);
        return p;
    }();
    for (qsizetype done = 0; done < buffer.size();) {
        const qsizetype start = (offset + done) % kPeriod;
        // A 65536-byte block is longer than the period, so at offset 0 it takes two copies: 65521
        // bytes, then 15.
        const qsizetype n = qMin(buffer.size() - done, kPeriod);
        memcpy(buffer.data() + done, period.constData() + start, size_t(n));
        done += n;
    }
}

// Hashes the pattern block by block, so memory use stays at 64 KiB whatever the size. For 307207
// bytes that is four full blocks and a last one of 45063.
QByteArray patternHash(qint64 size)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    QByteArray block(1 << 16, Qt::Uninitialized);
    for (qint64 done = 0; done < size;) {
        block.resize(qMin<qint64>(1 << 16, size - done));
        fillPattern(block, done);
        hash.addData(block);
        done += block.size();
    }
    return hash.result().toHex();
}

// Reads from the device's current position to its end, so the caller must rewind first if the
// whole content is meant. The hex form matches that of patternHash.
QByteArray deviceHash(QIODevice& device)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(&device);
    return hash.result().toHex();
}

namespace {

// Sessions and producers may run on different threads, hence atomics. The counters are not reset
// between tests, so a test has to compare values taken before and after.
std::atomic<int> g_instances{0};
std::atomic<qint64> g_produced{0};
std::atomic<int> g_producersEnded{0};
std::atomic<int> g_producersBroken{0};

// "TTest.Produce": the test pattern written while it is sent, in small
// writes; past `failAt` bytes (when not negative) it fails.
void producePattern(QIODevice& out, qint64 size, qint64 failAt)
{
    // The destructor counts the end on each way out: a full run, the planned failure or a lost
    // client.
    struct Ended {
        ~Ended() { ++g_producersEnded; }
    } ended;
    QByteArray block(1000, Qt::Uninitialized);
    for (qint64 done = 0; done < size; done += block.size()) {
        // Checked only between blocks, so the failure falls on a block boundary: with failAt 2500
        // and a larger size such as 5000, 3000 bytes are written before the throw. A failAt of 0
        // fails before the first byte.
        if (failAt >= 0 && done >= failAt)
            throw std::runtime_error("The rows ran out part way");
        block.resize(qMin<qint64>(1000, size - done));
        fillPattern(block, done);
        // A short write is taken as a lost client. It is counted before the throw, so by the time
        // the producer counts as ended the broken count already includes it.
        if (out.write(block) != block.size()) {
            ++g_producersBroken;
            throw RpcError(QStringLiteral("The client went away"));
        }
        g_produced += block.size();
    }
}

// The test server class: one instance per session.
class TTest {
public:
    // The number comes from a process-wide counter, so two instances never share one, even on
    // different servers.
    TTest() : id(++g_instances) {}
    int id;
    QString remembered;
};

// The file is a QTemporaryFile, which deletes itself from disk when the last shared pointer to it
// goes. Whoever sends the stream must therefore hold the pointer until done.
std::shared_ptr<QFile> makePatternFile(const QString& folder, qint64 size)
{
    auto file = std::make_shared<QTemporaryFile>(QDir(folder).filePath(QStringLiteral("download-XXXXXX")));
    if (!file->open())
        throw RpcError(QStringLiteral("cannot create download file"));
    QByteArray block(1 << 16, Qt::Uninitialized);
    for (qint64 done = 0; done < size;) {
        block.resize(qMin<qint64>(1 << 16, size - done));
        fillPattern(block, done);
        file->write(block);
        done += block.size();
    }
    // Writing leaves the position at the end, where a reader would find nothing.
    file->seek(0);
    return file;
}

std::shared_ptr<ServerRegistry> makeRegistry(const ServerOptions& options, const QString& tempFolder)
{
    using T = ValueType;
    auto registry = std::make_shared<ServerRegistry>();
    // The factory makes the object on which a session's calls run, so what SetData remembers is
    // there for a later GetData in that session.
    registry->addClass<TTest>(QStringLiteral("TTest"), [](Session&) { return std::make_unique<TTest>(); })
        .method(QStringLiteral("Echo"), {T::Text, T::Int32, T::Int16, T::Double, T::Boolean, T::Bytes},
                [](TTest&, Call& c) {
                    Values out = c.params();
                    out.append(Value::text(QStringLiteral("done")));
                    return out;
                })
        .method(QStringLiteral("GetList"), {T::Int32},
                [](TTest&, Call& c) {
                    // Only 1 is a known list. Any other number gives an empty text and false, not
                    // an error.
                    const bool known = c.param(0).toInt32() == 1;
                    return Values{Value::text(known ? QStringLiteral("1.Red|2.Blue") : QString()),
                                  Value::boolean(known)};
                })
        .method(QStringLiteral("Fail"), {T::Text},
                [](TTest&, Call& c) -> Values { throw RpcError(c.param(0).toText()); })
        .method(QStringLiteral("Crash"), {},
                [](TTest&, Call&) -> Values { throw std::runtime_error("division by zero"); })
        .method(QStringLiteral("Progress"), {T::Int32, T::Callback},
                [](TTest&, Call& c) {
                    QStringList answers;
                    const CallbackPtr cb = c.param(1).toCallback();
                    // A count of 3 sends 100, 200 and 300 and collects three answers. The closing
                    // Reset message is sent too, but its answer is dropped.
                    for (int i = 1; i <= c.param(0).toInt32(); ++i) {
                        if (cb)
                            answers << cb->execute(QJsonValue(i * 100)).toVariant().toString();
                    }
                    if (cb)
                        cb->execute(QJsonValue(QStringLiteral("Reset:6")));
                    return Values{Value::text(answers.join(QLatin1Char(',')))};
                })
        .method(QStringLiteral("Upload"), {T::Text, T::Stream},
                [](TTest&, Call& c) {
                    const StreamPtr s = c.param(1).toStream();
                    if (!s)
                        return Values{Value::text(QString()), Value::text(QString()), Value::int32(-1)};
                    // The folder is reported only if the stream arrived as a file, which lets a
                    // test check where the upload was stored.
                    auto* file = dynamic_cast<QFile*>(s.get());
                    const QString folder = file ? QFileInfo(file->fileName()).absolutePath() : QString();
                    // An absent stream has been answered above with -1, which keeps it apart from
                    // an empty one of size 0.
                    const qint64 size = s->size();
                    return Values{Value::text(QString::fromLatin1(deviceHash(*s))), Value::text(folder),
                                  Value::int32(qint32(size))};
                })
        .method(QStringLiteral("PublicUpload"), {T::Stream},
                [](TTest&, Call& c) {
                    const StreamPtr s = c.param(0).toStream();
                    return Values{Value::int32(s ? qint32(s->size()) : -1)};
                })
        .method(QStringLiteral("Download"), {T::Int32},
                [tempFolder](TTest&, Call& c) {
                    const qint32 size = c.param(0).toInt32();
                    return Values{Value::int32(size), Value::stream(makePatternFile(tempFolder, size))};
                })
        .method(QStringLiteral("Produce"), {T::Int32, T::Int32},
                [](TTest&, Call& c) {
                    const qint64 size = c.param(0).toInt32();
                    const qint64 failAt = c.param(1).toInt32();
                    // The lambda takes copies of both numbers because the producer writes while
                    // the answer is being sent, when the call's own parameters may no longer be
                    // there.
                    return Values{Value::int32(qint32(size)), Value::producedStream([size, failAt](QIODevice& out) {
                                      producePattern(out, size, failAt);
                                  })};
                })
        .method(QStringLiteral("SetData"), {T::Text, T::Text},
                [](TTest& t, Call& c) {
                    c.session().setData(c.param(0).toText(), c.param(1).toText());
                    t.remembered = c.param(1).toText();
                    return Values{};
                })
        .method(QStringLiteral("GetData"), {T::Text},
                [](TTest& t, Call& c) {
                    return Values{Value::text(c.session().data(c.param(0).toText()).toString()),
                                  Value::text(t.remembered)};
                })
        .method(QStringLiteral("InstanceId"), {}, [](TTest& t, Call&) { return Values{Value::int32(t.id)}; })
        .method(QStringLiteral("Login"), {T::Text},
                [](TTest&, Call& c) {
                    c.session().setData(QStringLiteral("user"), c.param(0).toText());
                    return Values{Value::boolean(true)};
                })
        // The thread the call runs on: its name and its address.
        .method(QStringLiteral("Where"), {},
                [](TTest&, Call&) {
                    QThread* thread = QThread::currentThread();
                    return Values{Value::text(thread->objectName()),
                                  Value::text(QString::number(quintptr(thread), 16))};
                })
        .method(QStringLiteral("Sleep"), {T::Int32}, [](TTest&, Call& c) {
            QThread::msleep(ulong(c.param(0).toInt32()));
            return Values{};
        })
        // A login that waits its turn and is refused, open before login.
        .method(QStringLiteral("SlowRefusal"), {T::Int32}, [](TTest&, Call& c) {
            QThread::msleep(ulong(c.param(0).toInt32()));
            return Values{Value::boolean(false)};
        });
    // Joins both parameters with a colon, so the answer proves that each arrived: "SecUser" and
    // two bytes give ten bytes.
    registry->addBuiltin(QStringLiteral("Provider.Open"), {T::Text, T::Bytes}, [](Call& c) {
        return Values{Value::bytes(c.param(0).toText().toUtf8() + ':' + c.param(1).toBytes())};
    });
    // Without this option no guard is set. With it, a session counts as signed in once it holds a
    // "user" value, which Login stores; the guard, the signed-in check and the owner lookup all
    // read that same key.
    if (options.requireLogin) {
        registry->setCallGuard([](Session& s, const QString& method) {
            // An empty text lets the call through, any other text is the refusal. The four named
            // methods stay open before login.
            if (method == QLatin1String("TTest.Login") || method == QLatin1String("TTest.PublicUpload")
                || method == QLatin1String("TTest.Where") || method == QLatin1String("TTest.SlowRefusal")
                || s.data(QStringLiteral("user")).isValid())
                return QString();
            return QStringLiteral("Please log in first");
        });
        registry->setSignedInCheck([](Session& s) { return s.data(QStringLiteral("user")).isValid(); });
        registry->setOwnerOf([](Session& s) { return s.data(QStringLiteral("user")).toString(); });
    }
    return registry;
}

} // namespace

ProducerStats producerStats()
{
    // Three separate loads, not one snapshot: while a producer is still running the figures may
    // not belong to the same moment.
    return {g_produced.load(), g_producersEnded.load(), g_producersBroken.load()};
}

Message callMessage(const QString& method, const Values& values)
{
    Message call;
    call.kind = Message::Kind::Call;
    call.method = method;
    call.values = values;
    return call;
}

QByteArray frameOf(const Message& message)
{
    return encodeFrame(encodeMessage(message));
}

QByteArray callFrame(const QString& method, const Values& values)
{
    return frameOf(callMessage(method, values));
}

TestServer::TestServer(ServerOptions options) : m_options(std::move(options))
{
    // The registry and the configuration get the same folder, so uploads and generated downloads
    // land together. It goes away with the TestServer.
    m_tempFolder = m_temp.path();
    ServerConfig config;
    config.address = QHostAddress::LocalHost;
    // Port 0 lets the system pick a free port, so test servers can run side by side. The real
    // number is asked from the server once it has started.
    config.tcpPort = 0;
    config.httpPort = 0;
    config.sessionIdleTimeoutMs = m_options.sessionIdleTimeoutMs;
    config.limits.tempFolder = m_tempFolder;
    config.limits.maxFrameBytes = m_options.maxFrameBytes;
    config.limits.ioTimeoutMs = 10000;
    if (m_options.tls) {
        config.certificateFile = m_options.certificateFile;
        config.privateKeyFile = m_options.keyFile;
    }
    // The server may log from its own threads while a test reads the lines, so both sides take the
    // mutex.
    config.log = [this](const QString& line) {
        QMutexLocker lock(&m_logMutex);
        m_log.append(line);
    };
    // Runs after all other settings and before the server is built, so it can override any of
    // them, the log hook included.
    if (m_options.configure)
        m_options.configure(config);
    m_server = std::make_unique<RpcServer>(makeRegistry(m_options, m_tempFolder), config);
    m_server->start();
}

TestServer::~TestServer()
{
    // Must happen here, in the destructor body: the log list and its mutex are declared after
    // m_server and so are destroyed before it, while the log hook uses both.
    m_server->stop();
}

quint16 TestServer::port(Wire wire) const
{
    return wire == Wire::Tcp ? m_server->tcpPort() : m_server->httpPort();
}

ConnectionParams TestServer::params(Wire wire) const
{
    ConnectionParams p;
    p.protocol = wire == Wire::Tcp ? ConnectionParams::Protocol::Tcp : ConnectionParams::Protocol::Http;
    p.host = QStringLiteral("127.0.0.1");
    p.port = port(wire);
    p.callTimeoutMs = 10000;
    p.tls = m_options.tls;
    // The certificate is self-signed, so the client has to be told to trust that very file.
    p.trustedCertificate = m_options.tls ? m_options.certificateFile : QString();
    return p;
}

std::unique_ptr<Connection> TestServer::connect(Wire wire) const
{
    auto connection = std::make_unique<Connection>();
    connection->open(params(wire));
    return connection;
}

QStringList TestServer::logLines() const
{
    QMutexLocker lock(&m_logMutex);
    // The copy is made under the lock, so the caller can go through it while the server logs on.
    return m_log;
}

const TestCertificate& testCertificate()
{
    // A function-local static is initialised once, even with several threads asking, so the key is
    // generated a single time per process.
    static TestCertificate cert = [] {
        TestCertificate c;
        // Static as well, because the files must outlive this lambda; a plain local would delete
        // them on return.
        static QTemporaryDir dir;
        c.certificateFile = dir.filePath(QStringLiteral("server.crt"));
        c.keyFile = dir.filePath(QStringLiteral("server.key"));
        const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
        // Without openssl the result keeps ok at false, so callers must check ok before they use
        // the paths.
        if (openssl.isEmpty())
            return c;
        QProcess p;
        p.start(openssl, {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                          QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"),
                          QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                          QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1,DNS:localhost"),
                          QStringLiteral("-keyout"), c.keyFile, QStringLiteral("-out"), c.certificateFile});
        // All three must hold: openssl finished within 30 seconds, reported success and left a
        // certificate file.
        c.ok = p.waitForFinished(30000) && p.exitCode() == 0 && QFile::exists(c.certificateFile);
        return c;
    }();
    return cert;
}

} // namespace prismara::rpc::testing
