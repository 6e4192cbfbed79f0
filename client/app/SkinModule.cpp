#include "client/app/SkinModule.h"

#include <QApplication>
#include <QStyle>

namespace prismara {

void ApplySkin()
{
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
