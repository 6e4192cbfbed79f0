// Screenshots of the editor and its dialogs in English and Arabic, taken by
// scripts/screenshots-editor.sh under a virtual X display. Skipped unless
// PRISMARA_EDITOR_SHOTS names the output folder.

#include "client/imagectrl/editor/ImageEdit.h"
#include "client/imagectrl/editor/ImageView.h"
#include "client/imagectrl/editor/dialogs/FilterDialogs.h"
#include "client/imagectrl/editor/dialogs/GeometryDialogs.h"
#include "client/imagectrl/editor/dialogs/LiveDialogs.h"
#include "client/imagectrl/editor/dialogs/TextToolDialog.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace prismara::editor {
namespace {

// Draws a small landscape with smooth colours, hard edges and text, so that the filters and
// dialogs have something to show. The gradient is painted first and covers the whole image,
// because a new QImage of this kind starts with undefined pixels.
QImage SamplePicture()
{
    QImage image(520, 360, QImage::Format_ARGB32);
    QPainter p(&image);
    QLinearGradient sky(0, 0, 0, 360);
    sky.setColorAt(0, QColor(70, 130, 200));
    sky.setColorAt(1, QColor(250, 220, 170));
    p.fillRect(image.rect(), sky);
    p.setBrush(QColor(250, 200, 40));
    // Without a pen the shapes get no outline. The white pen set further down is for the text.
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(400, 90), 50, 50);
    p.setBrush(QColor(40, 120, 60));
    p.drawPolygon(QPolygonF({QPointF(0, 360), QPointF(160, 170), QPointF(330, 360)}));
    p.setBrush(QColor(90, 90, 110));
    p.drawPolygon(QPolygonF({QPointF(180, 360), QPointF(360, 140), QPointF(520, 360)}));
    p.setPen(QPen(Qt::white, 3));
    p.drawText(QRect(20, 20, 300, 40), Qt::AlignLeft, QStringLiteral("Prismara 2026"));
    return image;
}

// Shows the window, lets it settle and saves what it looks like. A failed save is fatal to this
// function alone: ASSERT_TRUE returns from here and the test carries on with the next window.
void Shoot(QWidget* w, const QString& path)
{
    w->show();
    // Handling one event can post further ones, such as a repaint after a layout, so a single pass
    // might catch the window half drawn.
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
    ASSERT_TRUE(w->grab().save(path)) << path.toStdString();
}

TEST(EditorScreenshots, EditorAndGalleryInBothLanguages)
{
    const QString out = qEnvironmentVariable("PRISMARA_EDITOR_SHOTS");
    if (out.isEmpty())
        GTEST_SKIP() << "set PRISMARA_EDITOR_SHOTS to a folder to take the screenshots";
    QDir().mkpath(out);
    // The editor loads its picture from a file, so the sample is saved once in a folder that lives
    // until the end of the test and is then removed.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("sample.png"));
    ASSERT_TRUE(SamplePicture().save(file));
    for (const bool arabic : {false, true}) {
        // The direction is set before the windows below are built, so each of them starts in the
        // language of this round. Each window has its own block and is gone before the next one
        // opens.
        QApplication::setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
        const QString suffix = arabic ? QStringLiteral("-ar") : QStringLiteral("-en");
        {
            TTImageEdit_ editor;
            editor.LoadImageFile(file);
            // Without select mode the document takes no selection, so this comes before Select. It
            // is switched off again at the end of the block because the mode is shared by the
            // whole program.
            SetSelectMode(true);
            editor.Document().Select(QRectF(60, 40, 220, 150));
            // The selection was set on the document directly, so the view is told to draw itself
            // again before the picture is taken.
            editor.View()->Refresh();
            Shoot(&editor, out + QStringLiteral("/editor") + suffix + QStringLiteral(".png"));
            SetSelectMode(false);
        }
        {
            TEffectsCTRLForm gallery;
            gallery.SetPicture(SamplePicture());
            gallery.ChooseEffect(10); // WaveH: three bars
            gallery.Flush();
            Shoot(&gallery, out + QStringLiteral("/effects") + suffix + QStringLiteral(".png"));
        }
        {
            TcoloradjCTRLForm colour;
            colour.SetPicture(SamplePicture());
            Shoot(&colour, out + QStringLiteral("/colour") + suffix + QStringLiteral(".png"));
        }
        {
            Tconvctrlform kernels;
            kernels.SetPicture(SamplePicture());
            kernels.ChooseKernel(9);
            Shoot(&kernels, out + QStringLiteral("/kernels") + suffix + QStringLiteral(".png"));
        }
        {
            TSkewCTRLForm skew;
            skew.SetPicture(SamplePicture());
            const QPointF corner = skew.View()->Corners()[1];
            // The skew view is taken as 465 x 416, with the picture in its middle 70% and a margin
            // of 15% on each side. The scale is 465 * 0.7 / 520, about 0.63, and a corner of the
            // picture is found in the view as corner * scale + margin.
            const double scale = 465 * 0.7 / 520;
            const QPointF at = corner * scale + QPointF(465 * 0.15, 416 * 0.15);
            // The press has to land on the handle for the drag to take hold, which is why its
            // position is worked out above. Moving by 40 and 30 in the view shifts the corner by
            // about 64 and 48 picture pixels.
            skew.View()->Press(at);
            skew.View()->Move(at + QPointF(40, 30));
            skew.View()->Release();
            Shoot(&skew, out + QStringLiteral("/skew") + suffix + QStringLiteral(".png"));
        }
        {
            TTextToolForm text;
            // The sample text is in the language of the round, so that the Arabic shot also shows
            // text running from right to left.
            text.TextEdit()->setText(arabic ? QStringLiteral("بطاقة الموظف") : QStringLiteral("Staff card"));
            text.SetColor(QColor(20, 60, 160));
            Shoot(&text, out + QStringLiteral("/text-tool") + suffix + QStringLiteral(".png"));
        }
        {
            TContrastCTRLForm contrast;
            contrast.SetPicture(SamplePicture());
            contrast.Contrast()->SetValue(40);
            Shoot(&contrast, out + QStringLiteral("/contrast") + suffix + QStringLiteral(".png"));
        }
        {
            TRotateCTRLForm rotate;
            rotate.SetPicture(SamplePicture());
            rotate.SetFixedAngle(90);
            Shoot(&rotate, out + QStringLiteral("/rotate") + suffix + QStringLiteral(".png"));
        }
    }
    // Opened in English, then switched while open.
    QApplication::setLayoutDirection(Qt::LeftToRight);
    {
        TTImageEdit_ editor;
        editor.LoadImageFile(file);
        QFont font;
        font.setPixelSize(28);
        editor.Document().DrawText(QStringLiteral("Staff card"), font, Qt::white, QPoint(40, 280));
        editor.View()->Refresh();
        editor.show();
        // The switch comes after show, so this shot shows an open window with replaced texts,
        // unlike the Arabic ones above, which were built that way.
        QApplication::setLayoutDirection(Qt::RightToLeft);
        Shoot(&editor, out + QStringLiteral("/editor-switched-ar.png"));
        editor.Document().SetModified(false);
    }
    // There is no fixture to clean up here, so the test puts the direction back itself for the
    // tests that run later.
    QApplication::setLayoutDirection(Qt::LeftToRight);
}

} // namespace
} // namespace prismara::editor
