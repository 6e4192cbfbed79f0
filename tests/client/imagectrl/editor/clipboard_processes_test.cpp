// Copy in one running program, paste in another: the picture keeps its
// alpha across processes. Needs a real display (scripts/check-editor-
// clipboard.sh runs it under a virtual X server); skipped offscreen.

#include "client/imagectrl/editor/EditorDocument.h"
#include "client/imagectrl/editor/clipboard/ImageClipboard.h"
#include "tests/client/imagectrl/editor/PictureHelpers.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QProcess>
#include <QSocketNotifier>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>

namespace prismara::editor {
namespace {

using namespace testing;

const char* const kPeerVariable = "PRISMARA_CLIPBOARD_PEER";

bool RealDisplay() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

// The copying side, started by the test below: copies, says READY and keeps
// the clipboard served until its input closes.
TEST(ClipboardPeer, CopiesAndServes)
{
    if (!qEnvironmentVariableIsSet(kPeerVariable))
        GTEST_SKIP() << "started only by ClipboardAcrossProcesses";
    CopyBitmap32ToClipboard(Pattern(31, 17, 3));
    std::printf("READY\n");
    std::fflush(stdout);
    QEventLoop loop;
    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &loop, &QEventLoop::quit);
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    loop.exec();
}

TEST(ClipboardAcrossProcesses, PasteInAnotherProgramKeepsAlpha)
{
    if (!RealDisplay())
        GTEST_SKIP() << "needs an X display";
    QProcess peer;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kPeerVariable), QStringLiteral("1"));
    peer.setProcessEnvironment(env);
    peer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    peer.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=ClipboardPeer.*")});
    ASSERT_TRUE(peer.waitForStarted(10000));
    QByteArray said;
    while (!said.contains("READY") && peer.waitForReadyRead(20000))
        said += peer.readAll();
    ASSERT_TRUE(said.contains("READY")) << said.constData();

    QImage pasted;
    const bool got = PasteBitmap32FromClipboard(pasted);
    // "Paste As New Image" from the other program too.
    EditorDocument document;
    document.SetPicture(Pattern(2, 40));
    const bool gotNew = document.PasteAsNewImage();
    peer.closeWriteChannel();
    peer.waitForFinished(20000);
    ASSERT_TRUE(got);
    EXPECT_EQ(Pixels(pasted), Pixels(Pattern(31, 17, 3)));
    ASSERT_TRUE(gotNew);
    EXPECT_EQ(Pixels(document.Picture()), Pixels(Pattern(31, 17, 3)));
}

} // namespace
} // namespace prismara::editor
