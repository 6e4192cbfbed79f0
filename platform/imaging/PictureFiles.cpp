/*
 * Reads a picture file, converts or resizes it in memory and writes the result under a fresh
 * random name. convertPictureFile and resizePictureFile both read, encode, make a name and only
 * then write, so a source that cannot be read or encoded throws before a target exists. Failures
 * reach the caller as ImagingError with the path or the bad value in the text.
 */
#include "platform/imaging/PictureFiles.h"

#include "platform/imaging/PictureCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUuid>
#include <QtEndian>

#include <cstring>

namespace prismara::imaging {

QString pictureTempFileName(const QString& extension, const QString& folder)
{
    const QUuid uuid = QUuid::createUuid();
    // The GUID's memory image: the first three fields little-endian.
    unsigned char bytes[16];
    // A data1 of 0x12345678 is stored as 78 56 34 12, so the name starts with 78563412 whatever
    // the machine's byte order. data4 is already a byte array and is copied unchanged.
    const quint32 data1 = qToLittleEndian(uuid.data1);
    const quint16 data2 = qToLittleEndian(uuid.data2);
    const quint16 data3 = qToLittleEndian(uuid.data3);
    std::memcpy(bytes, &data1, 4);
    std::memcpy(bytes + 4, &data2, 2);
    std::memcpy(bytes + 6, &data3, 2);
    std::memcpy(bytes + 8, uuid.data4, 8);
    QString name;
    name.reserve(32 + extension.size());
    // Padding to two digits keeps the length at 32: byte 0x0A adds "0A", not "A".
    for (unsigned char byte : bytes)
        name += QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
    name += extension;
    if (folder.isEmpty())
        return name;
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

QImage readPictureFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ImagingError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    file.close();
    QString reason;
    QImage image = decodePicture(bytes, &reason);
    // decodePicture leaves the subject out of its reason, so the quoted path supplies it.
    if (image.isNull())
        throw ImagingError(QStringLiteral("\"%1\" %2").arg(path, reason));
    return image;
}

void writeNewFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    // QSaveFile writes to a temporary file, and commit() renames it to path. A failed open or
    // short write stops the chain before commit, so no partial file appears under that name.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw ImagingError(QStringLiteral("Cannot create file \"%1\". %2").arg(path, file.errorString()));
}

QString convertPictureFile(const QString& source, int quality, int formatCode, const QString& folder)
{
    // Checked first, so an unknown code fails without reading the source.
    const auto format = pictureFormatFromCode(formatCode);
    if (!format)
        throw ImagingError(QStringLiteral("Unknown picture format code %1").arg(formatCode));
    const QImage image = readPictureFile(source);
    const QByteArray bytes = encodePicture(image, *format, quality);
    const QString target = pictureTempFileName(pictureExtension(*format), folder);
    writeNewFile(target, bytes);
    return target;
}

QString resizePictureFile(const QString& source, int width, int height, int pixelsPerInch, bool oneBit,
                          const QString& folder)
{
    // Checked before the read because scaled() returns a null image for an empty size.
    if (width <= 0 || height <= 0)
        throw ImagingError(QStringLiteral("Picture size %1 x %2 is not valid").arg(width).arg(height));
    const QImage image = readPictureFile(source);
    const QImage scaled = image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QByteArray bytes = encodeBmp(scaled, oneBit ? BmpDepth::Mono1 : BmpDepth::Argb32, pixelsPerInch);
    const QString target = pictureTempFileName(QStringLiteral(".bmp"), folder);
    writeNewFile(target, bytes);
    return target;
}

} // namespace prismara::imaging
