/*
 * Restores a window's place and size from an INI section and writes them back. RestoredPlacement
 * starts from the current rectangle, overlays what the rules let it read, centres the window if
 * required and finally clamps the result to the screens. That order matters, because centring
 * needs the restored size and clamping must see the final position. The screens are passed in, so
 * the calculation itself does not query the display; the last two functions supply those values.
 * WritePlacement stores under the same keys and rules.
 */
#include "framework/ui/FormPlacement.h"

#include "framework/core/IniSettings.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace prismara {

namespace {

const QString kLeft = QStringLiteral("Left");
const QString kTop = QStringLiteral("Top");
const QString kWidth = QStringLiteral("Width");
const QString kHeight = QStringLiteral("Height");
const QString kMaximized = QStringLiteral("Maximized");

// A stored side; the minimum when the value is missing or unusable, and the
// current side when there is no minimum either.
int StoredSide(const QString& section, const QString& key, int minimum, int current)
{
    // Nothing stored: the size the form was built with, never below its
    // minimum (a layout's minimum is far smaller than a usable window).
    const int fallback = std::max(minimum, current);
    // The fallback serves twice: as the default for a missing key, and as the result for text that
    // is not a whole number.
    const int value = IniInt(ReadIniSetting(section, key, fallback), fallback);
    return value > 0 ? value : (current > 0 ? current : fallback);
}

qint64 OverlapArea(const QRect& a, const QRect& b)
{
    const QRect overlap = a.intersected(b);
    // Widened before multiplying, so that the area of large rectangles cannot overflow int.
    return overlap.isEmpty() ? 0 : qint64(overlap.width()) * overlap.height();
}

} // namespace

int IniInt(const QVariant& value, int def)
{
    bool ok = false;
    // Goes through text because INI values usually arrive as strings; surrounding blanks are
    // tolerated, while "12px" or an empty value gives def.
    const int number = value.toString().trimmed().toInt(&ok);
    return ok ? number : def;
}

bool IniBool(const QVariant& value, bool def)
{
    const QString text = value.toString().trimmed();
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const int number = text.toInt(&ok);
    return ok ? number != 0 : def;
}

QPoint CenteredOn(const QRect& screen, const QSize& size)
{
    // A window of 800 x 600 on a 1920 x 1080 screen at the origin goes to 560, 160. Adding the
    // screen's own origin keeps this right for a screen that does not start at 0, 0.
    return QPoint(screen.x() + (screen.width() - size.width()) / 2,
                  screen.y() + (screen.height() - size.height()) / 3);
}

QRect ClampToScreens(const QRect& rect, const QList<QRect>& areas)
{
    if (areas.isEmpty())
        return rect;
    const QRect* area = nullptr;
    for (const QRect& candidate : areas) {
        if (candidate.contains(rect.center())) {
            area = &candidate;
            break;
        }
    }
    if (!area) {
        // The first area stands until another has a larger overlap, so a window off every screen
        // lands on the first one and a tie keeps the earlier area.
        area = &areas.first();
        qint64 best = 0;
        for (const QRect& candidate : areas) {
            const qint64 overlap = OverlapArea(rect, candidate);
            if (overlap > best) {
                best = overlap;
                area = &candidate;
            }
        }
    }
    // The size is cut first so that the upper bounds below never fall under the lower ones, which
    // std::clamp requires. In an area from 0 to 1920, a window 800 wide at 1500 moves to 1120.
    const int width = std::min(rect.width(), area->width());
    const int height = std::min(rect.height(), area->height());
    const int left = std::clamp(rect.x(), area->x(), area->x() + area->width() - width);
    const int top = std::clamp(rect.y(), area->y(), area->y() + area->height() - height);
    return QRect(left, top, width, height);
}

FormPlacement RestoredPlacement(const QString& section, const PlacementRules& rules, const QRect& current,
                                const QSize& minSize, const QRect& screen, const QList<QRect>& available)
{
    // Whatever the rules do not cover keeps its current value, and maximized stays false unless
    // saveSize reads it.
    FormPlacement placement{current.x(), current.y(), current.width(), current.height(), false};
    if (rules.saveSize) {
        placement.width = StoredSide(section, kWidth, minSize.width(), current.width());
        placement.height = StoredSide(section, kHeight, minSize.height(), current.height());
        placement.maximized = IniBool(ReadIniSetting(section, kMaximized, false), false);
    }
    if (rules.savePosition) {
        placement.left = IniInt(ReadIniSetting(section, kLeft, 0), 0);
        placement.top = IniInt(ReadIniSetting(section, kTop, 0), 0);
    }
    // Left and Top read as 0 when nothing is stored, so a form opened for the first time is
    // centred. A single 0, such as a window at the left edge, is kept as a position.
    if (rules.autoCenter || (placement.left == 0 && placement.top == 0)) {
        const QPoint centred = CenteredOn(screen, QSize(placement.width, placement.height));
        placement.left = centred.x();
        placement.top = centred.y();
    }
    // Centring used the full screen, while the available areas may leave out task bars, so a
    // centred window can still be shifted or shrunk here.
    const QRect clamped = ClampToScreens(placement.rect(), available);
    placement.left = clamped.x();
    placement.top = clamped.y();
    placement.width = clamped.width();
    placement.height = clamped.height();
    return placement;
}

void WritePlacement(const QString& section, const PlacementRules& rules, const FormPlacement& placement)
{
    if (rules.savePosition) {
        WriteIniSetting(section, kLeft, placement.left);
        WriteIniSetting(section, kTop, placement.top);
    }
    if (rules.saveSize) {
        WriteIniSetting(section, kWidth, placement.width);
        WriteIniSetting(section, kHeight, placement.height);
        WriteIniSetting(section, kMaximized, placement.maximized);
    }
}

QRect PrimaryScreenGeometry()
{
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        return screen->geometry();
    // Without a screen, an assumed size lets the centring arithmetic still work.
    return QRect(0, 0, 1024, 768);
}

QList<QRect> AvailableScreenAreas()
{
    QList<QRect> areas;
    const QScreen* primary = QGuiApplication::primaryScreen();
    // The primary screen goes first because ClampToScreens falls back to the first area.
    if (primary)
        areas.append(primary->availableGeometry());
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen != primary)
            areas.append(screen->availableGeometry());
    }
    return areas;
}

} // namespace prismara
