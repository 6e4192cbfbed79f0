// The editor's paste as a new picture, its text tool and its live language
// switch: the document on small pictures, then the window as an operator
// uses it.

#include "client/imagectrl/editor/ImageEdit.h"
#include "client/imagectrl/editor/ImageView.h"
#include "client/imagectrl/editor/clipboard/ImageClipboard.h"
#include "client/imagectrl/editor/dialogs/FilterDialogs.h"
#include "client/imagectrl/editor/dialogs/GeometryDialogs.h"
#include "client/imagectrl/editor/dialogs/TextToolDialog.h"
#include "framework/ui/Messages.h"
#include "framework/ui/Q11FormMsg.h"
#include "tests/client/imagectrl/editor/PictureHelpers.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace prismara::editor {
namespace {

using namespace testing;

// Call this before the action that opens the dialog, because a modal dialog does not return until
// it is closed. The timer ticks inside the dialog's own event loop, looks every 5 ms for an active
// modal window of type T and hands it to fn once. Whatever fn captures by reference must still be
// alive at that time.
template <class T>
void WhenModal(std::function<void(T*)> fn)
{
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, fn] {
        if (auto* w = qobject_cast<T*>(QApplication::activeModalWidget())) {
            // The timer is stopped before fn runs, since fn may start another event loop in which
            // it would tick again. It is deleted later because this code is running in its own
            // signal.
            timer->stop();
            timer->deleteLater();
            fn(w);
        }
    });
    timer->start();
}

// Pixels of a picture that differ from another of the same size, as a box.
QRect ChangedArea(const QImage& a, const QImage& b)
{
    // The box starts out null and grows by one pixel at a time, so equal pictures give an empty
    // box. The size is taken from the first picture, so the second must not be smaller.
    QRect area;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (At(a, x, y) != At(b, x, y))
                area |= QRect(x, y, 1, 1);
    return area;
}

// Message boxes would wait for an operator, so the fixture answers them with OK and keeps their
// texts for the tests to count. The presenter, the clipboard and the layout direction belong to
// the whole program, so all three are put back after each test.
class EditorExtras : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetMessageBoxPresenterForTesting([this](TQ11FormMsg& box) {
            boxes << box.text();
            return TQ11FormMsg::kResultOk;
        });
    }
    void TearDown() override
    {
        // The presenter refers to this fixture, so it has to be taken out before the fixture is
        // destroyed.
        SetMessageBoxPresenterForTesting({});
        QApplication::clipboard()->clear();
        QApplication::setLayoutDirection(Qt::LeftToRight);
    }
    QStringList boxes;
};

TEST_F(EditorExtras, PasteAsNewImageReplacesTheWholePictureWithAlpha)
{
    // The pasted picture is smaller, larger or turned on its side compared with the old one, with
    // and without a selection. In no case may the old size or the selection limit the paste.
    const struct {
        QSize before, pasted;
        bool selected;
    } cases[] = {
        {{40, 30}, {1, 1}, false},
        {{1, 1}, {2, 40}, true},
        {{2, 40}, {40, 2}, true},
    };
    for (const auto& c : cases) {
        EditorDocument document;
        document.SetPicture(Pattern(c.before.width(), c.before.height(), 3));
        if (c.selected) {
            SetSelectMode(true);
            document.SelectAll();
        }
        // This copy keeps the old pixels when the document's picture is replaced, because QImage
        // shares its data until one side writes.
        const QImage before = document.Picture();
        const QImage pasted = Pattern(c.pasted.width(), c.pasted.height(), 9);
        CopyBitmap32ToClipboard(pasted);
        ASSERT_TRUE(document.PasteAsNewImage());
        EXPECT_EQ(Pixels(document.Picture()), Pixels(pasted)) << "alpha too";
        EXPECT_FALSE(document.Selection().has_value());
        EXPECT_TRUE(document.Modified());
        document.Undo();
        EXPECT_EQ(Pixels(document.Picture()), Pixels(before));
        // The fixture does not reset select mode, so the loop does it itself.
        SetSelectMode(false);
    }
    // Nothing on the clipboard: nothing changes.
    QApplication::clipboard()->clear();
    EditorDocument document;
    document.SetPicture(Pattern(3, 3));
    EXPECT_FALSE(document.PasteAsNewImage());
    EXPECT_EQ(Pixels(document.Picture()), Pixels(Pattern(3, 3)));
    // A failed paste must not count as a command either, or closing would ask about a change that
    // did not happen.
    EXPECT_FALSE(document.CommandRan());
}

