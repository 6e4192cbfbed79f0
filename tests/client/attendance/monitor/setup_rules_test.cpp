// The terminal setup's rules: the settings grid per connection type, the
// text made from it, new rows and the controls each kind enables.
#include "client/attendance/setup/ClockSetupRules.h"

#include <gtest/gtest.h>

using namespace prismara;

TEST(SetupGrid, ShowsTheKeysOfTheConnectionWithTheirValues)
{
    const QString text = QStringLiteral("COM=3\r\nIP Address=10.0.0.5\r\nTCP Port=4370\r\nPassword=12");
    // Connection type 2 is TCP/IP here. The grid follows the fixed key order of the connection,
    // not the order of the text: COM is left out, and User Name, which the text lacks, still gets
    // a row with an empty value.
    const QList<SettingPair> tcp = SettingsGrid(text, 2);
    ASSERT_EQ(tcp.size(), 4);
    EXPECT_EQ(tcp[0], SettingPair(QStringLiteral("IP Address"), QStringLiteral("10.0.0.5")));
    EXPECT_EQ(tcp[1], SettingPair(QStringLiteral("TCP Port"), QStringLiteral("4370")));
    EXPECT_EQ(tcp[2], SettingPair(QStringLiteral("User Name"), QString()));
    EXPECT_EQ(tcp[3], SettingPair(QStringLiteral("Password"), QStringLiteral("12")));
    // Edited TCP/IP settings drop the serial key the text held before.
    EXPECT_EQ(SettingsText(tcp), QStringLiteral("IP Address=10.0.0.5\r\nTCP Port=4370\r\nUser Name=\r\nPassword=12"));
    EXPECT_EQ(KeysOfConnection(0), (QStringList{QStringLiteral("COM"), QStringLiteral("Baude")}));
    EXPECT_EQ(KeysOfConnection(1).size(), 6);
    EXPECT_EQ(KeysOfConnection(1).first(), QStringLiteral("COM"));
    EXPECT_EQ(KeysOfConnection(1).last(), QStringLiteral("Phone No"));
    // A connection type that is not chosen (-1) has no keys, so the grid is empty even though the
    // text holds settings.
    EXPECT_TRUE(SettingsGrid(text, -1).isEmpty());
    // Settings are stored one per line, so a value with a line break would read back as two lines.
    EXPECT_FALSE(SettingsValueFits(QStringLiteral("1\n2")));
}

TEST(SetupRows, NewRowDefaultsAndRefusals)
{
    const TClockRowDefaults d = NewClockRow(4);
    EXPECT_EQ(d.clockId, 4);
    EXPECT_EQ(d.terminalId, QStringLiteral("1"));
    EXPECT_EQ(d.clockName, QStringLiteral("Clock4"));
    EXPECT_EQ(d.connectionType, 0);
    EXPECT_EQ(d.clockType, 4);
    // The defaults must pass the row check unchanged, otherwise a new row would be refused before
    // anyone edits it.
    EXPECT_TRUE(CheckClockRow(d.clockId, d.terminalId, d.connectionType, d.clockType, false).isEmpty());
    // Connection type 0 is a real choice and -1 means none, while for the clock type 0 means none.
    // The last argument selects the Arabic message.
    EXPECT_EQ(CheckClockRow(1, QStringLiteral("1"), -1, 4, false), QStringLiteral("You must select connection type"));
    EXPECT_EQ(CheckClockRow(1, QStringLiteral("1"), 0, 0, false), QStringLiteral("You must select the type of Clock"));
    EXPECT_EQ(CheckClockRow(1, QStringLiteral("1"), 0, 0, true), QStringLiteral("يجب اختيار نوع الساعة"));
    // The IDTI program gets its parameters joined by semicolons with the terminal ids first, so a
    // semicolon inside an id would shift the fields after it.
    EXPECT_FALSE(CheckClockRow(1, QStringLiteral("1;rm"), 0, 4, false).isEmpty());
}

TEST(SetupKinds, ControlsFollowTheKind)
{
    // Kinds 7 and 8 both force TCP, but only 7 turns on the amano controls, so the two flags must
    // stay independent.
    EXPECT_TRUE(ControlsOfKind(7).amano);
    EXPECT_TRUE(ControlsOfKind(7).forcesTcp);
    EXPECT_TRUE(ControlsOfKind(8).forcesTcp);
    EXPECT_FALSE(ControlsOfKind(8).amano);
    EXPECT_FALSE(ControlsOfKind(3).connection);
    EXPECT_TRUE(ControlsOfKind(1).config);
    EXPECT_FALSE(ControlsOfKind(6).config);
}
