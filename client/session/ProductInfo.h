#pragma once
#include <QString>

namespace prismara {

// The schema version this client speaks; the server must report the same.
inline constexpr const char kClientVersion[] = "1.0.63";

// The product title, the same text in both languages: the Arabic words for
// card printing, a blank, then the English name.
QString ProductTitle();

} // namespace prismara
