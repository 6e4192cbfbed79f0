#pragma once
// The rules that decide whether a card may be printed, kept apart from the
// database so they read as the rules they are. The server applies them
// before a print and again when the print is recorded; the client only asks.
#include <QString>

#include <optional>

namespace prismara {

// The print settings: Settings rows 136 and 137 and the stored hash.
struct CardPrintSettings {
    bool needAdminPassword = false;  // PrintNeedAdminPassword
    int maxPrintCount = 0;           // maxPrint_count
    QString passwordHash;            // a salted hash, never sent
};

// What the rules need of one record.
struct CardPrintRecord {
    std::optional<qint64> printCount;  // empty when Print_count is NULL
    qint64 expDate = 0;                // Exp_date as YYYYMMDD; NULL counts as 0
};

enum class AdminPassword { NotTyped, Wrong, Right };

enum class PrintVerdict {
    Allowed,
    NeedsAdminPassword,  // ask for the admin print password, then ask again
    Refused,
};

// Whether the admin print password comes into it for this record: the
// setting is on and one more print goes past the maximum count (an empty
// count is past no maximum).
bool NeedsAdminPassword(const CardPrintSettings& settings, const CardPrintRecord& record);

// The verdict for one card-holder record: a re-print before the expiry date
// needs the print right; with the admin-password setting on, going past the
// maximum count needs the admin print password, and every print needs the
// print right. today is YYYYMMDD.
PrintVerdict CardPrintVerdict(bool hasPrintRight, const CardPrintSettings& settings, const CardPrintRecord& record,
                              qint64 today, AdminPassword password);

// Employees follow only the expiry rule.
PrintVerdict EmployeePrintVerdict(bool hasPrintRight, const CardPrintRecord& record, qint64 today);

} // namespace prismara