TEST_F(EditorExtras, TextIsWrittenFromThePointAndUndone)
{
    QFont font;
    font.setPixelSize(14);
    // Letters are sure to show just where the text has room. On the 1 x 1 and 2 x 40 pictures a
    // glyph may or may not touch a pixel, so there the test checks only that nothing is written
    // left of or above the point.
    const struct {
        QSize size;
        QPoint at;
        bool ink;   // whether the letters must land on the picture
    } cases[] = {{{60, 30}, {20, 8}, true}, {{1, 1}, {0, 0}, false}, {{2, 40}, {0, 10}, false},
                 {{60, 30}, {70, 40}, false}};
    for (const auto& c : cases) {
        EditorDocument document;
        const QImage before = Uniform(c.size.width(), c.size.height(), MakePixel(255, 255, 255, 0));
        document.SetPicture(before);
        // Writing wholly beyond the picture still counts as done: the call returns true and
        // changes no pixel. It returns false for a document without a picture, as the end of this
        // test shows.
        ASSERT_TRUE(document.DrawText(QStringLiteral("WM"), font, Qt::black, c.at));
        const QRect changed = ChangedArea(before, document.Picture());
        if (c.at.x() >= c.size.width() || c.at.y() >= c.size.height())
            EXPECT_TRUE(changed.isEmpty()) << "written beyond the picture";
        if (c.ink)
            EXPECT_FALSE(changed.isEmpty());
        if (!changed.isEmpty()) {
            // The point is the top left corner of the text and not its baseline; with a baseline
            // there, the letters would rise above c.at.y().
            EXPECT_GE(changed.left(), c.at.x());
            EXPECT_GE(changed.top(), c.at.y());
        }
        EXPECT_TRUE(document.CommandRan()) << "closing asks about the text";
        document.Undo();
        EXPECT_EQ(Pixels(document.Picture()), Pixels(before));
    }
    EditorDocument empty;
    EXPECT_FALSE(empty.DrawText(QStringLiteral("A"), font, Qt::black, QPoint(0, 0)));
}

TEST_F(EditorExtras, TheWindowsTextToolAndPasteAsNewImage)
{
    TTImageEdit_ editor;
    editor.Document().SetPicture(Uniform(80, 50, MakePixel(255, 255, 255, 255)));
    editor.show();
    const QImage white = editor.Document().Picture();

    editor.Action(QStringLiteral("TBSText"))->trigger();
    EXPECT_TRUE(editor.View()->TextTool());
    QWidget* viewport = editor.View()->viewport();
    // The events go straight to the viewport, so no real pointer is needed. On release the left
    // button is the one that changed, but it is no longer among the buttons held down.
    auto click = [&](QPoint at) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), viewport->mapToGlobal(QPointF(at)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), viewport->mapToGlobal(QPointF(at)),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &release);
    };
    // An empty text is refused and the dialog stays; then "Hi" in red.
    bool stayed = false;
    // Set up before the click, since the click opens the dialog and returns only after it has
    // closed. The first accept comes with no text: the refusal is answered by the fixture's
    // presenter, which makes the single entry in boxes, and the dialog must still be visible for
    // the second try.
    WhenModal<TTextToolForm>([&](TTextToolForm* dialog) {
        dialog->accept();
        stayed = dialog->isVisible();
        dialog->TextEdit()->setText(QStringLiteral("Hi"));
        dialog->SizeBox()->setValue(20);
        dialog->SetColor(Qt::red);
        dialog->accept();
    });
    click(QPoint(30, 12));
    EXPECT_TRUE(stayed);
    EXPECT_EQ(boxes.size(), 1);
    const QRect changed = ChangedArea(white, editor.Document().Picture());
    ASSERT_FALSE(changed.isEmpty());
    // The place clicked in the viewport serves as the picture position here, so the letters must
    // start at or after (30, 12).
    EXPECT_GE(changed.left(), 30);
    EXPECT_GE(changed.top(), 12);
    EXPECT_FALSE(editor.Document().Selection().has_value()) << "the text tool draws no selection";
    editor.Action(QStringLiteral("actUndo"))->trigger();
    EXPECT_EQ(Pixels(editor.Document().Picture()), Pixels(white));

    // Back to the arrow: a click no longer asks for text.
    editor.Action(QStringLiteral("TBSArrow"))->trigger();
    EXPECT_FALSE(editor.View()->TextTool());
    // Nothing waits for a dialog this time, so a text dialog opened by this click would hold the
    // test up.
    click(QPoint(10, 10));
    EXPECT_EQ(Pixels(editor.Document().Picture()), Pixels(white));

    const QImage pasted = Pattern(7, 5, 2);
    CopyBitmap32ToClipboard(pasted);
    editor.Action(QStringLiteral("actPasteNew"))->trigger();
    EXPECT_EQ(Pixels(editor.Document().Picture()), Pixels(pasted));
    QApplication::clipboard()->clear();
    // The refusal of the empty text is still in the list, so it is cleared to count just the
    // message from the empty clipboard.
    boxes.clear();
    editor.Action(QStringLiteral("actPasteNew"))->trigger();
    EXPECT_EQ(boxes.size(), 1) << "an empty clipboard is reported";
    EXPECT_EQ(Pixels(editor.Document().Picture()), Pixels(pasted));
    editor.Document().SetModified(false);
}

