/*
 * Turns or mirrors pictures in memory and writes them out as BMP files.
 */
#include "client/imagectrl/PictureTurns.h"

#include "platform/imaging/PictureCodec.h"
#include "platform/imaging/PictureFiles.h"

#include <QTransform>

namespace prismara {

QImage TurnPicture(const QImage& picture, int code)
{
    switch (code) {
    // Qt's y axis points down, so a positive angle turns clockwise.
    case TurnRight: return picture.transformed(QTransform().rotate(90));
    case TurnLeft: return picture.transformed(QTransform().rotate(-90));
    case MirrorLeftRight: return picture.mirrored(true, false);
    case MirrorTopBottom: return picture.mirrored(false, true);
    // An unknown code gives the picture back unchanged.
    default: return picture;
    }
}

void WriteBmpFile(const QString& path, const QImage& picture)
{
    imaging::writeNewFile(path, imaging::encodePicture(picture, imaging::PictureFormat::Bmp, -1));
}

} // namespace prismara
