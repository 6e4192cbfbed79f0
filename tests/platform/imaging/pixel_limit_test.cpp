/*
 * Checks how the pixel limit acts on the plain size test, on decoding from memory and on
 * converting a file. The limit is shared state, so the fixture lowers it to 10000 pixels before a
 * test and restores the default afterwards. Two helpers encode pictures in memory, one through Qt
 * and one through GraphicsMagick, so both decoding paths meet data at the limit and just above it.
 */
#include "platform/imaging/PictureCodec.h"
#include "platform/imaging/PictureFiles.h"
#include "platform/imaging/PixelLimit.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <Magick++.h>

using namespace prismara::imaging;

namespace {

// Every case runs with a small limit, so pictures that break it stay small.
class PixelLimitTest : public ::testing::Test {
protected:
    void SetUp() override { SetPixelLimit(100 * 100); }
    // Zero selects kDefaultPixelLimit, so the small limit does not leak into tests that run later
    // in the same process.
    void TearDown() override { SetPixelLimit(0); }
};

// The buffer writes straight into bytes. EXPECT_TRUE does not leave the helper, so a failed save
// is reported here and the caller still gets whatever was written.
QByteArray qtEncoded(QSize size, const char* format)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format));
    return bytes;
}

// PCX: a format only the GraphicsMagick fallback reads.
QByteArray magickEncoded(QSize size)
{
    Magick::InitializeMagick(nullptr);
    Magick::Image image(Magick::Geometry(unsigned(size.width()), unsigned(size.height())), Magick::Color("red"));
    image.magick("PCX");
    Magick::Blob blob;
    image.write(&blob);
    // The bytes are copied because the blob releases its data when this function returns.
    return QByteArray(static_cast<const char*>(blob.data()), qsizetype(blob.length()));
}

} // namespace

TEST_F(PixelLimitTest, SizesAtTheLimitPassAndAboveOrInvalidFail)
{
    EXPECT_TRUE(WithinPixelLimit(QSize(100, 100)));
    EXPECT_TRUE(WithinPixelLimit(QSize(10000, 1)));
    EXPECT_FALSE(WithinPixelLimit(QSize(10001, 1)));
    EXPECT_FALSE(WithinPixelLimit(QSize(101, 100)));
    EXPECT_FALSE(WithinPixelLimit(QSize(0, 5)));
    EXPECT_FALSE(WithinPixelLimit(QSize()));
    // No overflow in the product of two large sides.
    EXPECT_FALSE(WithinPixelLimit(QSize(INT_MAX, INT_MAX)));
    // The default has to lie between 100 million pixels (10000 x 10000 passes) and 400 million
    // (20000 x 20000 fails).
    SetPixelLimit(0);
    EXPECT_EQ(PixelLimit(), kDefaultPixelLimit);
    EXPECT_TRUE(WithinPixelLimit(QSize(10000, 10000)));
    EXPECT_FALSE(WithinPixelLimit(QSize(20000, 20000)));
}

TEST_F(PixelLimitTest, EveryDecoderRefusesAPictureOverTheLimitWithItsSize)
{
    struct Case {
        const char* name;
        QByteArray small;
        QByteArray large;
    };
    // Small pictures hold exactly 10000 pixels. Large ones go slightly over: 50 x 201 is 10050 and
    // 200 x 60 is 12000.
    const Case cases[] = {
        {"PNG through Qt", qtEncoded({100, 100}, "PNG"), qtEncoded({101, 100}, "PNG")},
        {"JPEG through Qt", qtEncoded({50, 200}, "JPEG"), qtEncoded({50, 201}, "JPEG")},
        {"BMP through Qt", qtEncoded({10, 1000}, "BMP"), qtEncoded({11, 1000}, "BMP")},
        {"PCX through GraphicsMagick", magickEncoded({100, 100}), magickEncoded({200, 60})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        EXPECT_FALSE(decodePicture(c.small, &error).isNull()) << error.toStdString();
        const QImage refused = decodePicture(c.large, &error);
        EXPECT_TRUE(refused.isNull());
        EXPECT_TRUE(error.contains(QStringLiteral("pixels; pictures of more than 10000 pixels are not opened")))
            << error.toStdString();
    }
}

TEST_F(PixelLimitTest, AFileOverTheLimitIsRefusedByNameAndNothingIsWritten)
{
    QTemporaryDir dir;
    const QString source = dir.filePath("wide.png");
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(qtEncoded({400, 30}, "PNG"));
    file.close();
    try {
        convertPictureFile(source, 80, 1, dir.path());
        FAIL() << "a picture over the limit was converted";
    } catch (const ImagingError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("\"%1\" is 400 x 30 pixels; pictures of more than 10000 pixels "
                                                  "are not opened.")
                                       .arg(source));
    }
    // The output folder is also the source folder, so the source must be the one file left after
    // the refusal.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"wide.png"});
}
