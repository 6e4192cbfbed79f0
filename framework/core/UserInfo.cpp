/*
 * Converts a user's rights between three forms: separate Booleans, a text of fields joined by '|',
 * and two bit masks. Two tables of member pointers drive the conversions, so the order in the text
 * and the bit numbers come from one place.
 */
#include "framework/core/UserInfo.h"

#include "framework/core/TextHelpers.h"

#include <QStringList>

#include <array>

namespace prismara {
namespace {

using Flag = bool TzSecUserInfo::*;

// An entry's position is both its bit number and its place in the text, so reordering the table
// changes what existing masks and texts mean.
constexpr std::array<Flag, 6> kFeatureFlags = {
    &TzSecUserInfo::GGAdd, &TzSecUserInfo::GGDelete, &TzSecUserInfo::GAddUser,
    &TzSecUserInfo::GDeleteUser, &TzSecUserInfo::GEditPerm, &TzSecUserInfo::GViewUserLog,
};

// Entry 3 is TAdd_Data: an opTable mask of 8 grants it alone, and in the text it is field 13,
// after 3 leading fields, 6 feature flags and 3 earlier entries.
constexpr std::array<Flag, 8> kOpTableFlags = {
    &TzSecUserInfo::TCreateEditTable, &TzSecUserInfo::DeleteTable, &TzSecUserInfo::Create_Edit_Report,
    &TzSecUserInfo::TAdd_Data, &TzSecUserInfo::Delete_Data, &TzSecUserInfo::Edit_Data,
    &TzSecUserInfo::Print_Report, &TzSecUserInfo::ClearUserLog,
};

} // namespace

void ParseUserInfo(const QString& text, TzSecUserInfo& userInfo)
{
    const SeparatorSet bar{'|'};
    // The extractors eat their argument, so they work on a copy, and the order of the calls is the
    // text format.
    QString rest = text;
    userInfo.User_id = ExtractIntToken(rest, bar);
    userInfo.User_name = ExtractToken(rest, bar);
    userInfo.Parent_id = ExtractIntToken(rest, bar);
    for (Flag flag : kFeatureFlags)
        userInfo.*flag = ExtractBoolToken(rest, bar);
    for (Flag flag : kOpTableFlags)
        userInfo.*flag = ExtractBoolToken(rest, bar);
}

TzSecUserInfo ParseUserInfo(const QString& text)
{
    TzSecUserInfo info;
    ParseUserInfo(text, info);
    return info;
}

QString UserInfoToText(const TzSecUserInfo& userInfo)
{
    QStringList fields{QString::number(userInfo.User_id), userInfo.User_name, QString::number(userInfo.Parent_id)};
    const auto flagText = [](bool on) { return on ? QStringLiteral("TRUE") : QStringLiteral("FALSE"); };
    for (Flag flag : kFeatureFlags)
        fields.append(flagText(userInfo.*flag));
    for (Flag flag : kOpTableFlags)
        fields.append(flagText(userInfo.*flag));
    return fields.join(QLatin1Char('|'));
}

void RightsFromMasks(int features, int opTable, TzSecUserInfo& userInfo)
{
    // Each flag is assigned, so a right granted earlier is taken away when its bit is 0.
    for (std::size_t i = 0; i < kFeatureFlags.size(); ++i)
        userInfo.*kFeatureFlags[i] = (features >> i) & 1;
    for (std::size_t i = 0; i < kOpTableFlags.size(); ++i)
        userInfo.*kOpTableFlags[i] = (opTable >> i) & 1;
}

void RightsToMasks(const TzSecUserInfo& userInfo, int& features, int& opTable)
{
    features = 0;
    opTable = 0;
    for (std::size_t i = 0; i < kFeatureFlags.size(); ++i)
        if (userInfo.*kFeatureFlags[i])
            features |= 1 << i;
    for (std::size_t i = 0; i < kOpTableFlags.size(); ++i)
        if (userInfo.*kOpTableFlags[i])
            opTable |= 1 << i;
}

} // namespace prismara
