#pragma once
// The users-and-groups rules that need no window: who may open what, which
// task commands a node offers, the checks before a group or user is stored,
// and the rights captions.
#include "framework/core/UserInfo.h"

#include <QString>
#include <functional>

namespace prismara {

// Sizes of the secUsers text columns; the editors take no more.
inline constexpr int kUserNameSize = 50;
inline constexpr int kPhoneSize = 15;
inline constexpr int kEmailSize = 128;
inline constexpr int kPasswordSize = 128;

// A new group starts with every administration right and no table right.
inline constexpr int kNewGroupFeatures = 4095;

bool CanOpenSecurityWindow(const TzSecUserInfo& user);

struct TaskMenuItems {
    bool addGroup = false;
    bool addUser = false;
    bool remove = false;
    bool modify = false;
    bool log = false;
};
TaskMenuItems TaskMenuFor(bool userSelected, const TzSecUserInfo& user);

// One right: its flag in TzSecUserInfo and its captions.
struct RightInfo {
    bool TzSecUserInfo::*flag;
    const char* name;
    const char* arabic;
    const char* english;
    bool administration;   // Features, else Op_Table
};
// The 14 rights, Features bits 0..5 then Op_Table bits 0..7.
const RightInfo* Rights();
inline constexpr int kRightCount = 14;

// The checks before a row is stored. Each answers the number of the
// editor's text that refuses it, or 0 when the row may be stored.
// nameIsFree asks the server whether no other row has the name.
using NameIsFree = std::function<bool(const QString& name)>;
// Group texts: 1 "Group name already Exist", 2 "Invalid group name".
int CheckGroupBeforeSave(const QString& name, const NameIsFree& nameIsFree);
// User texts: 1 "Password not the same", 2 "Password is empty",
// 3 "Invalid user name", 4 "User name already exist". A password is needed
// when the account has none stored yet.
int CheckUserBeforeSave(const QString& name, const QString& password, const QString& confirm,
                        bool needsPassword, const NameIsFree& nameIsFree);

} // namespace prismara
