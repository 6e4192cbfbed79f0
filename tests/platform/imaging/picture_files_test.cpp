/*
 * Converts and resizes generated pictures and judges the results by the bytes on disk: signatures,
 * the TIFF compression tag and the BMP bit depth are read by hand, then the file is decoded again.
 * Sources are drawn by testPicture and stored by writePicture; each conversion returns the path of
 * a newly named file. Tests that write files use a temporary folder of their own. Errors arrive as
 * ImagingError and must leave nothing in the target folder.
 */
#include "platform/imaging/PictureCodec.h"
#include "platform/imaging/PictureFiles.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace prismara::imaging;

namespace {

// Twelve bars of ten pixels cover the full width of 120, so the picture is opaque even with alpha
// on. A test that needs transparent pixels has to clear them afterwards.
QImage testPicture(bool alpha = false)
{
    QImage image(120, 80, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    image.fill(alpha ? QColor(0, 0, 0, 0) : QColor(Qt::white));
    QPainter painter(&image);
    for (int i = 0; i < 12; ++i)
        painter.fillRect(i * 10, 0, 10, 80, QColor::fromHsv(i * 30, 200, 220));
    painter.setPen(Qt::black);
    painter.drawText(QRect(0, 0, 120, 80), Qt::AlignCenter, "Card 42");
    return image;
}

QString writePicture(const QTemporaryDir& dir, const QString& name, const QImage& image, const char* format)
{
    const QString path = dir.filePath(name);
    // EXPECT rather than ASSERT, which would not compile in a function that returns a value. The
    // path is returned even when saving failed.
    EXPECT_TRUE(image.save(path, format));
    return path;
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, which both header readers below turn into -1.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Value of TIFF tag 259 (compression) of the first directory.
int tiffCompression(const QByteArray& tiff)
{
    // The header takes eight bytes: byte order mark, version number and the offset of the first
    // directory.
    if (tiff.size() < 8)
        return -1;
    // "II" marks little-endian; anything else is read as big-endian.
    const bool little = tiff.startsWith("II");
    auto u16 = [&](qsizetype at) {
        const auto* p = reinterpret_cast<const uchar*>(tiff.constData() + at);
        return little ? qFromLittleEndian<quint16>(p) : qFromBigEndian<quint16>(p);
    };
    auto u32 = [&](qsizetype at) {
        const auto* p = reinterpret_cast<const uchar*>(tiff.constData() + at);
        return little ? qFromLittleEndian<quint32>(p) : qFromBigEndian<quint32>(p);
    };
    const quint32 ifd = u32(4);
    const int count = u16(ifd);
    for (int i = 0; i < count; ++i) {
        // A directory is a two-byte count followed by entries of twelve bytes, so entry 3 starts
        // at ifd + 2 + 36.
        const qsizetype entry = ifd + 2 + i * 12;
        // The value follows tag, type and count (2 + 2 + 4 bytes). A 16-bit value sits at the
        // start of its four-byte field in either byte order, so reading two bytes is right for
        // both.
        if (u16(entry) == 259)
            return u16(entry + 8);
    }
    return -1;
}

int bmpBitsPerPixel(const QByteArray& bmp)
{
    // The bit depth is at 28: 14 bytes of file header, then 14 into the info header. Shorter data
    // gives -1.
    return bmp.size() > 30 ? qFromLittleEndian<quint16>(reinterpret_cast<const uchar*>(bmp.constData() + 28)) : -1;
}

QStringList filesIn(const QTemporaryDir& dir, const QString& sub)
{
    return QDir(dir.filePath(sub)).entryList(QDir::Files);
}

} // namespace

TEST(PictureFiles, TempNamesAreGuidDigitsWithTheExtensionAsGiven)
{
    const QString bare = pictureTempFileName(".bmp");
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]{32}\\.bmp$").match(bare).hasMatch()) << bare.toStdString();
    EXPECT_NE(bare, pictureTempFileName(".bmp"));
    // The folder may be given with or without a closing slash; exactly one ends up before the
    // name.
    EXPECT_TRUE(pictureTempFileName(".GIF", "/x/Temp").startsWith("/x/Temp/"));
    EXPECT_TRUE(pictureTempFileName(".GIF", "/x/Temp/").startsWith("/x/Temp/"));
    EXPECT_FALSE(pictureTempFileName(".GIF", "/x/Temp/").contains("//"));
}

TEST(PictureFiles, ConvertsToEachFormat)
{
    QTemporaryDir dir;
    // The folder has to exist beforehand: converting does not create it, as the "no folder" case
    // further down shows.
    QDir().mkpath(dir.filePath("Temp"));
    const QString temp = dir.filePath("Temp");
    const QString source = writePicture(dir, "photo.png", testPicture(), "PNG");
    // TIFF files may start with either byte order mark, so that row has no signature to compare
    // and relies on decoding alone.
    const struct {
        int code;
        const char* extension;
        QByteArray magic;
    } cases[] = {
        {0, ".GIF", "GIF8"}, {1, ".PNG", "\x89PNG"}, {2, ".JPG", "\xff\xd8\xff"},
        {3, ".BMP", "BM"},   {4, ".TIF", ""},
    };
    QStringList names;
    for (const auto& c : cases) {
        const QString made = convertPictureFile(source, 80, c.code, temp);
        const QString name = QFileInfo(made).fileName();
        // The literal ends in a backslash that escapes the dot of the extension: ".GIF" becomes
        // "\.GIF" in the pattern.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{32}\\") + c.extension + "$").match(name).hasMatch())
            << name.toStdString();
        EXPECT_EQ(QFileInfo(made).absolutePath(), QFileInfo(temp).absoluteFilePath());
        const QByteArray bytes = readAll(made);
        if (!c.magic.isEmpty()) {
            EXPECT_TRUE(bytes.startsWith(c.magic)) << c.extension;
        }
        const QImage back = decodePicture(bytes);
        ASSERT_FALSE(back.isNull()) << c.extension;
        EXPECT_EQ(back.size(), QSize(120, 80)) << c.extension;
        names << name;
    }
    // Converting the same source again gives a new name.
    const QString again = convertPictureFile(source, 80, 0, temp);
    EXPECT_FALSE(names.contains(QFileInfo(again).fileName()));
    // No copy of the source was kept, so it is compared with a second file written from the same
    // picture; equal pixels encode to equal PNG bytes.
    EXPECT_EQ(readAll(source), readAll(writePicture(dir, "photo2.png", testPicture(), "PNG")))
        << "the source is never changed";
}

TEST(PictureFiles, QualityChoosesJpegLevelAndTiffCompression)
{
    QTemporaryDir dir;
    const QString source = writePicture(dir, "photo.bmp", testPicture(), "BMP");
    const QString temp = dir.path();
    const QByteArray high = readAll(convertPictureFile(source, 100, 2, temp));
    const QByteArray low = readAll(convertPictureFile(source, 10, 2, temp));
    // More than twice the size, so a quality value that is ignored or barely used would fail.
    EXPECT_GT(high.size(), low.size() * 2);
    EXPECT_EQ(readAll(convertPictureFile(source, 80, 1, temp)), readAll(convertPictureFile(source, 10, 1, temp)))
        << "PNG ignores the quality";

    // TIFF compression tag values: 5 LZW, 3 CCITT group 3, 4 CCITT group 4,
    // 32773 PackBits run-length, 1 none.
    const struct {
        int quality;
        int tag;
    } tiff[] = {{2, 5}, {3, 3}, {4, 4}, {5, 32773}, {6, 1}, {80, 5}, {-1, 5}};
    // For TIFF the quality is a selector: 2 to 6 each name a compression, and other values, such
    // as 80 or -1, give LZW. The two CCITT methods store black and white only, so colours are not
    // compared after decoding.
    for (const auto& c : tiff) {
        const QByteArray bytes = readAll(convertPictureFile(source, c.quality, 4, temp));
        EXPECT_EQ(tiffCompression(bytes), c.tag) << "quality " << c.quality;
        EXPECT_FALSE(decodePicture(bytes).isNull()) << "quality " << c.quality;
    }
}

TEST(PictureFiles, TransparentPicturesKeepAlphaInBmp)
{
    QTemporaryDir dir;
    QImage logo = testPicture(true);
    // Clears the corner square, which the bars had painted over.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            logo.setPixel(x, y, qRgba(0, 0, 0, 0));
    const QString source = writePicture(dir, "logo.png", logo, "PNG");
    const QByteArray bmp = readAll(convertPictureFile(source, 100, 3, dir.path()));
    // 32 bits when there is transparency to keep, 24 for the opaque picture below.
    EXPECT_EQ(bmpBitsPerPixel(bmp), 32);
    const QImage back = decodePicture(bmp);
    EXPECT_TRUE(back.hasAlphaChannel());
    EXPECT_EQ(qAlpha(back.pixel(5, 5)), 0);
    // Outside the cleared square, so opaque pixels must not lose their alpha either.
    EXPECT_EQ(qAlpha(back.pixel(60, 40)), 255);
    const QByteArray opaque = readAll(
        convertPictureFile(writePicture(dir, "photo.png", testPicture(), "PNG"), 100, 3, dir.path()));
    EXPECT_EQ(bmpBitsPerPixel(opaque), 24);
}

TEST(PictureFiles, ResizeWritesOneOr32BitBmpsUnderNewNames)
{
    QTemporaryDir dir;
    const QString source = writePicture(dir, "photo.jpg", testPicture(), "JPEG");
    const QString first = resizePictureFile(source, 800, 600, 0, false, dir.path());
    const QString second = resizePictureFile(source, 800, 600, 0, true, dir.path());
    EXPECT_NE(first, second);
    EXPECT_TRUE(first.endsWith(".bmp"));
    const QByteArray full = readAll(first);
    const QByteArray mono = readAll(second);
    EXPECT_EQ(bmpBitsPerPixel(full), 32);
    EXPECT_EQ(bmpBitsPerPixel(mono), 1);
    // The source is 3:2 and the target 4:3: the size asked for is met exactly, even though the
    // proportions change.
    EXPECT_EQ(decodePicture(full).size(), QSize(800, 600));
    EXPECT_EQ(decodePicture(mono).size(), QSize(800, 600));
    const QImage withDpi = decodePicture(readAll(resizePictureFile(source, 40, 30, 300, false, dir.path())));
    EXPECT_EQ(withDpi.size(), QSize(40, 30));
    // BMP stores whole dots per metre: 300 / 0.0254 is 11811.02, hence the tolerance.
    EXPECT_NEAR(withDpi.dotsPerMeterX(), 300 / 0.0254, 2);
}

TEST(PictureFiles, ErrorsLeaveNoFile)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("Temp"));
    const QString temp = dir.filePath("Temp");
    // The name says PNG but the content is text, so the extension must not be enough to pass.
    QFile text(dir.filePath("notes.png"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("this is not a picture at all");
    text.close();
    QFile empty(dir.filePath("empty.jpg"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    // Stored beside Temp, not in it, so the source does not count as a leftover.
    const QString picture = writePicture(dir, "photo.png", testPicture(), "PNG");

    const struct {
        const char* name;
        std::function<void()> call;
        const char* message;
    } cases[] = {
        {"text file", [&] { convertPictureFile(text.fileName(), 80, 0, temp); }, "is not a picture"},
        {"empty file", [&] { convertPictureFile(empty.fileName(), 80, 1, temp); }, "is not a picture"},
        {"missing file", [&] { convertPictureFile(dir.filePath("nope.png"), 80, 1, temp); }, "Cannot open file"},
        {"format code 5", [&] { convertPictureFile(picture, 80, 5, temp); }, "Unknown picture format code 5"},
        {"no folder", [&] { convertPictureFile(picture, 80, 1, dir.filePath("NoTemp")); }, "Cannot create file"},
        {"resize text", [&] { resizePictureFile(text.fileName(), 80, 60, 0, false, temp); }, "is not a picture"},
        {"resize to zero", [&] { resizePictureFile(picture, 0, 60, 0, false, temp); }, "is not valid"},
    };
    for (const auto& c : cases) {
        try {
            c.call();
            // A call that returns normally is a failure too; without this line a missing error
            // would pass unnoticed.
            ADD_FAILURE() << c.name << ": no error";
        } catch (const ImagingError& error) {
            EXPECT_TRUE(error.message().contains(c.message)) << c.name << ": " << error.what();
        }
        // Checked after each case, including those that fail only once the source has been read,
        // such as the unknown format code.
        EXPECT_TRUE(filesIn(dir, "Temp").isEmpty()) << c.name;
    }
}