TEST_F(EditorExtras, TheOpenEditorFollowsALanguageSwitch)
{
    // The direction is set before the window is built, so that the editor starts with its English
    // texts.
    QApplication::setLayoutDirection(Qt::LeftToRight);
    TTImageEdit_ editor;
    editor.show();
    QMenu* editMenu = editor.findChild<QMenuBar*>()->actions().first()->menu();
    ASSERT_NE(editMenu, nullptr);
    EXPECT_EQ(editor.Action(QStringLiteral("actUndo"))->text(), QStringLiteral("&Undo"));
    EXPECT_EQ(editMenu->title(), QStringLiteral("&Edit"));

    // Changing the application's direction is what switches the language of an open editor. No
    // events are processed before the checks, so the new texts must be in place when this call
    // returns.
    QApplication::setLayoutDirection(Qt::RightToLeft);
    EXPECT_EQ(editor.layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("تحرير الصورة"));
    EXPECT_EQ(editor.Action(QStringLiteral("actUndo"))->text(), QStringLiteral("&تراجع"));
    EXPECT_EQ(editor.Action(QStringLiteral("actPasteNew"))->text(), QStringLiteral("لصق ك&صورة جديدة"));
    EXPECT_EQ(editMenu->title(), QStringLiteral("&تحرير"));
    EXPECT_EQ(editor.EffectsDialog()->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(editor.EffectsDialog()->windowTitle(), QStringLiteral("المؤثرات"));
    EXPECT_EQ(editor.TextDialog()->windowTitle(), QStringLiteral("نص"));
    EXPECT_EQ(editor.ResizeDialog()->layoutDirection(), Qt::LeftToRight) << "the resize dialog stays English";

    // The editor's own OK button is preferred to the ones in its dialogs, which share the object
    // name. The pointer is kept so that the same button can be checked after the switch back.
    auto* ok = editor.findChild<QPushButton*>(QStringLiteral("btnOk"), Qt::FindDirectChildrenOnly);
    if (!ok)
        ok = editor.findChildren<QPushButton*>(QStringLiteral("btnOk")).first();
    EXPECT_EQ(ok->text(), QStringLiteral("موافق"));

    // This switches the editor alone, while the application still runs right to left. The English
    // texts must therefore follow the argument and not the application's direction.
    editor.SwitchLanguage(Qt::LeftToRight);
    EXPECT_EQ(editor.layoutDirection(), Qt::LeftToRight);
    // "Ok" and the dialogs' "OK" share their Arabic; each comes back as it was.
    EXPECT_EQ(ok->text(), QStringLiteral("Ok"));
    EXPECT_EQ(editor.TextDialog()->findChild<QPushButton*>(QStringLiteral("btnOk"))->text(), QStringLiteral("OK"));
    EXPECT_EQ(editor.Action(QStringLiteral("actUndo"))->text(), QStringLiteral("&Undo"));
    EXPECT_EQ(editor.EffectsDialog()->windowTitle(), QStringLiteral("Effects"));
    EXPECT_EQ(editor.EffectsDialog()->layoutDirection(), Qt::LeftToRight);
    // A loaded file's name in the caption is kept through a switch.
    editor.setWindowTitle(QStringLiteral("/tmp/photo.png"));
    editor.SwitchLanguage(Qt::RightToLeft);
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("/tmp/photo.png"));
}

} // namespace
} // namespace prismara::editor
