/*
 * Flips hand-placed child widgets from left to right within their containers, working down the
 * widget tree from the root. Each level decides once whether its container places children by
 * position, then moves the eligible ones and descends into them. Children held by a layout are not
 * moved, since the layout sets their place.
 */
#include "framework/ui/MirrorChildren.h"

#include <QFrame>
#include <QGroupBox>
#include <QLayout>
#include <QWidget>

namespace prismara {

namespace {

bool IsQtInternal(const QWidget* widget)
{
    return widget->objectName().startsWith(QLatin1String("qt_"));
}

bool PlacesChildrenByPosition(const QWidget* container, const QWidget* root)
{
    if (IsQtInternal(container))
        return false;
    if (container == root || container->property(kMirrorChildrenProperty).toBool())
        return true;
    // The exact type is compared, so a subclass with its own meta-object is left alone unless it
    // carries the property.
    const QMetaObject* type = container->metaObject();
    return type == &QWidget::staticMetaObject || type == &QFrame::staticMetaObject
        || type == &QGroupBox::staticMetaObject;
}

bool LayoutHolds(const QLayout* layout, const QWidget* child)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget() == child)
            return true;
        if (const QLayout* inner = item->layout(); inner && LayoutHolds(inner, child))
            return true;
    }
    return false;
}

bool PlacedByLayout(const QWidget* container, const QWidget* child)
{
    const QLayout* layout = container->layout();
    return layout && LayoutHolds(layout, child);
}

void MirrorLevel(QWidget* container, QWidget* root)
{
    const bool mirrorHere = PlacesChildrenByPosition(container, root);
    const QList<QWidget*> children = container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
        // Skipping here leaves out everything below the child as well.
        if (child->isWindow() || child->property(kNoMirrorProperty).toBool())
            continue;
        // In a container 400 wide, a child 100 wide at 10 moves to 290. A second run would move it
        // back to 10, so mirror once per change of direction.
        if (mirrorHere && !IsQtInternal(child) && !PlacedByLayout(container, child))
            child->move(container->width() - child->x() - child->width(), child->y());
        MirrorLevel(child, root);
    }
}

} // namespace

void MirrorChildren(QWidget* root)
{
    if (root)
        MirrorLevel(root, root);
}

} // namespace prismara
