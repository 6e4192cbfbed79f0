// The users-and-groups rules that need no window, as tables of cases.
#include "client/session/security/SecurityRules.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace prismara {
namespace {

// Tables of cases for the security window's rules, run on plain user records with no server: who
// may open the window, which task menu items apply, what the checks before saving return and how
// rights become mask bits. Users start from a default record and have chosen flags switched on
// through member pointers, so a case differs from an empty user just by the rights it lists.
TzSecUserInfo WithRights(std::initializer_list<bool TzSecUserInfo::*> flags)
{
    TzSecUserInfo u;
    for (auto flag : flags)
        u.*flag = true;
    return u;
}

TEST(SecurityRules, WhoOpensTheWindow)
{
    using U = TzSecUserInfo;
    // The second case holds four rights at once and still stays out, while in the last four cases
    // a single right is enough.
    const struct { TzSecUserInfo user; bool opens; } cases[] = {
        {WithRights({}), false},
        {WithRights({&U::GGDelete, &U::GDeleteUser, &U::TCreateEditTable, &U::ClearUserLog}), false},
        {WithRights({&U::GAddUser}), true},
        {WithRights({&U::GViewUserLog}), true},
        {WithRights({&U::GGAdd}), true},
        {WithRights({&U::GEditPerm}), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CanOpenSecurityWindow(c.user), c.opens) << UserInfoToText(c.user).toStdString();
}

TEST(SecurityRules, TaskMenuFollowsTheNodeAndTheLogRight)
{
    const TzSecUserInfo viewer = WithRights({&TzSecUserInfo::GViewUserLog});
    const TzSecUserInfo none;
    // Adding depends on the node alone, and remove and modify hold in every case here. The log
    // item needs both a user node and the log right.
    const struct { bool user; TzSecUserInfo who; bool addGroup, addUser, remove, modify, log; } cases[] = {
        {false, viewer, true, true, true, true, false}, {true, viewer, false, false, true, true, true},
        {true, none, false, false, true, true, false},  {false, none, true, true, true, true, false},
    };
    for (const auto& c : cases) {
        const TaskMenuItems m = TaskMenuFor(c.user, c.who);
        EXPECT_EQ(m.addGroup, c.addGroup);
        EXPECT_EQ(m.addUser, c.addUser);
        EXPECT_EQ(m.remove, c.remove);
        EXPECT_EQ(m.modify, c.modify);
        EXPECT_EQ(m.log, c.log);
    }
}

TEST(SecurityRules, ChecksBeforeSaving)
{
    // The taken names are lower case and the lookup lowers its argument, so Admins is taken; the
    // padded ALI is found only if the rule trims it first.
    const QStringList taken{QStringLiteral("admins"), QStringLiteral("ali")};
    const NameIsFree isFree = [&](const QString& n) { return !taken.contains(n.toLower()); };
    const struct { const char* name; int code; } groups[] = {
        {"", 2}, {"   ", 2}, {"Admins", 1}, {"  ALI ", 1}, {"Clerks", 0}, {" Clerks ", 0},
    };
    for (const auto& c : groups)
        EXPECT_EQ(CheckGroupBeforeSave(QString::fromUtf8(c.name), isFree), c.code) << c.name;

    // The order of the checks shows where more than one could fail: a blank name gives 3 even with
    // empty passwords, and an unneeded password that differs from its confirmation still gives 1.
    const struct { const char *name, *pass, *confirm; bool needsPassword; int code; } users[] = {
        {" ", "x", "x", true, 3},      {"sami", "", "", true, 2},     {"sami", "a", "b", true, 1},
        {"sami", "", "b", false, 1},   {"ALI", "p", "p", true, 4},    {"sami", "p", "p", true, 0},
        {"sami", "", "", false, 0},    {"", "", "", false, 3},
    };
    for (const auto& c : users)
        EXPECT_EQ(CheckUserBeforeSave(QString::fromUtf8(c.name), QString::fromUtf8(c.pass),
                                      QString::fromUtf8(c.confirm), c.needsPassword, isFree),
                  c.code)
            << c.name << "/" << c.pass << "/" << c.confirm;
}

TEST(SecurityRules, RightsTableMatchesTheMasks)
{
    // Each right in turn alone gives exactly its bit of its mask.
    for (int i = 0; i < kRightCount; ++i) {
        TzSecUserInfo u;
        u.*(Rights()[i].flag) = true;
        int features = 0, opTable = 0;
        RightsToMasks(u, features, opTable);
        // Bits restart at 0 in the second mask: i = 7 gives 1 << 1, so opTable is 2 and features
        // 0.
        if (i < 6) {
            EXPECT_EQ(features, 1 << i) << Rights()[i].name;
            EXPECT_EQ(opTable, 0);
        } else {
            EXPECT_EQ(features, 0);
            EXPECT_EQ(opTable, 1 << (i - 6)) << Rights()[i].name;
        }
        EXPECT_EQ(Rights()[i].administration, i < 6);
    }
}

} // namespace
} // namespace prismara
