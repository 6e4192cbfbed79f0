#pragma once

// Copying and pasting pictures with their alpha: the picture travels as PNG
// (alpha kept) beside the platform's ordinary picture formats.

#include <QImage>

#include <stdexcept>

namespace prismara::editor {

class ClipboardError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

void CopyBitmap32ToClipboard(const QImage& image);

// Replaces the picture with the clipboard's and returns true; returns false
// and leaves it when the clipboard holds no picture. Throws ClipboardError
// for a picture that cannot be read or is larger than the pixel limit.
bool PasteBitmap32FromClipboard(QImage& image);

} // namespace prismara::editor
