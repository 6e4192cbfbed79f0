/*
 * Decodes a picture file and catches the library's ImagingError, drawing a picture with the file's
 * path in its place, so the caller has something to show either way.
 */
#include "client/imagectrl/viewer/LoadPictureFile.h"

#include "platform/imaging/PictureFiles.h"
#include "platform/imaging/PictureFormats.h"

#include <QFontMetrics>
#include <QPainter>

namespace prismara {

namespace {

QImage ErrorPicture(const QString& fileName)
{
    QImage picture(300, 300, QImage::Format_RGB32);
    picture.fill(Qt::black);
    QPainter painter(&picture);
    QFont font = painter.font();
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::red);
    painter.drawText(QRect(0, 120, 300, 30), Qt::AlignCenter, QStringLiteral("Error cannot open file :"));
    // Cut in the middle to 290 of the 300 pixels, so that the start of a long path and the file
    // name at its end both stay readable.
    const QString shown = painter.fontMetrics().elidedText(fileName, Qt::ElideMiddle, 290);
    painter.drawText(QRect(0, 170, 300, 30), Qt::AlignCenter, shown);
    return picture;
}

} // namespace

bool LoadPictureFile(const QString& fileName, QImage& picture)
{
    try {
        picture = imaging::readPictureFile(fileName);
        return true;
    } catch (const imaging::ImagingError&) {
        picture = ErrorPicture(fileName);
        return false;
    }
}

} // namespace prismara
