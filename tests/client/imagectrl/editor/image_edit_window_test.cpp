// Drives the editor window as an operator would: open a JPEG, adjust the
// contrast, blur, apply an effect, undo, crop a selection and press OK.

#include "client/imagectrl/editor/ImageEdit.h"
#include "client/imagectrl/editor/ImageView.h"
#include "client/imagectrl/editor/dialogs/FilterDialogs.h"
#include "client/imagectrl/editor/dialogs/DialogMath.h"
#include "client/imagectrl/editor/dialogs/LiveDialogs.h"
#include "client/imagectrl/editor/filters/Convolution.h"
#include "client/imagectrl/editor/effects/Effects.h"
#include "framework/core/IniSettings.h"
#include "framework/ui/Messages.h"
#include "framework/ui/Q11FormMsg.h"
#include "tests/client/imagectrl/editor/PictureHelpers.h"
#include "tests/support/AppFolderFixture.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMouseEvent>
#include <QPushButton>
#include <QLabel>
#include <QTimer>

#include <functional>

namespace prismara::editor {
namespace {

using namespace testing;

// Runs fn on the first modal window of type T once it is up.
template <class T>
void WhenModal(std::function<void(T*)> fn)
{
    // A modal dialog blocks its caller in a nested event loop, so the callback has to be armed
    // before the call that opens the window; the timer then fires inside that loop.
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, fn] {
        if (auto* w = qobject_cast<T*>(QApplication::activeModalWidget())) {
            // Stop before running fn: fn may open a further modal window, and a timer still
            // ticking in that nested loop could run fn again.
            timer->stop();
            timer->deleteLater();
            fn(w);
        }
    });
    timer->start();
}

QByteArray Digest(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

class ImageEditWindowTest : public AppFolderTest {
protected:
    void SetUp() override
    {
        // The base class goes first because folder() is used below to place the JPEG.
        AppFolderTest::SetUp();
        SetSelectMode(false);
        jpeg = folder() + QStringLiteral("photo.jpg");
        ASSERT_TRUE(Pattern(40, 30).convertToFormat(QImage::Format_RGB32).save(jpeg, "JPEG", 90));
    }
    void TearDown() override
    {
        // The presenters set by the tests can capture locals of the test body by reference, so
        // none may stay installed once the test has ended. The select mode outlives a test too and
        // is reset on both sides.
        SetMessageBoxPresenterForTesting({});
        SetSelectMode(false);
        AppFolderTest::TearDown();
    }
    QString jpeg;
};

TEST_F(ImageEditWindowTest, EditAJpegAndGetAPng)
{
    const QByteArray sourceDigest = Digest(jpeg);
    // JPEG is lossy, so the expected picture starts from the decoded file and not from Pattern(40,
    // 30).
    QImage expected = QImage(jpeg).convertToFormat(QImage::Format_ARGB32);
    bool previewSeen = false;

    // The callback runs while EditImageFile below is blocking, which is why it can capture the
    // locals by reference.
    WhenModal<TTImageEdit_>([&](TTImageEdit_* editor) {
        EXPECT_EQ(editor->CurrentFileName(), jpeg);
        EXPECT_EQ(editor->Document().Picture().size(), QSize(40, 30));
        const QImage loaded = editor->Document().Picture();

        // Armed before the trigger for the same reason as the outer one. Matching on the window
        // type keeps this callback waiting while the editor itself is the active modal window.
        WhenModal<TContrastCTRLForm>([&](TContrastCTRLForm* dialog) {
            dialog->Contrast()->SetValue(50);
            dialog->Flush();
            // The live preview shows in the editor's picture.
            previewSeen = Pixels(editor->Document().Picture()) != Pixels(loaded);
            dialog->accept();
        });
        editor->Action(QStringLiteral("actContrast"))->trigger();
        editor->Action(QStringLiteral("actBlur"))->trigger();
        // Taken after contrast and blur, so the undo further down must take back the effect alone
        // and leave those two steps in place.
        const QImage beforeEffect = editor->Document().Picture();

        WhenModal<TEffectsCTRLForm>([](TEffectsCTRLForm* dialog) {
            dialog->ChooseEffect(5); // Posterize
            dialog->Bar(0)->SetValue(64);
            dialog->accept();
        });
        editor->Action(QStringLiteral("actGallery"))->trigger();
        EXPECT_NE(Pixels(editor->Document().Picture()), Pixels(beforeEffect));
        editor->Action(QStringLiteral("actUndo"))->trigger();
        EXPECT_EQ(Pixels(editor->Document().Picture()), Pixels(beforeEffect));

        // Drag a selection with the select tool, right to left.
        editor->Action(QStringLiteral("TBSSelect"))->trigger();
        QWidget* viewport = editor->View()->viewport();
        // Sends the event straight to the viewport and returns when it has been handled, so the
        // state can be checked on the next line. The last argument is the set of buttons held,
        // which is empty for the release.
        auto mouse = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
            QMouseEvent event(type, QPointF(at), viewport->mapToGlobal(QPointF(at)), Qt::LeftButton, buttons, Qt::NoModifier);
            QApplication::sendEvent(viewport, &event);
        };
        mouse(QEvent::MouseButtonPress, QPoint(30, 20), Qt::LeftButton);
        mouse(QEvent::MouseMove, QPoint(5, 4), Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, QPoint(5, 4), Qt::NoButton);
        // Dragging from (30, 20) to (5, 4) gives a normalised rectangle: left 5, top 4, width 30 -
        // 5 = 25, height 20 - 4 = 16.
        EXPECT_EQ(editor->Document().SelectionPixels(), QRect(5, 4, 25, 16));
        EXPECT_EQ(editor->PointerStatus()->text(), QStringLiteral("x:5 - y:4"));
        editor->Action(QStringLiteral("actCrop"))->trigger();
        EXPECT_EQ(editor->Document().Picture().size(), QSize(25, 16));

        // Zooming changes the view only; the file returned at the end still measures 25 x 16.
        editor->Action(QStringLiteral("actZoomOut"))->trigger();
        EXPECT_EQ(editor->ZoomBox()->currentText(), QStringLiteral("50%"));
        EXPECT_DOUBLE_EQ(editor->View()->Scale(), 0.5);
        editor->accept();
    });
    // The name is passed in and out: it goes in as the JPEG's path and comes back as the path of a
    // new PNG in the Temp folder.
    QString name = jpeg;
    ASSERT_TRUE(EditImageFile(name, false));
    EXPECT_TRUE(previewSeen);

    EXPECT_TRUE(name.endsWith(QStringLiteral(".png")));
    EXPECT_TRUE(name.startsWith(folder() + QStringLiteral("Temp/")));
    EXPECT_EQ(Digest(jpeg), sourceDigest) << "the source file is untouched";

    // Repeats the surviving edits outside the editor, in the same order: contrast 50 with the
    // other two bars at rest, the blur, the crop. The effect is missing because it was undone.
    expected = ContrastPreview(expected, 50, 0, 100);
    ApplyNamedFilter(expected, QStringLiteral("BLURMORE"));
    expected = expected.copy(QRect(5, 4, 25, 16));
    const QImage returned = QImage(name).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(returned.size(), QSize(25, 16));
    EXPECT_EQ(Pixels(returned), Pixels(expected));
}

