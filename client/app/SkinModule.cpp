/*
 * Puts the configured skin on the application and picks stock style icons for side-menu groups.
 */
#include "client/app/SkinModule.h"

#include "framework/core/Log.h"
#include "framework/skin/Skins.h"
#include "framework/skin/ThemeSettings.h"

#include <QApplication>
#include <QStyle>

namespace prismara {

void ApplySkin()
{
    // The settings are read first because the skin name is then taken from SetupData; a
    // std::exception from either step becomes a log line.
    try {
        ReadThemeSettings();
        ActivateSkin(SetupData.BorderSkinName);
    } catch (const std::exception& e) {
        WriteLogLine(QStringLiteral("ApplySkin:") + QString::fromUtf8(e.what()));
    }
}

QIcon GroupIcon(int imageIndex)
{
    QStyle* style = QApplication::style();
    switch (imageIndex) {
    case 1: return style->standardIcon(QStyle::SP_FileDialogDetailedView);
    case 7: return style->standardIcon(QStyle::SP_FileDialogContentsView);
    default: return style->standardIcon(QStyle::SP_ComputerIcon);
    }
}

} // namespace prismara
