#pragma once

// Stand-in for the shared picture size limit until the imaging platform
// provides it; the editor asks only through this one function.

#include <QSize>

namespace prismara::editor {

inline bool EditorWithinPixelLimit(QSize size)
{
    constexpr long long kMaxPixels = 100LL * 1000 * 1000;
    return size.width() > 0 && size.height() > 0 && (long long)size.width() * size.height() <= kMaxPixels;
}

} // namespace prismara::editor
