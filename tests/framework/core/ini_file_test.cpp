/*
 * Checks the reading and writing of INI files, mostly by comparing the whole file byte for byte
 * after a change. A write alters its own line and leaves comments, order, spelling, line ends and
 * permissions as they were. Names match without regard to case, and a missing entry gives the
 * caller's default. Writers in other threads and processes must not lose each other's keys. The
 * last cases cover the settings functions built on this, which store values as text.
 */
#include "tests/support/AppFolderFixture.h"

#include "framework/core/IniSettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

using namespace prismara;

namespace {

// A file that cannot be opened gives the same empty result as an empty file.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT_TRUE needs a void function, and its failure leaves just this helper, not the test that
// called it. The file is closed on return, so the data is on hand for the IniFile that reads it
// next.
void writeAll(const QString& path, const QByteArray& data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

// Every test gets a new temporary folder, deleted with the fixture, and test.ini does not exist
// until something writes it.
class IniFileTest : public ::testing::Test {
protected:
    QString path(const char* name = "test.ini") const { return m_dir.path() + '/' + name; }
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(IniFileTest, NamesMatchWithoutRegardToCase)
{
    writeAll(path(), "[Connection]\nHost Name=server1\n");
    IniFile ini(path());
    EXPECT_EQ(ini.readString("CONNECTION", "host name", "x"), "server1");
    EXPECT_TRUE(ini.sectionExists("connection"));
    ini.writeString("connection", "HOST NAME", "server2");
    // Rewritten in place: one section, one key, the file's own spelling.
    EXPECT_EQ(readAll(path()), "[Connection]\nHost Name=server2\n");
}

TEST_F(IniFileTest, MissingFileSectionOrKeyGivesTheDefault)
{
    IniFile missing(path("none.ini"));
    EXPECT_EQ(missing.readString("A", "B", "def"), "def");
    EXPECT_EQ(missing.readInteger("A", "B", 250), 250);
    EXPECT_TRUE(missing.readBool("A", "B", true));
    EXPECT_FALSE(missing.sectionExists("A"));
    EXPECT_TRUE(missing.sectionNames().isEmpty());

    writeAll(path(), "[A]\nK=1\n");
    IniFile ini(path());
    EXPECT_EQ(ini.readString("Other", "K", "def"), "def");
    EXPECT_EQ(ini.readString("A", "Other", "def"), "def");
    EXPECT_FALSE(QFile::exists(path("none.ini"))); // reading creates nothing
}

TEST_F(IniFileTest, CommentsBlankLinesAndOrderSurviveARewrite)
{
    writeAll(path(), "; settings\n[One]\na=1\n\n; about two\n[Two]\nb=2\n");
    IniFile ini(path());
    ini.writeString("one", "c", "3");
    ini.writeString("Three", "d", "4");
    // The new key goes after the last key of its section and ahead of the blank line, and a new
    // section goes to the end.
    EXPECT_EQ(readAll(path()), "; settings\n[One]\na=1\nc=3\n\n; about two\n[Two]\nb=2\n[Three]\nd=4\n");
    ini.deleteKey("ONE", "A");
    ini.eraseSection("two");
    // The comment above [Two] outlives the section, as it stands before the header and so belongs
    // to the lines of [One].
    EXPECT_EQ(readAll(path()), "; settings\n[One]\nc=3\n\n; about two\n[Three]\nd=4\n");
}

TEST_F(IniFileTest, CrLfFilesStayCrLfAndBomIsKept)
{
    writeAll(path(), "\xEF\xBB\xBF[S]\r\nk=v\r\n");
    IniFile ini(path());
    // The byte order mark must not count as part of the first header, or section S would not be
    // found.
    EXPECT_EQ(ini.readString("s", "k"), "v");
    ini.writeString("S", "n", "w");
    EXPECT_EQ(readAll(path()), "\xEF\xBB\xBF[S]\r\nk=v\r\nn=w\r\n");
}

TEST_F(IniFileTest, ValuesRoundTrip)
{
    IniFile ini(path());
    // Values that a simple reader would damage: outer spaces and quotes could be stripped, "a=b=c"
    // has to split at the first equals sign, and ";" and "#" must not start a comment.
    const QString values[] = {
        "plain", "", "  padded  ", "\"quoted\"", "a=b=c", "نص عربي", "x;y # z",
    };
    int i = 0;
    for (const QString& v : values)
        ini.writeString("Values", QStringLiteral("Key %1").arg(i++), v);
    i = 0;
    for (const QString& v : values)
        EXPECT_EQ(ini.readString("values", QStringLiteral("key %1").arg(i++), "def"), v);
    // Index 5 is the Arabic text, which has to be in the file as plain UTF-8 and not escaped.
    EXPECT_TRUE(readAll(path()).contains("Key 5=نص عربي\n"));
    // A line break cannot live in an INI value; it must not start a new key.
    ini.writeString("Values", "Multi", "one\ninjected=1");
    EXPECT_EQ(ini.readString("Values", "Multi"), "one injected=1");
    EXPECT_FALSE(ini.valueExists("Values", "injected"));
}

TEST_F(IniFileTest, ListsSectionsAndKeysOnceEach)
{
    // A key ahead of the first header belongs to no section. [A] and [a] count as one name, in the
    // spelling met first; its keys come from the first block, so z is not listed, yet erasing it
    // removes both blocks.
    writeAll(path(), "top=ignored\n[A]\nx=1\nX=2\ny=3\n[b]\n[a]\nz=4\n");
    IniFile ini(path());
    EXPECT_EQ(ini.sectionNames(), (QStringList{"A", "b"}));
    EXPECT_EQ(ini.keyNames("a"), (QStringList{"x", "y"}));
    EXPECT_EQ(ini.readString("A", "x"), "1"); // the first of two counts
    ini.eraseSection("A");
    EXPECT_EQ(ini.sectionNames(), (QStringList{"b"}));
}

TEST_F(IniFileTest, BooleansAndIntegers)
{
    IniFile ini(path());
    ini.writeBool("S", "On", true);
    ini.writeBool("S", "Off", false);
    ini.writeInteger("S", "N", -12);
    EXPECT_EQ(ini.readString("S", "On"), "True");
    EXPECT_EQ(ini.readString("S", "Off"), "False");
    EXPECT_TRUE(ini.readBool("S", "On", false));
    EXPECT_FALSE(ini.readBool("S", "Off", true));
    EXPECT_EQ(ini.readInteger("S", "N", 0), -12);
    // "True" is not a number, so the default 7 comes back.
    EXPECT_EQ(ini.readInteger("S", "On", 7), 7);
}

TEST_F(IniFileTest, RefusedWriteRaisesAndLosesNothing)
{
    IniFile inMissingFolder(path("no/such/folder.ini"));
    EXPECT_THROW(inMissingFolder.writeString("S", "K", "V"), IniError);

    ASSERT_TRUE(QDir(m_dir.path()).mkdir("folder.ini"));
    IniFile onAFolder(path("folder.ini"));
    EXPECT_THROW(onAFolder.writeString("S", "K", "V"), IniError);

    if (::geteuid() != 0) { // root writes read-only files anyway
        // The folder is still writable, so a writer that replaced the file by renaming a new one
        // over it would succeed unless it looked at the mode of the file itself.
        writeAll(path(), "[S]\nK=old\n");
        QFile::setPermissions(path(), QFileDevice::ReadOwner);
        IniFile readOnly(path());
        EXPECT_THROW(readOnly.writeString("S", "K", "new"), IniError);
        EXPECT_EQ(readOnly.readString("S", "K"), "old");
    }
}

TEST_F(IniFileTest, NewFilesTakeTheCreateMode)
{
    IniFile ini(path());
    ini.setCreateMode(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    ini.writeString("Secret", "K", "V");
    const auto perms = QFile::permissions(path());
    EXPECT_FALSE(perms & (QFileDevice::ReadGroup | QFileDevice::ReadOther));
    // An existing file keeps its permissions across a rewrite.
    ini.writeString("Secret", "K", "W");
    // A rewrite that makes a new file would otherwise fall back to the default mode and open the
    // secret to others.
    EXPECT_FALSE(QFile::permissions(path()) & (QFileDevice::ReadGroup | QFileDevice::ReadOther));
}

TEST_F(IniFileTest, ThreadsWritingDifferentKeysLoseNothing)
{
    constexpr int kThreads = 4;
    constexpr int kKeys = 25;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            IniFile ini(path());
            for (int k = 0; k < kKeys; ++k)
                ini.writeString(QStringLiteral("T%1").arg(t), QStringLiteral("K%1").arg(k), QString::number(k));
        });
    for (auto& th : threads)
        th.join();
    IniFile ini(path());
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(ini.keyNames(QStringLiteral("T%1").arg(t)).size(), kKeys) << "thread " << t;
}

TEST_F(IniFileTest, ProcessesWritingDifferentKeysLoseNothing)
{
    constexpr int kKeys = 40;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // Both processes run the block below, each writing to its own section of the same file, so a
    // lock held inside one process would not be enough.
    const QString who = child == 0 ? "Child" : "Parent";
    {
        IniFile ini(path());
        for (int k = 0; k < kKeys; ++k)
            ini.writeString(who, QStringLiteral("K%1").arg(k), QString::number(k));
    }
    // _exit ends the child without running destructors; a normal return would go on with the
    // remaining tests and delete the temporary folder while the parent still uses it. The block
    // above has already destroyed the child's IniFile.
    if (child == 0)
        ::_exit(0);
    int status = 0;
    // The child must have finished before its keys are counted.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    IniFile ini(path());
    EXPECT_EQ(ini.keyNames("Child").size(), kKeys);
    EXPECT_EQ(ini.keyNames("Parent").size(), kKeys);
}

TEST_F(AppFolderTest, ProgramSettingsUseTextForms)
{
    // Even a default comes back in its text form, so callers get a string whether or not the key
    // exists.
    EXPECT_EQ(ReadIniSetting("Grid", "Width", 250), QVariant(QString("250")));
    WriteIniSetting("Global", "Flag", true);
    const QVariant back = ReadIniSetting("GLOBAL", "flag", false);
    EXPECT_EQ(back, QVariant(QString("True")));
    EXPECT_TRUE(back.toBool());
    WriteIniSetting("Global", "Off", false);
    // QVariant reads the string "False" as false whatever its case, which lets the text forms
    // stand in for real booleans.
    EXPECT_FALSE(ReadIniSetting("Global", "Off", true).toBool());
    WriteIniSetting("Global", "Ratio", 1.5);
    WriteIniSetting("Global", "Empty", QVariant());
    EXPECT_EQ(ReadIniSetting("Global", "Ratio", 0).toString(), "1.5");
    // A key that is there but empty gives an empty string; "x" would be returned just for a
    // missing key.
    EXPECT_EQ(ReadIniSetting("Global", "Empty", "x").toString(), "");
    EXPECT_TRUE(QFile::exists(IniFileName()));
}

// A null value becomes an empty text, and fractions take their shortest form: 0.1 stays "0.1"
// without the digits of its binary value.
TEST(VariantToIniText, TextForms)
{
    const struct { QVariant in; const char* out; } cases[] = {
        {QVariant(), ""}, {QVariant(true), "True"}, {QVariant(false), "False"}, {QVariant(42), "42"},
        {QVariant(-7LL), "-7"}, {QVariant(2.25), "2.25"}, {QVariant(0.1), "0.1"}, {QVariant("text"), "text"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VariantToIniText(c.in), c.out) << c.out;
}