TEST_F(ImageEditWindowTest, TheSaveQuestionOnClosing)
{
    // One answer for each reject() below, used from the front.
    std::vector<int> answers = {TQ11FormMsg::kResultCancel, TQ11FormMsg::kResultNo};
    QStringList asked;
    SetMessageBoxPresenterForTesting([&](TQ11FormMsg& box) {
        asked << box.text();
        // isVisibleTo asks whether the button would show once the box does, so it also works for a
        // box that isn't on screen.
        EXPECT_TRUE(box.BtnCancel()->isVisibleTo(&box));
        const int answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    });
    bool stayedOpen = false;
    WhenModal<TTImageEdit_>([&](TTImageEdit_* editor) {
        // Changes the picture, since closing asks only when there is something to save.
        editor->RunImageCommand(QStringLiteral("INVERT"));
        editor->reject(); // Cancel: the editor stays
        stayedOpen = editor->isVisible();
        editor->reject(); // No: closes without saving
    });
    QString name = jpeg;
    EXPECT_FALSE(EditImageFile(name, false));
    EXPECT_TRUE(stayedOpen);
    // Leaving without saving returns false and clears the name, so a caller can't take the old
    // path for a result.
    EXPECT_TRUE(name.isEmpty());
    ASSERT_EQ(asked.size(), 2);
    // The path is wrapped in U+2068 and U+2069, the Unicode isolate marks, which keep its writing
    // direction from disturbing the sentence around it.
    EXPECT_EQ(asked[0], QStringLiteral("Save Changes to ") + QChar(0x2068) + jpeg + QChar(0x2069) + QStringLiteral("?"));
}

TEST_F(ImageEditWindowTest, NoQuestionWithoutChangesAndNoWindowWithoutCamera)
{
    SetMessageBoxPresenterForTesting([](TQ11FormMsg&) {
        ADD_FAILURE() << "no question expected";
        return TQ11FormMsg::kResultCancel;
    });
    // The editor opens even though the file doesn't exist, so the callback has to close it or
    // EditImageFile wouldn't return.
    WhenModal<TTImageEdit_>([](TTImageEdit_* editor) {
        EXPECT_FALSE(editor->Action(QStringLiteral("actUndo"))->isEnabled()) << "a missing file disables Undo";
        editor->reject();
    });
    QString missing = folder() + QStringLiteral("none.png");
    EXPECT_FALSE(EditImageFile(missing, false));
    EXPECT_TRUE(missing.isEmpty());

    // Here the name is kept, unlike the cancelled edit above. No callback is armed, so an editor
    // window opening at this point would block the test.
    QString kept = jpeg;
    EXPECT_FALSE(EditImageFile(kept, true)) << "no camera program set up";
    EXPECT_EQ(kept, jpeg);
}

TEST_F(ImageEditWindowTest, SaveEncodesByTheExtension)
{
    TTImageEdit_ editor;
    editor.LoadImageFile(jpeg);
    // Marks the document as modified, which gives the Modified() check after the first save
    // something to prove.
    editor.RunImageCommand(QStringLiteral("INVERT"));
    const QImage picture = editor.Document().Picture();
    for (const char* name : {"out.png", "out.bmp"}) {
        const QString path = folder() + QLatin1String(name);
        editor.Save(path);
        EXPECT_FALSE(editor.Document().Modified());
        EXPECT_EQ(QImageReader(path).format(), QFileInfo(path).suffix().toLatin1());
        // Both sides are reduced to RGB32, so the comparison is about colour and doesn't depend on
        // a format storing alpha.
        EXPECT_EQ(Pixels(QImage(path).convertToFormat(QImage::Format_RGB32)), Pixels(picture.convertToFormat(QImage::Format_RGB32)))
            << name;
    }
    EXPECT_THROW(editor.Save(folder() + QStringLiteral("out.nosuchformat")), std::exception);
}

} // namespace
} // namespace prismara::editor
