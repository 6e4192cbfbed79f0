// The element widgets on a design surface, drawn offscreen and checked pixel by pixel.
#include "client/carddesign/DesignFormat.h"
#include "client/carddesign/ImagePanel.h"
#include "client/carddesign/LabelPanel.h"

#include <QApplication>
#include <QImage>
#include <gtest/gtest.h>

namespace prismara::testing {
namespace {

// Draws picture and label panels into images and judges them by colour, by the position of ink and
// by the size of the widget. Each test fills a record or calls setters, grabs the widget and then
// reads pixels, so a setter's effect shows only in a grab taken after it. The conversion to RGB32
// lets pixels be compared with opaque colours. Other checks read the record back from the widget,
// which must return its current state.
QImage grabbed(QWidget& w)
{
    return w.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Counts exact matches only, so the blended edge pixels of smoothed text are left out. A null area
// stands for the whole image, and the bounds are inclusive because QRect's bottom and right are
// the last row and column inside it.
int countColor(const QImage& image, QColor color, QRect area = {})
{
    if (area.isNull())
        area = image.rect();
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += image.pixelColor(x, y) == color;
    return n;
}

// Left half red, right half blue: after scaling, the colour at a point shows which part of the
// picture landed there.
QImage halves()
{
    QImage picture(4, 2, QImage::Format_RGB32);
    picture.fill(Qt::red);
    for (int x = 2; x < 4; ++x)
        for (int y = 0; y < 2; ++y)
            picture.setPixelColor(x, y, Qt::blue);
    return picture;
}

TEST(ImagePanel, PictureFillsTheWholePanelWhateverTheAspectChoice)
{
    QWidget surface;
    surface.resize(200, 100);
    TImagePanel panel(&surface);
    TObject_Data r;
    InitElement(r, true);
    r.Kind = ElementKindText::Image;
    r.Center = true;
    r.KeepAspectRatio = true;
    r.Width = 80;
    r.Height = 40;
    panel.setElement(r);
    panel.setPicture(halves());
    const QImage image = grabbed(panel);
    // The pixel positions below rely on one image pixel per widget pixel, which this size check
    // confirms.
    ASSERT_EQ(image.size(), QSize(80, 40));
    EXPECT_EQ(image.pixelColor(2, 2), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(77, 37), QColor(Qt::blue));
    // The 4 pixel wide picture is stretched 20 times, so the colours meet at x = 40: 30 is still
    // red and 50 is blue. The points near the corners show that no margin is left.
    EXPECT_EQ(image.pixelColor(30, 20), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(50, 20), QColor(Qt::blue));
    // A clear pen style (the default border) draws no frame.
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::red));

