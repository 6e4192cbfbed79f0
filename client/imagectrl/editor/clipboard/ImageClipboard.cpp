/*
 * Puts pictures on the system clipboard and takes them back as 32-bit ARGB. Copying offers two
 * forms at once, PNG bytes and Qt's image data; pasting prefers the PNG and turns to the other
 * only if no PNG is offered. Pasted pictures pass one shared size check before they reach the
 * caller.
 */
#include "client/imagectrl/editor/clipboard/ImageClipboard.h"

#include "platform/imaging/PixelLimit.h"
#include "framework/core/Language.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImageReader>
#include <QMimeData>

namespace prismara::editor {

namespace {

const QString kPngMime = QStringLiteral("image/png");

QImage CheckedPicture(QImage picture)
{
    if (!imaging::WithinPixelLimit(picture.size()))
        throw ClipboardError(LangText(QStringLiteral("الصورة في الحافظة أكبر من الحد المسموح"),
                                      QStringLiteral("The picture on the clipboard is larger than allowed"))
                                 .toStdString());
    return picture.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

void CopyBitmap32ToClipboard(const QImage& image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.convertToFormat(QImage::Format_ARGB32).save(&buffer, "PNG"))
        throw ClipboardError("The picture could not be put on the clipboard");
    // Created only after encoding succeeded, so a failure leaves the clipboard as it was.
    // setMimeData hands ownership to the clipboard, so it must not be deleted here.
    auto* data = new QMimeData;
    data->setImageData(image); // the ordinary formats other programs read
    data->setData(kPngMime, png);
    QGuiApplication::clipboard()->setMimeData(data);
}

bool PasteBitmap32FromClipboard(QImage& image)
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data)
        return false;
    if (data->hasFormat(kPngMime)) {
        QByteArray png = data->data(kPngMime);
        QBuffer buffer(&png);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "PNG");
        // The size is checked before any pixel is decoded.
        if (reader.size().isValid() && !imaging::WithinPixelLimit(reader.size()))
            CheckedPicture(QImage());
        QImage picture = reader.read();
        // Unreadable PNG data throws rather than falling back to the ordinary image format.
        if (picture.isNull())
            throw ClipboardError(reader.errorString().toStdString());
        // The header may not have given a size, so the decoded picture is checked too. If the
        // check throws, the caller's image is still unchanged.
        image = CheckedPicture(picture);
        return true;
    }
    if (data->hasImage()) {
        const QImage picture = qvariant_cast<QImage>(data->imageData());
        if (picture.isNull())
            return false;
        image = CheckedPicture(picture);
        return true;
    }
    return false;
}

} // namespace prismara::editor
