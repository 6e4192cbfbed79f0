#pragma once
#include <QString>

namespace prismara {

// The logged-in user and the rights the server grants; travels as the
// user-info text (17 fields joined by "|").
struct TzSecUserInfo {
    int User_id = 0;
    QString User_name;
    int Parent_id = 0;
    // Features mask, bits 0..5.
    bool GGAdd = false;
    bool GGDelete = false;
    bool GAddUser = false;
    bool GDeleteUser = false;
    bool GEditPerm = false;
    bool GViewUserLog = false;
    // OpTable mask, bits 0..7.
    bool TCreateEditTable = false;
    bool DeleteTable = false;
    bool Create_Edit_Report = false;
    bool TAdd_Data = false;
    bool Delete_Data = false;
    bool Edit_Data = false;
    bool Print_Report = false;
    bool ClearUserLog = false;

    bool operator==(const TzSecUserInfo&) const = default;
};

// Reads the 17 fields off the front of text: ids as integers (0 when not a
// number), the name as text, each flag true exactly for "TRUE" in any case.
// Missing fields give 0, empty text or false.
void ParseUserInfo(const QString& text, TzSecUserInfo& userInfo);
TzSecUserInfo ParseUserInfo(const QString& text);

// The inverse of ParseUserInfo: flags as "TRUE"/"FALSE".
QString UserInfoToText(const TzSecUserInfo& userInfo);

void RightsFromMasks(int features, int opTable, TzSecUserInfo& userInfo);
void RightsToMasks(const TzSecUserInfo& userInfo, int& features, int& opTable);

} // namespace prismara
