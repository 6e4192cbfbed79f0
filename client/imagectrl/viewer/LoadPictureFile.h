#pragma once

#include <QImage>
#include <QString>

namespace prismara {

// Decodes a picture file (any format the picture library reads, within the
// pixel limit). On failure picture becomes the 300 x 300 black error picture
// with "Error cannot open file :" and the path, and the result is false.
// Safe on any thread.
bool LoadPictureFile(const QString& fileName, QImage& picture);

} // namespace prismara
