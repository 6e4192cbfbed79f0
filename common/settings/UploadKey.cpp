/*
 * Reads the upload key from the INI settings, falling back to the shared built-in default.
 */
#include "common/settings/UploadKey.h"

#include "framework/core/IniSettings.h"

namespace prismara {

QString UploadKeySetting()
{
    return ReadIniSetting(QStringLiteral("Security"), QStringLiteral("UploadKey"),
                          QString::fromLatin1(kDefaultUploadKey))
        .toString();
}

} // namespace prismara
