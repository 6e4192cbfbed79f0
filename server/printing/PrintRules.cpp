/*
 * Decides from plain values whether a card may be printed; settings, record and today's date are
 * passed in, and nothing is read or changed here.
 */
#include "server/printing/PrintRules.h"

namespace prismara {

namespace {

bool ReprintBeforeExpiry(const CardPrintRecord& record, qint64 today)
{
    // The expiry day itself no longer counts as before expiry: 20310305 > 20310305 is false.
    return record.printCount.value_or(0) > 0 && record.expDate > today;
}

} // namespace

bool NeedsAdminPassword(const CardPrintSettings& settings, const CardPrintRecord& record)
{
    // With a maximum of 3, a count of 2 gives 3 > 3 and needs no password; a count of 3 gives 4 >
    // 3 and does.
    return settings.needAdminPassword && record.printCount && *record.printCount + 1 > settings.maxPrintCount;
}

PrintVerdict CardPrintVerdict(bool hasPrintRight, const CardPrintSettings& settings, const CardPrintRecord& record,
                              qint64 today, AdminPassword password)
{
    if (ReprintBeforeExpiry(record, today) && !hasPrintRight)
        return PrintVerdict::Refused;
    if (!settings.needAdminPassword)
        return PrintVerdict::Allowed;
    if (NeedsAdminPassword(settings, record)) {
        if (password == AdminPassword::NotTyped)
            return hasPrintRight ? PrintVerdict::NeedsAdminPassword : PrintVerdict::Refused;
        if (password == AdminPassword::Wrong)
            return PrintVerdict::Refused;
    }
    // A right password also ends here: it lifts the maximum but does not replace the print right.
    return hasPrintRight ? PrintVerdict::Allowed : PrintVerdict::Refused;
}

PrintVerdict EmployeePrintVerdict(bool hasPrintRight, const CardPrintRecord& record, qint64 today)
{
    return ReprintBeforeExpiry(record, today) && !hasPrintRight ? PrintVerdict::Refused : PrintVerdict::Allowed;
}

} // namespace prismara
