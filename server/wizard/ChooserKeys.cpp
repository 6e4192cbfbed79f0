/*
 * Gives a line edit extra key actions through an event filter, so the field needs no subclass.
 * Keys it handles are swallowed by returning true; other events go on to the edit.
 */
#include "server/wizard/ChooserKeys.h"

#include "framework/ui/GuardedSlot.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace prismara {

namespace {

class ChooserKeys : public QObject {
public:
    ChooserKeys(QLineEdit* edit, std::function<void()> chooser) : QObject(edit), edit_(edit), chooser_(std::move(chooser))
    {
        edit->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
            edit_->clear();
            return true;
        }
        if (key == Qt::Key_Space) {
            RunGuarded(QStringLiteral("Chooser"), chooser_);
            return true;
        }
        return false;
    }

private:
    QLineEdit* edit_;
    std::function<void()> chooser_;
};

} // namespace

void InstallChooserKeys(QLineEdit* edit, std::function<void()> chooser)
{
    // The filter is a child of the edit, so Qt deletes both together and no pointer is kept.
    new ChooserKeys(edit, std::move(chooser));
}

} // namespace prismara
