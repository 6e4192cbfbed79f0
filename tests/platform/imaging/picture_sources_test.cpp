// Pictures as other programs leave them: phone photos with an orientation
// tag, documents named like pictures, animations, files cut off. The files
// come from tests/platform/imaging/data/make_pictures.py.
#include "platform/imaging/PictureCodec.h"
#include "platform/imaging/PictureFiles.h"
#include "platform/imaging/PictureSniff.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace prismara::imaging {
namespace {

QString Fixture(const char* name)
{
    // The macro has to be a string literal supplied by the build, as it is joined to the slash at
    // compile time.
    return QStringLiteral(PRISMARA_IMAGING_TEST_DATA "/") + QLatin1String(name);
}

QByteArray Bytes(const char* name)
{
    QFile file(Fixture(name));
    // A missing fixture gives empty bytes, so it shows up as a failed expectation in the test that
    // uses it.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Near enough for JPEG's rounding.
bool Near(QRgb a, QColor b)
{
    // The limit applies to each channel by itself. White and red differ by 255 in green and blue,
    // so the corner colours cannot be confused.
    return std::abs(qRed(a) - b.red()) < 48 && std::abs(qGreen(a) - b.green()) < 48 && std::abs(qBlue(a) - b.blue()) < 48;
}

// The processes this one has started and not yet reaped.
QStringList Children()
{
    QStringList out;
    // Linux lists children per thread, so the lists of all threads are joined. Where these files
    // do not exist the result is empty.
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file(tasks.filePath(task + QStringLiteral("/children")));
        if (file.open(QIODevice::ReadOnly))
            out += QString::fromLatin1(file.readAll()).split(u' ', Qt::SkipEmptyParts);
    }
    return out;
}

TEST(PictureSources, PhonePhotosAreTurnedUprightByTheirOrientation)
{
    // In EXIF, 3 stands for a half turn and 6 and 8 for quarter turns. A quarter turn swaps width
    // and height, so the size check already catches a tag that was ignored.
    for (const char* name : {"exif-3.jpg", "exif-6.jpg", "exif-8.jpg"}) {
        SCOPED_TRACE(name);
        const QImage picture = readPictureFile(Fixture(name));
        ASSERT_EQ(picture.size(), QSize(64, 32));
        // Four corners in four colours: a picture turned the wrong way or mirrored puts at least
        // two of them in the wrong place.
        EXPECT_TRUE(Near(picture.pixel(8, 4), Qt::red));
        EXPECT_TRUE(Near(picture.pixel(56, 4), Qt::green));
        EXPECT_TRUE(Near(picture.pixel(8, 28), Qt::blue));
        EXPECT_TRUE(Near(picture.pixel(56, 28), Qt::white));
    }
}

TEST(PictureSources, AConvertedPhotoKeepsItsUprightPixels)
{
    QTemporaryDir dir;
    const QString png = convertPictureFile(Fixture("exif-6.jpg"), 100, 1, dir.path());
    // QImage does not apply an orientation tag when loading, so the stored pixels themselves must
    // be upright.
    const QImage stored(png);
    ASSERT_EQ(stored.size(), QSize(64, 32));
    EXPECT_TRUE(Near(stored.pixel(8, 4), Qt::red));
    EXPECT_TRUE(Near(stored.pixel(56, 28), Qt::white));
}

TEST(PictureSources, TheFirstBytesDecideTheFormat)
{
    struct Case {
        QByteArray bytes;
        SniffedFormat format;
    };
    // The fourth fixture is named .jpg yet must be classed as a document: the name plays no part.
    // Bytes that match nothing known give Unknown.
    const Case cases[] = {
        {Bytes("exif-6.jpg"), SniffedFormat::Jpeg},
        {Bytes("upright.png"), SniffedFormat::Png},
        {Bytes("frames.gif"), SniffedFormat::Gif},
        {Bytes("frames.tif"), SniffedFormat::Tiff},
        {Bytes("postscript.jpg"), SniffedFormat::Document},
        {QByteArray("%PDF-1.4\n"), SniffedFormat::Document},
        {QByteArray("\xC5\xD0\xD3\xC6 eps", 8), SniffedFormat::Document},
        {QByteArray("plain text"), SniffedFormat::Unknown},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sniffPictureFormat(c.bytes), c.format) << c.bytes.left(8).toHex().constData();
}

// Given to GraphicsMagick, this program would run in Ghostscript for ever.
TEST(PictureSources, ADocumentNamedLikeAPictureIsRefusedAndStartsNoProcess)
{
    QElapsedTimer clock;
    clock.start();
    QString reason;
    // Both ways in are tried: decoding from memory reports through a null picture and a reason,
    // reading a file through an exception.
    EXPECT_TRUE(decodePicture(Bytes("postscript.jpg"), &reason).isNull());
    EXPECT_TRUE(reason.startsWith(QStringLiteral("is not a picture"))) << reason.toStdString();
    try {
        readPictureFile(Fixture("postscript.jpg"));
        ADD_FAILURE() << "a PostScript file was read as a picture";
    } catch (const ImagingError& error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("is not a picture")));
    }
    // Read after both attempts, so a converter started by either and still running would be
    // listed.
    EXPECT_TRUE(Children().isEmpty()) << Children().join(u' ').toStdString();
}

TEST(PictureSources, OnlyTheFirstFrameIsRead)
{
    for (const char* name : {"frames.gif", "frames.tif"}) {
        SCOPED_TRACE(name);
        const QImage picture = readPictureFile(Fixture(name));
        ASSERT_EQ(picture.size(), QSize(40, 30));
        EXPECT_TRUE(Near(picture.pixel(20, 15), Qt::red));
    }
    // The fallback decoder too: TIFF through GraphicsMagick.
    QString reason;
    // Called directly, because readPictureFile may be served by another decoder and never get this
    // far.
    const QImage first = decodeWithGraphicsMagick(Bytes("frames.tif"), &reason);
    // A null picture fails here and prints the reason, before a pixel is read from it.
    ASSERT_EQ(first.size(), QSize(40, 30)) << reason.toStdString();
    EXPECT_TRUE(Near(first.pixel(20, 15), Qt::red));
}

TEST(PictureSources, ATruncatedJpegIsRefusedAsDamaged)
{
    // The check is tried both ways, so one that calls every JPEG truncated would fail on the
    // complete photo.
    EXPECT_TRUE(isTruncatedJpeg(Bytes("truncated.jpg")));
    EXPECT_FALSE(isTruncatedJpeg(Bytes("exif-3.jpg")));
    QTemporaryDir dir;
    try {
        // Source and target are both JPEG, and the source must still be decoded and refused, not
        // passed through.
        convertPictureFile(Fixture("truncated.jpg"), 80, 2, dir.path());
        ADD_FAILURE() << "a truncated JPEG was converted";
    } catch (const ImagingError& error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("the picture file is damaged"))) << error.what();
    }
    // The refusal has to come before an output file is left behind.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

} // namespace
} // namespace prismara::imaging
