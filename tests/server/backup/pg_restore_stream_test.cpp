// The PostgreSQL restore streams the dump into one transaction: a dump whose
// table of contents reads but whose data is damaged half way must leave the
// database exactly as it was, and a sound dump must bring it all back.
#include "tests/server/backup/BackupTestSupport.h"

#include "server/backup/BackupError.h"
#include "server/backup/PgTools.h"

#include <QFile>
#include <QProcess>

using namespace prismara;
using namespace prismara::testing;

namespace {

class PgRestoreStreamTest : public BackupFixture {};

TEST_P(PgRestoreStreamTest, DumpDamagedInItsDataChangesNothingAndASoundDumpRestores)
{
    const ConnectionParams params = conn().connectionParams();
    const QString dump = backupFolder_ + QStringLiteral("set.dump");
    QDir().mkpath(backupFolder_);
    const QStringList before = snapshot();
    PgDumpDatabase(params, dump);
    changeEverything();
    const QStringList changed = snapshot();
    ASSERT_NE(changed, before);

    const QString damaged = backupFolder_ + QStringLiteral("damaged.dump");
    ASSERT_TRUE(QFile::copy(dump, damaged));
    QFile::setPermissions(damaged, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    {
        // Bytes inside the last table's compressed data overwritten.
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek(f.size() - 300);
        f.write(QByteArray(64, '\x5a'));
    }
    {
        // The contents still read: the failure comes while the data streams.
        QProcess list;
        list.start(PgProgram(QStringLiteral("pg_restore")), {QStringLiteral("--list"), damaged});
        ASSERT_TRUE(list.waitForFinished(60000));
        ASSERT_EQ(list.exitCode(), 0) << list.readAllStandardError().toStdString();
    }
    conn().Close();
    EXPECT_THROW(PgRestoreDatabase(params, damaged, backupFolder_), BackupError);
    EXPECT_EQ(snapshot(), changed);

    PgRestoreDatabase(params, dump, backupFolder_);
    EXPECT_EQ(snapshot(), before);
}

INSTANTIATE_TEST_SUITE_P(Engines, PgRestoreStreamTest, ::testing::Values(TestEngine::Postgres), EngineParamName);

} // namespace
