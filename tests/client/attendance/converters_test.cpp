/*
 * Runs each maker's source text through the reader and compares the resulting transaction lines. A
 * line holds the date, the badge, the minute of the day, a state and the clock id, with a photo
 * name after them for Amano. Convert prepares the reader, writes the source into the terminal
 * folder and calls ReadTerminal with both names. The return value and the written lines are
 * checked separately, because a failed conversion can still leave lines behind.
 */
#include "TerminalTestSupport.h"

#include "platform/terminals/vendors/ScriptedVendors.h"

#include <QElapsedTimer>

using namespace prismara;

// Each maker's layout: source lines, the transaction lines they give, and
// whether the conversion as a whole succeeds.
class Converters : public TerminalTest {
protected:
    // The clock id 3 passed here is the fifth field of the expected lines. InitReader comes first
    // to choose the kind, and the old output is removed so that lines from an earlier case cannot
    // pass for new ones.
    bool Convert(quint8 kind, const QByteArray& source, QByteArray* lines, QString* fileName = nullptr)
    {
        reader->InitReader(kind, {}, {}, {}, {}, {});
        reader->ParseClockSettings(QString(), QStringLiteral("1"), 3, 2);
        const QString src = TransFolder() + QStringLiteral("source.txt");
        Write(src, source);
        // ReadTerminal takes this name by reference and may replace it, as it does for Suprema.
        // The lines are therefore read back from the proposed path and not from dest.
        QString dest = ProgTransFolder() + QStringLiteral("out.Tmp");
        QFile::remove(dest);
        const bool ok = reader->ReadTerminal(dest, src);
        *lines = QFile::exists(ProgTransFolder() + QStringLiteral("out.Tmp")) ? Read(ProgTransFolder() + QStringLiteral("out.Tmp")) : QByteArray();
        if (fileName)
            *fileName = dest;
        return ok;
    }
};

