#pragma once

// Quarter turns and mirrors of the picture dialogs, by the rotate-flip codes
// their buttons use: 1 quarter turn clockwise, 3 counter-clockwise, 4 mirror
// left-right, 6 mirror top-bottom.

#include <QImage>
#include <QString>

namespace prismara {

enum TurnCode { TurnRight = 1, TurnLeft = 3, MirrorLeftRight = 4, MirrorTopBottom = 6 };

QImage TurnPicture(const QImage& picture, int code);

// Writes picture as a BMP to path through a new file that then replaces
// it, so a failed write leaves the old file whole. Throws ImagingError.
void WriteBmpFile(const QString& path, const QImage& picture);

} // namespace prismara
