/*
 * Edits an in-memory ARGB32 picture and keeps one earlier copy of it for undo. A command word goes
 * through RunImageCommand, which copies out the selected pixels, lets a built-in operation or the
 * caller's dialog change that copy, and then writes it back at the selection or in place of the
 * whole picture. The direct commands skip the region and work on the picture itself. Both kinds
 * store the undo copy before their first change. The zoom functions at the end hold no state and
 * only convert between box text and scale factor.
 */
#include "client/imagectrl/editor/EditorDocument.h"

#include "client/imagectrl/editor/clipboard/ImageClipboard.h"
#include "client/imagectrl/editor/dialogs/DialogMath.h"
#include "client/imagectrl/editor/filters/Convolution.h"
#include "client/imagectrl/editor/ops/BasicOps.h"

#include <QLocale>
#include <QPainter>

#include <atomic>
#include <cmath>

namespace prismara::editor {

namespace {
std::atomic<bool> g_selectMode{false};

bool Is(const QString& word, const char* name) { return word.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; }
} // namespace

bool SelectMode() { return g_selectMode.load(); }
void SetSelectMode(bool on) { g_selectMode.store(on); }

QRectF DragRectangle(QPointF a, QPointF b, QSize picture)
{
    // On a 100 x 100 picture, a drag from (50, 40) to (-10, 20) gives left 0, top 20, right 50,
    // bottom 40.
    double left = std::min(a.x(), b.x()), right = std::max(a.x(), b.x());
    double top = std::min(a.y(), b.y()), bottom = std::max(a.y(), b.y());
    left = std::max(left, 0.0);
    top = std::max(top, 0.0);
    right = std::min(right, double(picture.width()));
    bottom = std::min(bottom, double(picture.height()));
    // A drag wholly beside the picture ends with crossed edges, such as left 120 and right cut to
    // 100. Raising right to left makes the width 0 instead of negative.
    return QRectF(QPointF(left, top), QPointF(std::max(right, left), std::max(bottom, top)));
}

void EditorDocument::SetPicture(const QImage& picture)
{
    // WriteRegion copies raw 32-bit rows, so the picture takes this one format on entry.
    picture_ = picture.convertToFormat(QImage::Format_ARGB32);
    modified_ = false;
}

void EditorDocument::Select(const QRectF& rect)
{
    if (!SelectMode())
        return;
    selection_ = rect;
}

void EditorDocument::SelectAll() { Select(QRectF(0, 0, picture_.width(), picture_.height())); }

QRect EditorDocument::SelectionPixels() const
{
    if (!selection_)
        return {};
    const QRectF& s = *selection_;
    // Only pixels wholly inside count: a selection from 1.2 to 5.7 gives left 2 and right 5, which
    // is pixels 2, 3 and 4. QRect's corner constructor includes its last point, hence the minus 1
    // further down.
    const int left = RoundToInt(std::ceil(s.left())), top = RoundToInt(std::ceil(s.top()));
    const int right = std::max(RoundToInt(std::floor(s.right())), left);
    const int bottom = std::max(RoundToInt(std::floor(s.bottom())), top);
    if (right <= left || bottom <= top)
        return {};
    // Only the part over the picture is ever copied.
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)).intersected(picture_.rect());
}

bool EditorDocument::IsDialogWord(const QString& word)
{
    for (const char* name : {"EFFECT", "TRANSLATE", "CONVOLUTION", "ADJUSTCOLOR", "BINARIZE", "CONTRASTBRIGHTNESSGAMMA"})
        if (Is(word, name))
            return true;
    return false;
}

void EditorDocument::WriteRegion(const QImage& region, const QRect& rect)
{
    // Clipping may cut rows and columns off the front, so source positions are counted from rect
    // and not from target.
    const QRect target = rect.intersected(picture_.rect());
    for (int y = target.top(); y <= target.bottom(); ++y) {
        const int sy = y - rect.top();
        if (sy >= region.height())
            break;
        // The narrower of target and region decides: with rect.left() 10, a region 5 wide and
        // target.right() 20, the last column is min(20, 14), so 5 pixels are copied.
        const int count = std::min(target.right(), rect.left() + region.width() - 1) - target.left() + 1;
        if (count <= 0)
            break;
        std::copy_n(Row(region, sy) + (target.left() - rect.left()), count, Row(picture_, y) + target.left());
    }
}

void EditorDocument::ShowPreview(const QImage& result, const QRect& rect)
{
    // This changes the work picture itself, not an overlay. RunImageCommand puts undo_ back when
    // the dialog is cancelled.
    if (selection_)
        WriteRegion(result.convertToFormat(QImage::Format_ARGB32), rect);
    else
        picture_ = result.convertToFormat(QImage::Format_ARGB32);
}

