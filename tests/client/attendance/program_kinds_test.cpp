/*
 * Runs the reader against shell scripts that play the makers' programs, and checks both directions
 * of the exchange: the arguments or settings file a program is given, and the lines made from what
 * it leaves behind. Each test writes a script, puts its path into the shared programs record,
 * calls Use to hand everything to the reader, and then calls ReadTerminal. ReadTerminal takes the
 * proposed file name by reference, so the result is read through the name it leaves there. What
 * counts as success differs by kind, which is why exit codes and leftover files are tested kind by
 * kind.
 */
#include "TerminalTestSupport.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>

using namespace prismara;

// The makers' programs are stood in for by shell scripts that record their
// arguments and leave the output the real ones leave.
class ProgramKinds : public TerminalTest {
protected:
    void SetUp() override
    {
        TerminalTest::SetUp();
        // Ten seconds is the longest a script may run in these tests. A test that needs another
        // limit sets it before calling Use, which passes the whole record to the reader.
        programs.timeLimitMs = 10000;
    }
    // Call this after the program paths are set. The 4 is the clock id, which comes back as the
    // last value of each converted line, and connection 2 is TCP/IP.
    void Use(quint8 kind, const QString& settings, const QString& ids = QStringLiteral("1"), qint32 connection = 2)
    {
        reader->SetPrograms(programs);
        reader->InitReader(kind, {}, {}, {}, {}, {});
        reader->ParseClockSettings(settings, ids, 4, connection);
    }
    QString Proposed() const { return TransFolder() + QStringLiteral("proposed.Tmp"); }

    TerminalPrograms programs;
};

TEST_F(ProgramKinds, AcroprintGetsItsSettingsFileAndParametersAndItsOutputIsConverted)
{
    // The script takes its output path from the -A argument and saves its arguments one per line.
    // The first line it writes, marked &, holds only the date; the punches after it have just a
    // time and take that date over. 0815 becomes 8 * 60 + 15 = 495 minutes, * becomes 1 and #
    // becomes 0. The line with too few fields is skipped.
    programs.acroprint = Script(QStringLiteral("acrocomm"),
                                "for a in \"$@\"; do case \"$a\" in -A*) out=\"${a#-A}\";; esac; done\n"
                                "printf '%s\\n' \"$@\" > args.txt\n"
                                "printf '0000,x,20240305,&\\r\\n0815,x,1234,*\\r\\n0900,x,1235,#\\r\\nshort,line\\r\\n' > \"$out\"\n");
    GeneralSetup.ClockReset = true;
    Use(rkAcroprint, QStringLiteral("Phone No=5551234\nDial Mode=2\nBaude=9600\nCOM=2\nWAIT=4"), QStringLiteral("1,2-5"), 1);
    QString name = Proposed();
    ASSERT_TRUE(reader->ReadTerminal(name)) << reader->LastError().toStdString();
    EXPECT_EQ(Read(name), QByteArray("20240305,1234,495,1,4,\r\n20240305,1235,540,0,4,\r\n"));
    // The list 1,2-5 is split at the comma and at the dash alike, so the marks are 1, 2 and 5, and
    // the ids 3 and 4 inside the range are not written out. R stands before several marks, where a
    // single terminal gets S. WAIT comes from the settings here.
    EXPECT_EQ(Read(folder() + QStringLiteral("Acrocomm.ini")), QByteArray("MODEM\r\nBAUDS 9600\r\nPORT 2\r\nWAIT 4\r\nR\r\n#1\r\n#2\r\n#5\r\n"));
    // The program writes to a file named after today's date, not to the proposed name, which
    // receives the converted lines.
    const QString raw = TransFolder() + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".Tmp");
    EXPECT_EQ(Read(folder() + QStringLiteral("args.txt")),
              QByteArray("-P-\n-MP5551234\n-A") + raw.toUtf8() + "\n-r\n");
}

TEST_F(ProgramKinds, AcroprintOverTcpWithOneTerminalWritesTheSingleMark)
{
    // The script creates an empty output file. That is still a successful read, because a terminal
    // without new punches has nothing to report.
    programs.acroprint = Script(QStringLiteral("acrocomm"),
                                "for a in \"$@\"; do case \"$a\" in -A*) out=\"${a#-A}\";; esac; done\n"
                                ": > \"$out\"\n");
    Use(rkAcroprint, QStringLiteral("IP Address=192.0.2.7\nTCP Port=3001"), QStringLiteral("7"));
    QString name = Proposed();
    ASSERT_TRUE(reader->ReadTerminal(name)) << reader->LastError().toStdString();
    // The settings name no WAIT, so the default of 2 is written.
    EXPECT_EQ(Read(folder() + QStringLiteral("Acrocomm.ini")),
              QByteArray("CONNECTION TCP\r\nTCPADDRESS 192.0.2.7\r\nTCPPORT 3001\r\nWAIT 2\r\nS\r\n#7\r\n"));
}

