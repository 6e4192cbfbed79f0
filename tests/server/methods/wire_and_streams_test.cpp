/*
 * Tests how an uploaded stream reaches the disk, which names a stored file may have, and how a
 * column is found in and removed from a binary data packet. The copy tests feed CopyStreamToFile
 * from quick, slow and failing devices, while a Recorder takes the place of the client's progress
 * callback. The packet tests write with WirePacketWriter and decode with ClientDataSet, so writer,
 * filter and reader have to agree on the format.
 */
#include "server/documents/StoredFiles.h"
#include "server/methods/ProviderCalls.h"
#include "server/methods/StreamCopy.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/WirePacket.h"

#include <QBuffer>
#include <QFile>
#include <QJsonValue>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <numeric>

namespace prismara {
namespace {

// Keeps the number from each progress call. The numbers are increments, not running totals, so
// their sum is the amount reported.
class Recorder : public rpc::Callback {
public:
    QJsonValue execute(const QJsonValue& value) override
    {
        calls << value.toInteger();
        return {};
    }
    QList<qint64> calls;
};

qint64 Sum(const QList<qint64>& reports)
{
    // The start value is a qint64 because accumulate adds in the type of its start value; a plain
    // 0 would add in int.
    return std::accumulate(reports.begin(), reports.end(), qint64(0));
}

// Progress counts the bytes after the first block. Each report is a round
// trip to the client: a copy quicker than the report interval sends one.
TEST(CopyStreamToFile, ReportsTheBytesAfterTheFirstBlockInFewReports)
{
    QTemporaryDir dir;
    // The first block is 16384 bytes, so 20000 bytes report 20000 - 16384 = 3616, and 100 bytes
    // fit in that block and report nothing.
    const struct {
        int size;
        qint64 reported;
    } cases[] = {{0, 0}, {100, 0}, {20000, 3616}, {40000, 23616}, {10 << 20, (10 << 20) - 16384}};
    for (const auto& c : cases) {
        QByteArray data(c.size, 'x');
        QBuffer source(&data);
        source.open(QIODevice::ReadOnly);
        Recorder recorder;
        const QString target = dir.filePath(QStringLiteral("f%1").arg(c.size));
        ASSERT_TRUE(CopyStreamToFile(source, target, &recorder));
        EXPECT_EQ(Sum(recorder.calls), c.reported) << c.size;
        // When there is nothing to count the callback is not called at all, rather than called
        // with zero.
        EXPECT_EQ(recorder.calls.isEmpty(), c.reported == 0) << c.size;
        EXPECT_FALSE(recorder.calls.contains(0)) << c.size;
        // 10 MB is 10485760 / 16384 = 640 blocks, so a report for each block after the first would
        // make 639 calls.
        EXPECT_LT(recorder.calls.size(), 10) << c.size;   // 640 blocks for 10 MB
        EXPECT_EQ(QFile(target).size(), c.size);
    }
}

// A stream whose blocks come slowly, as from a slow disk.
class SlowStream : public QIODevice {
public:
    explicit SlowStream(int blocks) : left_(blocks) { open(QIODevice::ReadOnly); }

protected:
    // Fills whatever size is asked for. The total expected below, 9 * 16384, therefore also
    // depends on the reads being 16384 bytes each.
    qint64 readData(char* data, qint64 max) override
    {
        // Once the blocks are used up a read gives 0 bytes, which the copy takes as a normal end
        // and not as an error.
        if (left_ == 0)
            return 0;
        --left_;
        QThread::msleep(40);
        std::fill(data, data + max, 'z');
        return max;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    int left_;
};

TEST(CopyStreamToFile, ALongCopyStillReportsAsItGoes)
{
    QTemporaryDir dir;
    // Ten blocks at 40 ms each take at least 400 ms, long enough for more than one report.
    SlowStream source(10);
    Recorder recorder;
    ASSERT_TRUE(CopyStreamToFile(source, dir.filePath(QStringLiteral("slow")), &recorder));
    EXPECT_EQ(Sum(recorder.calls), 9 * 16384);
    EXPECT_GE(recorder.calls.size(), 2);
}

// A stream that breaks after its first block.
class BrokenStream : public QIODevice {
protected:
    qint64 readData(char* data, qint64 max) override
    {
        // -1 is how a QIODevice signals a read error, as opposed to 0 for no data. The good block
        // before it means the copy fails when it already has data to write.
        if (given_)
            return -1;
        given_ = true;
        std::fill(data, data + max, 'y');
        return max;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    bool given_ = false;
};

TEST(CopyStreamToFile, AnUploadThatBreaksLeavesNoFile)
{
    QTemporaryDir dir;
    BrokenStream source;
    source.open(QIODevice::ReadOnly);
    const QString target = dir.filePath(QStringLiteral("broken"));
    QString error;
    // The progress callback may be null; the reason for the failure comes back through the last
    // argument.
    EXPECT_FALSE(CopyStreamToFile(source, target, nullptr, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(target));
}

TEST(CopyStreamToFile, AnUploadOverTheLimitLeavesNoFile)
{
    QTemporaryDir dir;
    // The limit is inclusive: with 40000 allowed, 40000 bytes pass, and 40001 bytes give false, an
    // error text and no file.
    for (const qint64 size : {qint64(40000), qint64(40001)}) {
        QByteArray bytes(int(size), 'x');
        QBuffer source(&bytes);
        source.open(QIODevice::ReadOnly);
        const QString target = dir.filePath(QStringLiteral("upload%1").arg(size));
        QString error;
        EXPECT_EQ(CopyStreamToFile(source, target, nullptr, &error, 40000), size == 40000) << size;
        EXPECT_EQ(QFile::exists(target), size == 40000);
        EXPECT_EQ(error.isEmpty(), size == 40000);
    }
}

TEST(StoredFiles, OnlyThirtyTwoUpperCaseHexDigitsNameAStoredFile)
{
    EXPECT_TRUE(IsStoredName(NewStoredName()));
    // Besides paths, the list holds near misses: lower case digits, 31 digits, 33 digits, and 32
    // characters of which the last is a slash.
    for (const char* bad : {"", "../x", "..\\x", "67452301ab89efcd0123456789abcdef", "67452301AB89EFCD0123456789ABCDE",
                            "67452301AB89EFCD0123456789ABCDEF0", "/etc/passwd", "67452301AB89EFCD0123456789ABCDE/"})
        EXPECT_FALSE(IsStoredName(QString::fromLatin1(bad))) << bad;
    QTemporaryDir dir;
    const QString name = NewStoredName();
    QFile f(dir.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_EQ(StoredFilePath(dir.path() + u'/', name), dir.filePath(name));
    // A valid name behind ../ gives an empty path instead of one that leads out of the folder.
    EXPECT_EQ(StoredFilePath(dir.path() + u'/', QStringLiteral("../") + name), QString());
}

// A written packet of two text columns and one row.
QByteArray TwoColumnPacket(const QString& second)
{
    QList<dataset::FieldDef> fields(2);
    fields[0].name = QStringLiteral("User_name");
    fields[0].type = dataset::FieldType::WideString;
    fields[1].name = second;
    fields[1].type = dataset::FieldType::WideString;
    QByteArray packet;
    // out writes straight into packet, so packet is complete once finish has run.
    QBuffer out(&packet);
    out.open(QIODevice::WriteOnly);
    dataset::WirePacketWriter writer(&out, dataset::WirePacketWriter::Kind::DataSet, fields);
    writer.writeRow({QStringLiteral("admin"), QStringLiteral("secret")});
    writer.finish();
    return packet;
}

TEST(ProviderPackets, TheSecretColumnIsFoundInTheHeadAndDropped)
{
    struct Case {
        QString second;
        bool has;
    };
    // The match ignores case but needs the whole name: USER_PASS counts as User_pass,
    // User_password does not.
    for (const Case& c : {Case{QStringLiteral("User_pass"), true}, Case{QStringLiteral("USER_PASS"), true},
                          Case{QStringLiteral("User_password"), false}}) {
        const QByteArray packet = TwoColumnPacket(c.second);
        QBuffer in;
        in.setData(packet);
        in.open(QIODevice::ReadOnly);
        EXPECT_EQ(PacketHasColumn(in, QStringLiteral("user_pass")), c.has) << c.second.toStdString();
        // Dropping a column that is not there must still leave a packet that decodes, with both
        // columns in it.
        const QByteArray kept = DropPacketColumn(packet, QStringLiteral("User_pass"));
        dataset::ClientDataSet ds;
        dataset::decodeDataSet(ds, kept);
        EXPECT_EQ(ds.fieldCount(), c.has ? 1 : 2) << c.second.toStdString();
        EXPECT_EQ(ds.value(QStringLiteral("User_name")).toString(), QStringLiteral("admin"));
    }
    // A device without any data has no head to read; the answer is false and not an error.
    QBuffer empty;
    empty.open(QIODevice::ReadOnly);
    EXPECT_FALSE(PacketHasColumn(empty, QStringLiteral("User_pass")));
}

} // namespace
} // namespace prismara
