// The Amano employee and finger files and the transfers with a scripted
// control: names with commas, identifiers and finger numbers that are not
// digits, one spelling of the file names, a missing address, errors.
#include "client/attendance/setup/AmanoFiles.h"
#include "client/attendance/setup/AmanoTransfers.h"
#include "platform/terminals/vendors/ScriptedVendors.h"
#include "tests/support/AppFolderFixture.h"

#include <QDir>
#include <QFile>

using namespace prismara;
using terminals::ScriptedAmano;

namespace {

// A file that cannot be opened gives a marker instead of an empty string, so a missing file cannot
// be mistaken for an empty one.
QString Read(const QString& name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<missing>");
}

// Returns void because ASSERT_TRUE leaves the function with a plain return.
void Write(const QString& name, const QByteArray& bytes)
{
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Keeps its calls for the test after the transfer frees it.
struct RecordingAmano : ScriptedAmano {
    // The list has to outlive the control, which writes to it in its destructor. With no sink set,
    // the calls are simply dropped.
    QStringList* sink = nullptr;
    ~RecordingAmano() override
    {
        if (sink)
            *sink = calls;
    }
};

} // namespace

TEST(AmanoFiles, EmployeeLinesKeepTenFieldsAndDigitIds)
{
    QStringList skipped;
    const QString text = amano::EmployeeFileText(
        {{QStringLiteral("17"), QStringLiteral("Salma, Ali")}, {QStringLiteral("../x"), QStringLiteral("Bad")},
         {QStringLiteral("5"), QStringLiteral("Line\r\nbreak")}},
        &skipped);
    const QStringList lines = amano::TextLines(text);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("#WDDA$,xh,bh-NO,xm-Name,mm,gl,sr,zp,kh,zw,mj-1"));
    // The comma in the name becomes a blank next to the one already there, hence two blanks. Left
    // in, it would shift the later fields by one.
    EXPECT_EQ(lines[1], QStringLiteral("17,17,Salma  Ali,,0,1980-10-31,0,AAA17,0000000000,0"));
    // The line break inside this name must not start a new row, so the employee still fills one
    // line of ten fields.
    EXPECT_EQ(lines[2].split(u',').size(), 10);
    EXPECT_EQ(skipped, QStringList{QStringLiteral("../x")});
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n")));
}

TEST(AmanoFiles, FingerRecordsAreDigitsOnly)
{
    // Two of the seven lines survive. The tag matches in either case, so af and AF both count,
    // while um is no finger record. The id ../etc and the fingers 12 and a are refused, which
    // matters because id and finger together form a file name. The last line repeats finger 0 of
    // 17 and is dropped as a duplicate.
    const QString user = QStringLiteral("17,x,af,0\r\n17,x,AF,5\r\n../etc,x,af,1\r\n18,x,af,12\r\n18,x,af,a\r\n17,x,um,777\r\n17,x,af,0\r\n");
    const auto recs = amano::FingerRecords(user);
    ASSERT_EQ(recs.size(), 2);
    EXPECT_EQ(recs[0], qMakePair(QStringLiteral("17"), 0));
    EXPECT_EQ(recs[1], qMakePair(QStringLiteral("17"), 5));
    EXPECT_EQ(amano::FingerFileName(QStringLiteral("17"), 5), QStringLiteral("17_5.s10"));
    EXPECT_EQ(amano::DecodedName(QStringLiteral("wdgl.wds")), QStringLiteral("wdgl.Txt"));
}

class AmanoTransfer : public AppFolderTest {
protected:
    void SetUp() override
    {
        AppFolderTest::SetUp();
        data = folder() + QStringLiteral("Clock-Data/");
    }
    // Makes a new control on each call and applies the script before the transfer sees it. Every
    // control reports to the same list, so a later one replaces the calls of an earlier one when
    // it is freed.
    AmanoFactory Factory(std::function<void(ScriptedAmano&)> script = {})
    {
        return [this, script] {
            auto control = std::make_unique<RecordingAmano>();
            control->sink = &calls;
            if (script)
                script(*control);
            return std::unique_ptr<terminals::IAmanoControl>(std::move(control));
        };
    }
    const QString settings = QStringLiteral("IP Address=127.0.0.1\r\nTCP Port=5005\r\nPassword=secret9");
    QString data;
    QStringList calls; // of the last control, once it is freed
};

