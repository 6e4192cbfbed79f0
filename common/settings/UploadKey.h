#pragma once
#include <QString>

namespace prismara {

// The key that comes with every upload of a program picture. Both programs
// read it from their own INI file ([Security] UploadKey); the values must be
// equal, and the default is the same on both sides.
inline constexpr const char kDefaultUploadKey[] = "PrismaraUploadKey001;";

QString UploadKeySetting();

} // namespace prismara