TEST_F(Converters, TheMakersLayoutsBecomeTransactionLines)
{
    struct Case {
        const char* what;
        quint8 kind;
        QByteArray source;
        QByteArray lines;
        bool ok;
    };
    // Times become minutes since midnight: 0815 is 8 * 60 + 15 = 495 and 17:02:11 is 1022, seconds
    // dropped. A skipped line leaves the result true, while an unreadable date or time makes it
    // false. In the impossible date case for IDTI, badge 1 is written, the run stops at 30
    // February and badge 3 is never reached.
    const Case cases[] = {
        {"Acroprint punch after a date line", rkAcroprint, "0000,x,20240305,&\r\n0815,x,1234,*\r\n",
         "20240305,1234,495,1,3,\r\n", true},
        {"Acroprint: short and non-digit lines skipped", rkAcroprint, "0815,x,1234\r\n0815,x,12a4,*\r\n0900,x,7,?\r\n",
         "0,7,540,2,3,\r\n", true},
        {"IDTI fixed columns", rkIdti, "20240305 0815   0000000000000417\r\n", "20240305,0000000000000417,495,2,3,\r\n", true},
        {"IDTI impossible date", rkIdti, "20240305 0815   1\r\n20240230 0815   2\r\n20240305 0900   3\r\n",
         "20240305,1,495,2,3,\r\n", false},
        {"Suprema: badge 0 skipped", rkSuprema, "0 x 20240305 0815\n1234 x 20240305 0815\n", "20240305,1234,495,2,3,\r\n", true},
        {"Suprema: date not a number", rkSuprema, "1234 x 2024-03-05 0815\n", "", false},
        {"DuoPass", rkDuoPass, "3,2024/03/05,17:02:11,415,1,0,2\r\n", "20240305,415,1022,2,3,\r\n", true},
        {"DuoPass bad time", rkDuoPass, "3,2024/03/05,xx:02:11,415,1,0,2\r\n", "", false},
        {"ZK transaction line", rkZkem, "20240305,00417,1022,1,3,\r\n", "20240305,00417,1022,1,3,\r\n", true},
        {"ZK badge padded", rkZkem, "20240305,417,1022,0,3,\r\n", "20240305,00417,1022,0,3,\r\n", true},
        {"ZK badge with a letter skipped", rkZkem, "20240305,41A,1022,0,3,\r\n", "", true},
        {"ZK short date skipped", rkZkem, "2024035,417,1022,0,3,\r\n", "", true},
        {"ZK tab line, date and time together", rkZkem, "  417\t2024-03-05 17:02:11\t7\t1\r\n",
         "20240305,00417,1022,1,3,\r\n", true},
        {"ZK tab line, state not a number", rkZkem, "417\t2024/03/05\t0815\t1\tx\r\n", "", false},
        {"iGuard: header skipped, small o is out", rkIGuard,
         "\"No\",\"Badge\",\"a\",\"b\",\"c\",\"Date\",\"Time\",\"d\",\"Dir\"\r\n"
         "\"12\",\"0417\",\"a\",\"b\",\"c\",\"03/05/2024\",\"17:02\",\"d\",\"out\"\r\n",
         "20240305,0417,1022,1,3,\r\n", true},
        {"VP-II S event line", rkVp, "20240305;081506;000000000000AB12;00\r\n", "20240305,000000000000AB12,495,2,3,\r\n", true},
        {"Amano line with a photo", rkAmano, "12345,2024-03-05 08:15,a,b,c,d,P1\r\n\r\n", "20240305,12345,495,2,3,P1\r\n", true},
        {"Amano impossible date", rkAmano, "12345,2024-02-30 08:15,a,b,c,d,P1\r\n", "", false},
    };
    // Sets the width for ZK badges, so 417 becomes 00417. DuoPass's 415 stays unpadded under the
    // same setting.
    GeneralSetup.BadgeDigits = 5;
    for (const Case& c : cases) {
        QByteArray lines;
        const bool ok = Convert(c.kind, c.source, &lines);
        EXPECT_EQ(ok, c.ok) << c.what << ": " << reader->LastError().toStdString();
        EXPECT_EQ(lines, c.lines) << c.what;
    }
}

TEST_F(Converters, SupremaHandsBackBioStarsFileAndAMissingSourceFails)
{
    QByteArray lines;
    QString fileName;
    ASSERT_TRUE(Convert(rkSuprema, "1234 x 20240305 0815\n", &lines, &fileName));
    // For Suprema the caller gets the source file's name back, although the converted lines went
    // to the proposed path.
    EXPECT_EQ(fileName, TransFolder() + QStringLiteral("source.txt"));

    reader->InitReader(rkIdti, {}, {}, {}, {}, {});
    QString dest = ProgTransFolder() + QStringLiteral("x.Tmp");
    EXPECT_FALSE(reader->ReadTerminal(dest, TransFolder() + QStringLiteral("missing.txt")));
}

TEST_F(Converters, AnUnknownKindReturnsFalseWithoutTouchingTheName)
{
    reader->InitReader(9, {}, {}, {}, {}, {});
    QString name = TransFolder() + QStringLiteral("n.Tmp");
    EXPECT_FALSE(reader->ReadTerminal(name));
    EXPECT_EQ(name, TransFolder() + QStringLiteral("n.Tmp"));
    EXPECT_FALSE(reader->ReadTerminal(name, QStringLiteral("/etc/hostname")));
    EXPECT_EQ(name, TransFolder() + QStringLiteral("n.Tmp"));
}

TEST_F(Converters, ReadModeWaitsAfterTheRead)
{
    // The first wait, 300 ms here and 0 in the fixture, applies even when the read fails.
    reader->SetWaits(300, 1000, 1000);
    reader->InitReader(rkHandPunch, {}, {}, {}, {}, {});
    QString name = TransFolder() + QStringLiteral("n.Tmp");
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(reader->ReadTerminal(name));
    EXPECT_GE(t.elapsed(), 300);
}