TEST_F(AmanoTransfer, DownloadWritesTheWholeFileThenSendsIt)
{
    TAmanoTransfer t(Factory(), data, 2000, 0);
    ASSERT_TRUE(t.DownloadEmployeesToAmano(settings, {{QStringLiteral("17"), QStringLiteral("Salma")}})) << t.LastError().toStdString();
    EXPECT_TRUE(Read(data + QStringLiteral("wdda.wts")).contains(QStringLiteral("17,17,Salma,,0")));
    // The list is written under a .part name first, and none may remain once the transfer has
    // succeeded.
    EXPECT_FALSE(QFile::exists(data + QStringLiteral("wdda.wts.part")));
    // The calls can be read while t is still alive, because the transfer frees its control before
    // it returns.
    EXPECT_TRUE(calls.contains(QStringLiteral("send \\\\dwdata\\wdda.wts"))) << calls.join(u'|').toStdString();
    EXPECT_TRUE(calls.contains(QStringLiteral("port 5005")));
    EXPECT_EQ(calls.last(), QStringLiteral("disconnect"));
}

TEST_F(AmanoTransfer, MissingAddressAndErrorsEndWithoutSuccess)
{
    TAmanoTransfer t(Factory(), data, 300, 0);
    EXPECT_FALSE(t.SendFingersToAmano(QStringLiteral("TCP Port=5005")));
    // A missing address has its own flag, so a caller can tell it from a terminal that failed. The
    // error case below leaves the flag unset.
    EXPECT_TRUE(t.MissingAddress());

    TAmanoTransfer silent(Factory([](ScriptedAmano& a) { a.status = QStringLiteral("busy"); }), data, 300, 0);
    EXPECT_FALSE(silent.SendFingersToAmano(settings));
    EXPECT_TRUE(silent.LastError().contains(QStringLiteral("did not answer"))) << silent.LastError().toStdString();

    TAmanoTransfer failing(Factory([](ScriptedAmano& a) {
                               // The first answer is good and the second is not, so the failure
                               // comes after the terminal has already replied once.
                               a.statuses.enqueue(QStringLiteral("ok"));
                               a.statuses.enqueue(QStringLiteral("Error"));
                           }),
                           data, 300, 0);
    EXPECT_FALSE(failing.GetFingersFromAmano(settings));
    EXPECT_FALSE(failing.MissingAddress());
}

TEST_F(AmanoTransfer, FingersFromTheTerminalMarkFlagsAndUserValues)
{
    ASSERT_TRUE(QDir().mkpath(data));
    // The employee list must be on disk beforehand, since the finger data is merged into its rows.
    Write(data + QStringLiteral("wdda.wts"), amano::EmployeeFileText({{QStringLiteral("17"), QStringLiteral("Salma")},
                                                                      {QStringLiteral("18"), QStringLiteral("Omar")}}).toUtf8());
    TAmanoTransfer t(Factory([&](ScriptedAmano& a) {
                         a.terminalLog = "17,x,af,0\r\n17,x,af,5\r\n../../x,x,af,1\r\n17,x,um,4321\r\n";
                     }),
                     data, 2000, 0);
    ASSERT_TRUE(t.GetFingersFromAmano(settings)) << t.LastError().toStdString();
    EXPECT_TRUE(QFile::exists(data + QStringLiteral("wdgl.Txt")));
    EXPECT_TRUE(QFile::exists(data + QStringLiteral("17_0.s10")));
    EXPECT_TRUE(QFile::exists(data + QStringLiteral("17_5.s10")));
    EXPECT_FALSE(QFile::exists(folder() + QStringLiteral("x_1.s10")));
    const QStringList lines = amano::TextLines(Read(data + QStringLiteral("wdda.wts")));
    ASSERT_EQ(lines.size(), 3);
    // Fingers 0 and 5 set the first and sixth of the ten flags, giving 1000010000, and the um
    // value 4321 fills the fourth field. Employee 18 has no records in the log, so that row stays
    // as it was.
    EXPECT_EQ(lines[1], QStringLiteral("17,17,Salma,4321,0,1980-10-31,0,AAA17,1000010000,0"));
    EXPECT_EQ(lines[2], QStringLiteral("18,18,Omar,,0,1980-10-31,0,AAA18,0000000000,0"));

    // And back: the list and both templates go to the terminal's dwdata folder.
    TAmanoTransfer back(Factory(), data, 2000, 0);
    // A second transfer object works from the files the first one left in the data folder. The
    // list goes first, followed by the templates in finger order.
    ASSERT_TRUE(back.SendFingersToAmano(settings)) << back.LastError().toStdString();
    const QStringList sent = calls.filter(QStringLiteral("send "));
    EXPECT_EQ(sent, (QStringList{QStringLiteral("send \\\\dwdata\\wdda.wts"), QStringLiteral("send \\\\dwdata\\17_0.s10"),
                                 QStringLiteral("send \\\\dwdata\\17_5.s10")}));
}