void EditorDocument::RunImageCommand(const QString& word, const DialogRunner& dialogs)
{
    // QImage shares its pixels until one side is written to, so this copy costs little until the
    // picture changes.
    undo_ = picture_;
    // Read before the command runs, because a paste can create a selection.
    const bool hadSelection = selection_.has_value();
    QRect R = SelectionPixels();
    // QImage::copy of an empty rectangle would copy everything.
    QImage region = !hadSelection ? picture_.copy() : R.isEmpty() ? QImage() : picture_.copy(R);
    EnsureArgb32(region);
    bool restore = false;
    try {
        if (IsDialogWord(word)) {
            // A missing dialog runner counts as Cancel.
            if (!dialogs || !dialogs(word, region, R))
                restore = true;
        } else if (Is(word, "AUTOCONTRAST")) {
            AutoContrast(region);
        } else if (Is(word, "CLEAR")) {
            ClearToTransparentWhite(region);
        } else if (Is(word, "FLIPVERTICAL")) {
            FlipVertical(region);
        } else if (Is(word, "FLIPHORIZONTAL")) {
            FlipHorizontal(region);
        } else if (Is(word, "INVERT")) {
            InvertColors(region);
        } else if (Is(word, "BLURMORE")) {
            ApplyNamedFilter(region, QStringLiteral("BLURMORE"));
        } else if (Is(word, "SHARPEN")) {
            ApplyNamedFilter(region, QStringLiteral("SHARPEN"));
        } else if (Is(word, "COPYTOCLIPBOARD")) {
            CopyBitmap32ToClipboard(region);
        } else if (Is(word, "PASTEFROMCLIPBOARD")) {
            if (PasteBitmap32FromClipboard(region)) {
                // The pasted picture keeps its own size: with a 5 x 5 selection at (10, 10) and a
                // 40 x 30 clipboard picture, R becomes 40 x 30 at (10, 10). Select mode goes on
                // first, since Select does nothing without it.
                const QPoint at = hadSelection ? R.topLeft() : QPoint(0, 0);
                SetSelectMode(true);
                Select(QRectF(at.x(), at.y(), region.width(), region.height()));
                R = QRect(at, region.size());
            }
        }
    } catch (...) {
        commandRan_ = true;
        throw;
    }
    if (restore) {
        // Live previews may already have been drawn into picture_, so Cancel has to bring the copy
        // back.
        picture_ = undo_;
    } else if (selection_) {
        WriteRegion(region, R);
    } else {
        picture_ = region;
    }
    // Pixels are compared, so a command like COPYTOCLIPBOARD does not mark the picture as changed,
    // while an earlier change stays marked.
    modified_ = modified_ || picture_ != undo_;
    commandRan_ = true;
}

void EditorDocument::Greyscale()
{
    undo_ = picture_;
    editor::Greyscale(picture_);
    modified_ = true;
}

void EditorDocument::Crop()
{
    if (!selection_)
        return;
    const QRect R = SelectionPixels();
    if (R.isEmpty())
        return;
    undo_ = picture_;
    picture_ = picture_.copy(R);
    // Its coordinates belong to the larger picture from before the crop.
    selection_.reset();
    modified_ = true;
}

void EditorDocument::ReplaceWhole(const QImage& picture)
{
    undo_ = picture_;
    picture_ = picture.convertToFormat(QImage::Format_ARGB32);
    modified_ = true;
}

bool EditorDocument::PasteAsNewImage()
{
    // Pasting into a local first leaves the picture and its undo copy untouched when there is
    // nothing to paste or the paste throws.
    QImage pasted;
    if (!PasteBitmap32FromClipboard(pasted))
        return false;
    undo_ = picture_;
    picture_ = pasted;
    selection_.reset();
    modified_ = true;
    commandRan_ = true;
    return true;
}

bool EditorDocument::DrawText(const QString& text, const QFont& font, const QColor& color, QPoint at)
{
    if (picture_.isNull() || text.isEmpty())
        return false;
    undo_ = picture_;
    {
        QPainter painter(&picture_);
        painter.setFont(font);
        painter.setPen(color);
        painter.drawText(QRectF(QPointF(at), QSizeF(picture_.width() + 1.0, picture_.height() + 1.0)),
                         int(Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip), text);
    }
    modified_ = true;
    commandRan_ = true;
    return true;
}

void EditorDocument::Undo()
{
    if (undo_.isNull())
        return;
    // undo_ keeps its value, so a second Undo gives the same picture again and there is no redo.
    picture_ = undo_;
    modified_ = true;
}

double ZoomFromBoxText(const QString& text)
{
    // "150%" gives 1.5, and "5%" is raised to 10 and gives 0.1.
    return BoxWholeNumber(text.left(std::max<qsizetype>(text.size() - 1, 0)), 10, 1600) / 100.0;
}

std::optional<double> ZoomStep(const QString& text, bool in)
{
    const auto value = BoxDecimal(text.left(std::max<qsizetype>(text.size() - 1, 0)));
    if (!value)
        return std::nullopt;
    const double factor = *value / 100.0;
    // Zooming in from "1000%" would give 20 and stops at 16; zooming out from "20%" would give 0.1
    // and stops at 0.125.
    return in ? std::min(factor * 2, 16.0) : std::max(factor / 2, 0.125);
}

QString ZoomBoxText(double factor)
{
    // The C locale keeps a plain decimal point in both languages: 0.125 becomes "12.5%".
    return QLocale::c().toString(factor * 100, 'g', 6) + QLatin1Char('%');
}

double FitFactor(QSize viewport, QSize picture)
{
    if (picture.width() <= 0 || picture.height() <= 0)
        return 1.0;
    // A 416 x 316 viewport and an 800 x 300 picture give min(400 / 800, 300 / 300) = 0.5. A
    // viewport under 16 pixels gives a negative value, which the clamp lifts to 0.01.
    const double f = std::min(double(viewport.width() - 16) / picture.width(), double(viewport.height() - 16) / picture.height());
    return std::clamp(f, 0.01, 16.0);
}

} // namespace prismara::editor
