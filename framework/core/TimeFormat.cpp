/*
 * Writes a time of day as 12-hour text, where hours 0 and 12 both show as 12: seven minutes past
 * midnight gives "12:7 ص".
 */
#include "framework/core/TimeFormat.h"

namespace prismara {

QString AmMarker() { return QStringLiteral("ص"); }
QString PmMarker() { return QStringLiteral("م"); }

QString FormatTimeOfDay(const QTime& time)
{
    if (!time.isValid())
        return {};
    const int hour12 = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
    return QString::number(hour12) + QLatin1Char(':') + QString::number(time.minute()) + QLatin1Char(' ') +
        (time.hour() < 12 ? AmMarker() : PmMarker());
}

} // namespace prismara