    // A solid border is drawn around the picture in its colour.
    panel.setRectangle(true, PenSolid, Qt::green);
    const QImage framed = grabbed(panel);
    // 79 and 39 are the last column and row of the 80 by 40 panel, so the frame lies inside the
    // widget.
    EXPECT_EQ(framed.pixelColor(0, 20), QColor(Qt::green));
    EXPECT_EQ(framed.pixelColor(79, 20), QColor(Qt::green));
    EXPECT_EQ(framed.pixelColor(40, 39), QColor(Qt::green));
}

TEST(ImagePanel, NoPictureShowsThePanelColourAndAutoSizeFollowsThePicture)
{
    TImagePanel panel;
    panel.resize(30, 20);
    panel.setColor(Qt::yellow);
    EXPECT_EQ(countColor(grabbed(panel), Qt::yellow), 30 * 20);

    // Auto size is switched on before the picture is set, and the 30 by 20 panel takes the
    // picture's 12 by 6 at that moment, with no paint needed.
    panel.setAutoSize(true);
    panel.setPicture(halves().scaled(12, 6));
    EXPECT_EQ(panel.size(), QSize(12, 6));   // resized when the picture changed
    const QSize before = panel.size();
    (void)grabbed(panel);                    // painting changes no size
    EXPECT_EQ(panel.size(), before);
}

// Codes and an image without a file still need something to show on the design surface. The kind
// is matched without regard to letter case.
TEST(ImagePanel, KindsWithoutAFileShowTheirPlaceholder)
{
    struct Case { QString kind; QString picture; };
    for (const Case& c : {Case{QStringLiteral("QRBarcode"), QStringLiteral("QRbarcode")},
                          Case{QStringLiteral("Qrbarcode"), QStringLiteral("QRbarcode")},
                          Case{QStringLiteral("barcode"), QStringLiteral("barcode")},
                          Case{QStringLiteral("image"), QStringLiteral("Empty")}}) {
        TObject_Data r;
        InitElement(r, true);
        r.Kind = c.kind;
        const QString file = SurfacePictureFile(r);
        EXPECT_TRUE(file.contains(c.picture)) << file.toStdString();
        TImagePanel panel;
        panel.setElement(r);
        // No picture is set by hand: setElement alone has to find the placeholder and load it.
        EXPECT_FALSE(panel.picture().isNull()) << file.toStdString();
    }
}

TEST(ImagePanel, RecordIsKeptWholeAndFollowsTheWidget)
{
    QWidget surface;
    TImagePanel panel(&surface);
    TObject_Data r;
    InitElement(r, true);
    r.Kind = ElementKindText::QRBarcode;
    // The name contains a colon, the mark that separates the parts of a hint. It survives only
    // because the panel keeps the record itself and does not rebuild it from the tool tip.
    r.Name = QStringLiteral("Empty|Odd:Name");   // texts a hint could not carry back
    r.BorderStyle = PenDot;
    panel.setElement(r);
    EXPECT_EQ(panel.toolTip(), QStringLiteral("Empty|Odd:Name:QRBarCode:None"));
    // The position is read from the widget when element() is called, so a move by the user reaches
    // the record while its other values stay.
    panel.move(33, 44);
    const TObject_Data back = panel.element();
    EXPECT_EQ(back.Name, r.Name);
    EXPECT_EQ(back.Left, 33);
    EXPECT_EQ(back.Top, 44);
    EXPECT_EQ(back.BorderStyle, PenDot);
}

TEST(LabelPanel, TextBackgroundBorderAndAmpersand)
{
    TLabelPanel label;
    label.resize(120, 30);
    label.setColor(Qt::white);
    label.setFontColor(Qt::black);
    QFont f = label.font();
    // A size in pixels keeps the text independent of the screen's resolution.
    f.setPixelSize(16);
    label.setFont(f);
    // Under mnemonic rules "&&" would draw one sign and "&" none, so comparing the ink of both
    // shows that the text is drawn as it stands.
    label.setCaption(QStringLiteral("&&"));
    const QImage amp = grabbed(label);
    label.setCaption(QStringLiteral("&"));
    const QImage single = grabbed(label);
    // "&" is a character, not a mnemonic marker: one "&" draws ink, two draw more.
    EXPECT_GT(countColor(single, Qt::black), 0);
    EXPECT_GT(countColor(amp, Qt::black), countColor(single, Qt::black));

    // A border with a clear pen draws nothing but still moves the text 2 px in.
    label.setCaption(QStringLiteral("|"));
    label.setRectangle(false, PenSolid, Qt::black);
    const QImage plain = grabbed(label);
    label.setRectangle(true, PenClear, Qt::black);
    const QImage inset = grabbed(label);
    // Scans column by column from the left, so the first hit is the leftmost ink. Without any ink
    // both grabs would give -1 and a difference of 0, which fails the check below.
    const auto firstInkX = [](const QImage& image) {
        for (int x = 0; x < image.width(); ++x)
            for (int y = 0; y < image.height(); ++y)
                if (image.pixelColor(x, y) != QColor(Qt::white))
                    return x;
        return -1;
    };
    EXPECT_EQ(firstInkX(inset) - firstInkX(plain), 2);
    EXPECT_EQ(inset.pixelColor(0, 0), QColor(Qt::white));

    label.setTransparent(false);
    label.setColor(Qt::cyan);
    label.setCaption(QString());
    // All 3600 pixels are cyan although the border is still switched on, so the clear pen leaves
    // no trace here either.
    EXPECT_EQ(countColor(grabbed(label), Qt::cyan), 120 * 30);
}

TEST(LabelPanel, ShadowInTheShadeColour)
{
    TLabelPanel label;
    label.resize(80, 40);
    label.setColor(Qt::white);
    label.setFontColor(Qt::black);
    QFont f = label.font();
    f.setPixelSize(24);
    f.setBold(true);
    label.setFont(f);
    label.setCaption(QStringLiteral("II"));
    // No red before the shadow is set, so any red found afterwards comes from it. The later limit
    // of 20 pixels is loose because glyph shapes depend on the installed font.
    EXPECT_EQ(countColor(grabbed(label), Qt::red), 0);
    label.setTextLook(TxTextLook{TxShadow, Qt::red, 3});
    const QImage shadowed = grabbed(label);
    EXPECT_GT(countColor(shadowed, Qt::red), 20);
}

// The label covers x from 100 to 250. Mirroring sends left-aligned ink to the right part of its
// 150 pixels.
TEST(LabelPanel, AlignmentSwapsInRightToLeftAndAutoSizeKeepsTheRightEdge)
{
    QWidget surface;
    surface.resize(300, 100);
    TLabelPanel label(&surface);
    label.setGeometry(100, 10, 150, 30);
    label.setColor(Qt::white);
    label.setFontColor(Qt::black);
    label.setCaption(QStringLiteral("Hi"));
    const auto inkLeft = [&] {
        const QImage image = grabbed(label);
        for (int x = 0; x < image.width(); ++x)
            for (int y = 0; y < image.height(); ++y)
                if (image.pixelColor(x, y) != QColor(Qt::white))
                    return x;
        return -1;
    };
    EXPECT_LT(inkLeft(), 20);
    label.setLayoutDirection(Qt::RightToLeft);
    EXPECT_GT(inkLeft(), 100);

    // The direction goes back first, because in right-to-left layout the right alignment set next
    // would be swapped to the left.
    label.setLayoutDirection(Qt::LeftToRight);
    label.setAlignment(Qt::AlignRight);
    label.setAutoSize(true);
    // The label shrinks to its text from the left side: 100 + 150 = 250 stays the right edge, and
    // x grows by what the width loses.
    EXPECT_EQ(label.x() + label.width(), 250);
    EXPECT_LT(label.width(), 150);
}

TEST(LabelPanel, ElementTextsAndCaptions)
{
    TObject_Data r;
    InitElement(r, false);
    r.Kind = ElementKindText::Text;
    r.Name = QStringLiteral("First_Name");
    r.Caption = QStringLiteral("Name");
    // Brackets mark a label that has both a column and a caption. Without a caption the bare name
    // is shown, and without a name the caption.
    EXPECT_EQ(ElementLabelText(r), QStringLiteral("[First_Name]"));
    r.Caption.clear();
    EXPECT_EQ(ElementLabelText(r), QStringLiteral("First_Name"));
    r.Name.clear();
    r.Caption = QStringLiteral("Card & co");
    EXPECT_EQ(ElementLabelText(r), QStringLiteral("Card & co"));
    EXPECT_EQ(CaptionOfLabelText(QStringLiteral("[First_Name]")), QStringLiteral("First_Name"));
    EXPECT_EQ(CaptionOfLabelText(QStringLiteral("Plain")), QStringLiteral("Plain"));

    TLabelPanel label;
    r.FontSize = 14;
    r.FontStyle = StyleBold;
    r.BackColor = Qt::yellow;
    r.Alignment = TextCenter;
    // By now the name is empty and the caption is "Card & co", so the label shows the caption and
    // its hint starts with "Empty".
    label.setElement(r);
    EXPECT_EQ(label.caption(), QStringLiteral("Card & co"));
    EXPECT_TRUE(label.font().bold());
    EXPECT_EQ(label.toolTip(), QStringLiteral("Empty:Text"));
    const TObject_Data back = label.element();
    EXPECT_EQ(back.BackColor, QColor(Qt::yellow));
    EXPECT_EQ(back.Alignment, TextCenter);
    EXPECT_EQ(back.Caption, r.Caption);
}

} // namespace
} // namespace prismara::testing
