#pragma once

namespace prismara {

// A process without a display (the server started without a desktop, tests on
// the offscreen platform) must never block on a modal box. The server calls
// SetHeadless(true) when it runs without a tray.
void SetHeadless(bool headless);

// True when SetHeadless(true) was called, when no QApplication exists, or
// when the platform plugin is "offscreen" or "minimal".
bool IsHeadless();

// True on the GUI thread of a program that has a display: only then may a
// modal box open. Everywhere else texts go to the log.
bool CanShowModalBoxes();

} // namespace prismara
