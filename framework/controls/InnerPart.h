#pragma once
#include <QObject>
#include <QVariant>

namespace prismara {

// A widget a composite control makes for itself (a panel's caption label,
// the picker button of an edit, a grid's footer). Form-wide passes such as
// the theme restyling treat the composite as one control and leave its
// parts, and everything below them, alone.
inline constexpr const char* kInnerPartProperty = "prismaraInnerPart";

inline void MarkInnerPart(QObject* part)
{
    part->setProperty(kInnerPartProperty, true);
}

// True for an inner part or anything below one, up to (not including) `top`.
inline bool IsInnerPart(const QObject* object, const QObject* top = nullptr)
{
    for (const QObject* o = object; o && o != top; o = o->parent())
        if (o->property(kInnerPartProperty).toBool())
            return true;
    return false;
}

} // namespace prismara