TEST_F(ProgramKinds, IdtiGetsOneSemicolonParameterAndANonZeroExitIsSuccess)
{
    // The whole request is one argument, and its seventh field is the output path. The script ends
    // with 2 because for this program a non-zero exit means success.
    programs.idti = Script(QStringLiteral("idti"),
                           "printf '%s' \"$1\" > args.txt\n"
                           "out=$(printf '%s' \"$1\" | cut -d';' -f7)\n"
                           "printf '20240305 0815   0000000000000417\\r\\n20240306 1702   ABCDEFGHIJKLMNOP\\r\\n' > \"$out\"\n"
                           "exit 2\n");
    Use(rkIdti, QStringLiteral("IP Address=192.0.2.7\nCOM=3\nBaude=9600"), QStringLiteral("5"));
    QString name = Proposed();
    ASSERT_TRUE(reader->ReadTerminal(name)) << reader->LastError().toStdString();
    // The sixteen-character id is kept whole, leading zeros included. 0815 gives 495 and 1702
    // gives 17 * 60 + 2 = 1022. The raw lines hold no in or out mark, so the direction is written
    // as 2.
    EXPECT_EQ(Read(name), QByteArray("20240305,0000000000000417,495,2,4,\r\n20240306,ABCDEFGHIJKLMNOP,1022,2,4,\r\n"));
    // The settings have no TCP Port, so 4370 is filled in as the default.
    EXPECT_EQ(Read(folder() + QStringLiteral("args.txt")), (QStringLiteral("5;3;3;9600;192.0.2.7;4370;") + Proposed()).toUtf8());
}

TEST_F(ProgramKinds, IdtiExitingWithZeroFailsAndConvertsNothing)
{
    // The output is well formed, so only the exit code of 0 can make this read fail.
    programs.idti = Script(QStringLiteral("idti"), "out=$(printf '%s' \"$1\" | cut -d';' -f7)\n"
                                                   "printf '20240305 0815   0000000000000417\\r\\n' > \"$out\"\nexit 0\n");
    Use(rkIdti, QStringLiteral("IP Address=192.0.2.7"));
    QString name = Proposed();
    EXPECT_FALSE(reader->ReadTerminal(name));
    // The one file in the folder is the one the script wrote itself; no converted file was added
    // beside it.
    EXPECT_EQ(QDir(TransFolder()).entryList(QDir::Files), QStringList{QStringLiteral("proposed.Tmp")});
}

TEST_F(ProgramKinds, SupremaLeavesBioStarsOwnFile)
{
    // Here the output path is the third field. The exit code of 9 does not matter, since the file
    // was written.
    programs.suprema = Script(QStringLiteral("biostar"),
                              "out=$(printf '%s' \"$1\" | cut -d';' -f3)\n"
                              "printf '1234 x 20240305 0815\\n0 x 20240305 0900\\n' > \"$out\"\nexit 9\n");
    Use(rkSuprema, QStringLiteral("IP Address=192.0.2.7\nTCP Port=1470"));
    QString name = Proposed();
    ASSERT_TRUE(reader->ReadTerminal(name)) << reader->LastError().toStdString();
    // This kind has no conversion step: the name stays as proposed and the content stays byte for
    // byte what the program wrote.
    EXPECT_EQ(name, Proposed());
    EXPECT_EQ(Read(name), QByteArray("1234 x 20240305 0815\n0 x 20240305 0900\n"));
}

TEST_F(ProgramKinds, DuoPassGetsItsIniAndItsTransFileIsConverted)
{
    // The script copies DuoPass.ini while it runs, so the test sees the settings as the program
    // itself could read them. The second punch has spaces around its fields and follows an empty
    // line.
    programs.duoPass = Script(QStringLiteral("duopass"),
                              "cp DuoPass.ini seen.ini\n"
                              "printf '3,2024/03/05,17:02:11,415,1,0,2\\r\\n\\r\\n 3 , 2024/03/06 , 08:15:00 , 77 ,1,0,2\\r\\n' > TransFile.Txt\n");
    Use(rkDuoPass, QStringLiteral("IP Address=192.0.2.7\nTCP Port=5005"), QStringLiteral("12"));
    QString name = Proposed();
    ASSERT_TRUE(reader->ReadTerminal(name)) << reader->LastError().toStdString();
    EXPECT_TRUE(name.startsWith(TransFolder()));
    // The slashes leave the date, the seconds leave the time and the spaces are trimmed: 17:02:11
    // becomes 1022 and 08:15:00 becomes 495. The empty line gives no record.
    EXPECT_EQ(Read(name), QByteArray("20240305,415,1022,2,4,\r\n20240306,77,495,2,4,\r\n"));
    EXPECT_EQ(Read(folder() + QStringLiteral("seen.ini")),
              QByteArray("[ClockSetting]\r\nnTID=12\r\nIPAddress=192.0.2.7\r\nServerPort=5005\r\n"));
}

