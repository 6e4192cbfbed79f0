#pragma once
#include <QString>
#include <QTime>

namespace prismara {

// Both programs show times of day in 12-hour form with the Arabic markers,
// whatever the interface language: "h:m ampm", hours and minutes without
// leading zeros, ASCII digits ("2:5 م" for 14:05).
QString AmMarker(); // "ص"
QString PmMarker(); // "م"
inline constexpr const char* kShortTimeFormat = "h:m ampm";
inline constexpr const char* kLongTimeFormat = "h:m ampm";

// The time in that format; empty for an invalid time.
QString FormatTimeOfDay(const QTime& time);

} // namespace prismara
