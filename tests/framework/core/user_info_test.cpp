/*
 * Checks a user record that travels as 17 fields joined by bars: id, name, parent id and 14 yes/no
 * rights. The same rights also pack into two bit masks, and the tests convert record to masks and
 * record to text and back, expecting nothing to be lost.
 */
#include "framework/core/UserInfo.h"

#include <gtest/gtest.h>

using namespace prismara;

TEST(UserInfo, ParsesTheSeventeenFields)
{
    const auto info = ParseUserInfo("7|مدير|2|TRUE|false|True|FALSE|FALSE|TRUE|TRUE|FALSE|FALSE|FALSE|FALSE|FALSE|FALSE|true");
    EXPECT_EQ(info.User_id, 7);
    EXPECT_EQ(info.User_name, QStringLiteral("مدير"));
    EXPECT_EQ(info.Parent_id, 2);
    EXPECT_TRUE(info.GGAdd);
    EXPECT_FALSE(info.GGDelete);
    EXPECT_TRUE(info.GAddUser);
    EXPECT_TRUE(info.GViewUserLog);
    EXPECT_TRUE(info.TCreateEditTable);
    EXPECT_FALSE(info.Print_Report);
    EXPECT_TRUE(info.ClearUserLog);
}

TEST(UserInfo, MissingOrBadFieldsGiveDefaults)
{
    TzSecUserInfo info;
    info.GGAdd = true;
    ParseUserInfo("x|bob", info);
    // Fields absent from the text are reset, so the right set beforehand is gone, and the
    // unreadable id "x" becomes 0.
    EXPECT_EQ(info, (TzSecUserInfo{0, "bob"}));
    EXPECT_EQ(ParseUserInfo(""), TzSecUserInfo{});
    EXPECT_FALSE(ParseUserInfo("1|a|0|yes").GGAdd);
}

TEST(UserInfo, TextAndMasksRoundTrip)
{
    for (int features = 0; features < 64; features += 5) {
        // Steps of 17 set the same bits in both halves of the byte, so all eight flags get used.
        for (int opTable = 0; opTable < 256; opTable += 17) {
            TzSecUserInfo info{12, "user", 3};
            RightsFromMasks(features, opTable, info);
            int f = -1, o = -1;
            RightsToMasks(info, f, o);
            EXPECT_EQ(f, features);
            EXPECT_EQ(o, opTable);
            EXPECT_EQ(ParseUserInfo(UserInfoToText(info)), info);
        }
    }
    TzSecUserInfo info;
    // The lowest bit of the first mask and the highest of the second are the first and last rights
    // in the text.
    RightsFromMasks(0b1, 0b10000000, info);
    EXPECT_TRUE(info.GGAdd);
    EXPECT_TRUE(info.ClearUserLog);
    EXPECT_EQ(UserInfoToText(info), "0||0|TRUE|FALSE|FALSE|FALSE|FALSE|FALSE|FALSE|FALSE|FALSE|FALSE|FALSE|FALSE|FALSE|TRUE");
    // Bits above the flags are dropped.
    int f = 0, o = 0;
    RightsFromMasks(-1, -1, info);
    RightsToMasks(info, f, o);
    EXPECT_EQ(f, 0x3F);
    EXPECT_EQ(o, 0xFF);
}