TEST_F(ProgramKinds, AProgramThatLeavesNoOutputFailsAndAStaleFileIsNeverConverted)
{
    struct Case {
        quint8 kind;
        // A pointer to member lets one loop set the program path that belongs to each kind.
        QString TerminalPrograms::*program;
        const char* staleFile; // relative to the program folder; empty: the proposed name
    };
    const Case cases[] = {
        {rkAcroprint, &TerminalPrograms::acroprint, nullptr},
        {rkIdti, &TerminalPrograms::idti, ""},
        {rkSuprema, &TerminalPrograms::suprema, ""},
        {rkDuoPass, &TerminalPrograms::duoPass, "TransFile.Txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ReaderKindName(c.kind).toStdString());
        // The exit code of 1 gets IDTI past its own check, where 0 already means failure, so that
        // the missing output is what fails the read. Acroprint gets a script that ends with 0
        // instead.
        programs.*(c.program) = Script(QStringLiteral("silent"), "exit 1\n");
        if (c.kind == rkAcroprint)
            programs.acroprint = Script(QStringLiteral("silent0"), "exit 0\n");
        Use(c.kind, QStringLiteral("IP Address=192.0.2.7"));
        // Each kind finds an old file exactly where its program would have written: Acroprint
        // under today's date, IDTI and Suprema under the proposed name, DuoPass in the program
        // folder. If the reader did not tell old output from new, it would take these punches a
        // second time.
        QString name = Proposed();
        if (c.kind == rkAcroprint)
            Write(TransFolder() + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".Tmp"), "0815,x,1,#\r\n");
        else if (c.staleFile)
            Write(*c.staleFile ? folder() + QString::fromLatin1(c.staleFile) : name, "2024/03/05,old\r\n");
        EXPECT_FALSE(reader->ReadTerminal(name));
        EXPECT_TRUE(reader->LastError().contains(QStringLiteral("without writing"))) << reader->LastError().toStdString();
        // The folder is emptied between cases so that a file left by one kind cannot be taken for
        // the output of the next.
        QDir(TransFolder()).removeRecursively();
        QDir().mkpath(TransFolder());
    }
}

TEST_F(ProgramKinds, ASettingWithALineBreakIsRefusedBeforeAnythingRuns)
{
    programs.acroprint = Script(QStringLiteral("acrocomm"), ": > ran\n");
    // Written into Acrocomm.ini as it stands, this id would add a second terminal mark, #9, on a
    // line of its own.
    Use(rkAcroprint, QStringLiteral("IP Address=192.0.2.7"), QStringLiteral("1\n#9"));
    QString name = Proposed();
    EXPECT_FALSE(reader->ReadTerminal(name));
    EXPECT_TRUE(reader->LastError().contains(QStringLiteral("line break")));
    // Neither the settings file nor the script's own file may exist, which shows that the check
    // comes before both steps.
    EXPECT_FALSE(QFile::exists(folder() + QStringLiteral("Acrocomm.ini")));
    EXPECT_FALSE(QFile::exists(folder() + QStringLiteral("ran")));
}

TEST_F(ProgramKinds, AProgramPastItsTimeLimitIsStoppedAndTheReadFails)
{
    // The script would sleep for 30 seconds against a limit of half a second. The bound of 10
    // seconds below is wide enough for a slow machine and still far from the script's own end.
    programs.suprema = Script(QStringLiteral("slow"), "sleep 30\n");
    programs.timeLimitMs = 500;
    Use(rkSuprema, QStringLiteral("IP Address=192.0.2.7"));
    QString name = Proposed();
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(reader->ReadTerminal(name));
    EXPECT_LT(t.elapsed(), 10000);
    EXPECT_TRUE(reader->LastError().contains(QStringLiteral("did not end"))) << reader->LastError().toStdString();
}

TEST_F(ProgramKinds, AMissingProgramFailsTheRead)
{
    // Nothing exists at this path, so the process never starts. The message must differ from that
    // of a program that ran and left no output.
    programs.idti = folder() + QStringLiteral("IDTI.EXE");
    Use(rkIdti, QStringLiteral("IP Address=192.0.2.7"));
    QString name = Proposed();
    EXPECT_FALSE(reader->ReadTerminal(name));
    EXPECT_TRUE(reader->LastError().contains(QStringLiteral("Cannot start")));
}
