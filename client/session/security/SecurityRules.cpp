/*
 * Decides which security commands a user is offered and whether an edited group or user may be
 * stored, without touching a window or a data set. The menu rules read flags from the user record
 * passed in, and the rights table ties each flag to its captions. The save checks run local tests
 * first and call the supplied name lookup last.
 */
#include "client/session/security/SecurityRules.h"

namespace prismara {

// One of these four rights is enough. A user whose only administration right is GGDelete or
// GDeleteUser gets false.
bool CanOpenSecurityWindow(const TzSecUserInfo& user)
{
    return user.GAddUser || user.GViewUserLog || user.GGAdd || user.GEditPerm;
}

// Remove and modify are offered whatever the rights of the user, so this result is no permission
// check for them.
TaskMenuItems TaskMenuFor(bool userSelected, const TzSecUserInfo& user)
{
    TaskMenuItems items;
    items.remove = true;
    items.modify = true;
    if (userSelected) {
        items.log = user.GViewUserLog;
    } else {
        items.addGroup = true;
        items.addUser = true;
    }
    return items;
}

const RightInfo* Rights()
{
    using U = TzSecUserInfo;
    // The row order carries meaning: rows 0 to 5 are Features bits, and row i from 6 on is
    // Op_Table bit i - 6. TAdd_Data is row 9, so its bit is 3 and its mask value 8.
    static const RightInfo rights[kRightCount] = {
        {&U::GGAdd, "GGAdd", "إضافة/تعديل مجموعة", "Add/edit group", true},
        {&U::GGDelete, "GGDelete", "حذف مجموعة", "Delete group", true},
        {&U::GAddUser, "GAddUser", "إضافة/تعديل مستخدم", "Add/edit user", true},
        {&U::GDeleteUser, "GDeleteUser", "حذف مستخدم", "Delete user", true},
        {&U::GEditPerm, "GEditPerm", "تعديل الصلاحيات", "Edit permissions", true},
        {&U::GViewUserLog, "GViewUserLog", "عرض سجل المستخدم", "View user log", true},
        {&U::TCreateEditTable, "TCreateEditTable", "إنشاء وتعديل جدول", "Create Edit Table", false},
        {&U::DeleteTable, "DeleteTable", "حذف جدول", "Delete table", false},
        {&U::Create_Edit_Report, "Create_Edit_Report", "إنشاء وتعديل تقرير", "Create Edit Report", false},
        {&U::TAdd_Data, "TAdd_Data", "إضافة بيانات", "Add date", false},
        {&U::Delete_Data, "Delete_Data", "حذف بيانات", "Delete data", false},
        {&U::Edit_Data, "Edit_Data", "تعديل بيانات", "Edit data", false},
        {&U::Print_Report, "Print_Report", "طباعة تقرير", "Print report", false},
        {&U::ClearUserLog, "ClearUserLog", "مسح سجل المستخدم", "Clear User Log", false},
    };
    return rights;
}

int CheckGroupBeforeSave(const QString& name, const NameIsFree& nameIsFree)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return 2;
    // The lookup gets the trimmed name, so " Sales " is tested as "Sales".
    if (!nameIsFree(trimmed))
        return 1;
    return 0;
}

int CheckUserBeforeSave(const QString& name, const QString& password, const QString& confirm, bool needsPassword,
                        const NameIsFree& nameIsFree)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return 3;
    if (needsPassword && password.isEmpty())
        return 2;
    // Passwords are compared untrimmed. With needsPassword false, two empty strings pass, while an
    // empty password with confirmation "x" answers 1.
    if (password != confirm)
        return 1;
    if (!nameIsFree(trimmed))
        return 4;
    return 0;
}

} // namespace prismara
