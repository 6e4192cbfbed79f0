/*
 * Checks how terminal settings text becomes a TClock_Setting and which values may go on to a
 * reader. ParseClockSettings quietly puts a default in place of a bad or absent value. Refusing is
 * the job of CheckClockSetting, which takes the reader kind too and answers with an empty string
 * when the setting is acceptable.
 */
#include "client/attendance/ClockSettings.h"

#include <gtest/gtest.h>

using namespace prismara;

TEST(ClockSettings, ParsesKeysWithTheirDefaults)
{
    // The text mixes \r\n, \n and a lone \r, and each must end a line. Otherwise the phone number
    // after Dial Mode=3 would be lost.
    const TClock_Setting s = ParseClockSettings(
        QStringLiteral("COM=3\r\nBaude=9600\nDial Mode=3\rPhone No=555-1\nWAIT=x\nIP Address=10.0.0.5\nTCP Port=port\n"
                       "User Name=\nPassword=12ab\nOther=1"),
        QStringLiteral("1,2"), 7, 2);
    EXPECT_EQ(s.ConnectionType, 2);
    EXPECT_EQ(s.ComPort, 3);
    EXPECT_EQ(s.Baud, 9600);
    EXPECT_EQ(s.DialMode, 1);
    EXPECT_EQ(s.PhoneNo, QStringLiteral("555-1"));
    EXPECT_EQ(s.WaitSeconds, 2);
    EXPECT_EQ(s.IPAddress, QStringLiteral("10.0.0.5"));
    EXPECT_EQ(s.TCPPort, 4370);
    EXPECT_EQ(s.UserName, QStringLiteral("Admin"));
    // 12ab is dropped whole, not cut to 12. The password stays text, so 0042 below keeps its
    // zeros.
    EXPECT_EQ(s.Password, QString());
    EXPECT_EQ(s.TerminalIds, QStringLiteral("1,2"));
    EXPECT_EQ(s.ClockId, 7);
    EXPECT_EQ(ParseClockSettings(QStringLiteral("Password=0042"), {}, 1, 0).Password, QStringLiteral("0042"));
    EXPECT_EQ(ParseClockSettings(QStringLiteral("Dial Mode=2"), {}, 1, 0).DialMode, 2);
    EXPECT_EQ(ParseClockSettings(QString(), {}, 1, 0).Baud, 115200);
}

TEST(ClockSettings, ClockTypesMapToReaderKinds)
{
    // The index is the clock type. Types 7 and 8 give kinds 7 and 6, so no fixed offset can
    // replace the table.
    const int expected[] = {0, 0, 1, 2, 3, 4, 5, 7, 6, 8, 0};
    for (int type = 0; type <= 10; ++type)
        EXPECT_EQ(ReaderKindOfClockType(type), expected[type]) << type;
    // The hyphen separates ids as the comma does and is no range: 2-5 gives 2 and 5, without 3 and
    // 4.
    EXPECT_EQ(TerminalIdList(QStringLiteral("1,2-5")), (QStringList{"1", "2", "5"}));
    EXPECT_EQ(TerminalIdList(QStringLiteral(" 7 ")), (QStringList{"7"}));
    EXPECT_TRUE(TerminalIdList(QString()).isEmpty());
}

TEST(ClockSettings, ValuesThatWouldChangeAFileOrArgumentAreRefused)
{
    TClock_Setting good;
    good.ConnectionType = 2;
    good.IPAddress = QStringLiteral("192.0.2.10");
    good.TerminalIds = QStringLiteral("1,2");
    EXPECT_EQ(CheckClockSetting(good, rkAcroprint), QString());

    struct Case {
        const char* what;
        std::function<void(TClock_Setting&)> change;
        quint8 kind;
    };
    // Each change is made to a fresh copy of the good setting, so cases cannot affect one another.
    // The serial and phone cases also switch the connection type, because good uses 2.
    const Case cases[] = {
        {"line break in terminal ids", [](auto& s) { s.TerminalIds = QStringLiteral("1\n#9"); }, rkAcroprint},
        {"letters in terminal ids", [](auto& s) { s.TerminalIds = QStringLiteral("1]x"); }, rkDuoPass},
        {"semicolon for IDTI", [](auto& s) { s.TerminalIds = QStringLiteral("1;2"); }, rkIdti},
        {"carriage return in address", [](auto& s) { s.IPAddress = QStringLiteral("1.2.3.4\rTCPPORT 1"); }, rkAcroprint},
        {"separator in address", [](auto& s) { s.IPAddress = QStringLiteral("1.2.3.4;9"); }, rkSuprema},
        {"empty address", [](auto& s) { s.IPAddress.clear(); }, rkZkem},
        {"port out of range", [](auto& s) { s.TCPPort = 70000; }, rkZkem},
        {"serial port out of range", [](auto& s) { s.ConnectionType = 0; s.ComPort = 0; }, rkAcroprint},
        {"phone with a blank", [](auto& s) { s.ConnectionType = 1; s.PhoneNo = QStringLiteral("5 -A/etc"); }, rkAcroprint},
        {"control character in user", [](auto& s) { s.UserName = QStringLiteral("a\tb"); }, rkIGuard},
    };
    for (const Case& c : cases) {
        TClock_Setting s = good;
        c.change(s);
        EXPECT_FALSE(CheckClockSetting(s, c.kind).isEmpty()) << c.what;
    }
    TClock_Setting host = good;
    host.IPAddress = QStringLiteral("clock-3.example");
    EXPECT_EQ(CheckClockSetting(host, rkZkem), QString());
}
