#include "client/imagectrl/editor/ops/Scale.h"

namespace prismara::editor {

QImage ScalePicture(const QImage& source, int width, int height, ResizeFilter filter)
{
    if (width <= 0 || height <= 0 || source.isNull())
        return {};
    const Qt::TransformationMode mode =
        filter == ResizeFilter::Box ? Qt::FastTransformation : Qt::SmoothTransformation;
    return source.scaled(width, height, Qt::IgnoreAspectRatio, mode).convertToFormat(QImage::Format_ARGB32);
}

} // namespace prismara::editor
