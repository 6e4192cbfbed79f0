/*
 * Ties a button's click to one action on a data source and enables the button by the source's
 * state. A helper object listens to the click and to the source's signals; run decides whether the
 * click goes on, perform carries out the action, and sendUpdates then pushes a client dataset's
 * changes to the server. The source is held weakly, so one that goes away just disables the
 * button.
 */
#include "framework/controls/db/Tx11DbButtons.h"

#include "framework/controls/FocusMoves.h"
#include "framework/controls/InputErrors.h"
#include "framework/core/Language.h"
#include "framework/ui/Messages.h"

#include <QTimer>
#include <exception>

namespace prismara {

namespace {

// Returning a reference to one static lets the setter and AskDelete share the same function, which
// is empty until one is installed.
std::function<bool(const QString&)>& DeleteQuestion()
{
    static std::function<bool(const QString&)> ask;
    return ask;
}

bool AskDelete()
{
    const QString text = LangText(QString::fromUtf8("حذف هذا السجل."), QStringLiteral("Delete this record."));
    if (DeleteQuestion())
        return DeleteQuestion()(text);
    return Sure(text, false); // adds "Are you sure?"; Enter answers No
}

// The walk starts at the source itself and climbs its parents to the first widget, so the form
// closed is the one holding the source, even when the button sits in another window. Without such
// a widget the button's own window is used.
QWidget* FormOfSource(QObject* source, QWidget* fallback)
{
    for (QObject* o = source; o; o = o->parent())
        if (o->isWidgetType())
            return static_cast<QWidget*>(o)->window();
    return fallback->window();
}

} // namespace

void SetDeleteQuestionForTesting(std::function<bool(const QString&)> ask)
{
    DeleteQuestion() = std::move(ask);
}

// Being a child of the button, the helper dies with it, so the plain m_button pointer stays valid.
// With no source set yet, the button starts out disabled.
Tx11DataAction::Tx11DataAction(QAbstractButton* button, bool releaseFocus)
    : QObject(button), m_button(button), m_releaseFocus(releaseFocus)
{
    connect(button, &QAbstractButton::clicked, this, &Tx11DataAction::run);
    updateEnabled();
}

void Tx11DataAction::setDataSource(Tx11DataSource* source)
{
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (source) {
        connect(source, &Tx11DataSource::stateChanged, this, &Tx11DataAction::updateEnabled);
        connect(source, &Tx11DataSource::dataChanged, this, &Tx11DataAction::updateEnabled);
        // Qt clears a QPointer before destroyed is emitted, so the rule sees a null source here
        // and disables the button.
        connect(source, &QObject::destroyed, this, [this] { updateEnabled(); });
    }
    updateEnabled();
}

// The rule chosen here replaces an earlier setEnabledWhen, so a different rule must be set after
// the action. atUserOnClick leaves the rule as it was.
void Tx11DataAction::setAction(TxActionType action)
{
    m_action = action;
    switch (action) {
    case atSave: case atCancel: m_when = txEditing; break;
    case atAdd: case atEdit: case atCloseForm: case atFirst: case atPrior: case atNext:
    case atLast: case atRefresh: m_when = txBrowsing; break;
    case atDelete: m_when = txBrowsingNotEmpty; break;
    case atApplyUpdates: m_when = txAllways; break;
    case atUserOnClick: break;
    }
    updateEnabled();
}

void Tx11DataAction::setEnabledWhen(TxEnabledWhenType when)
{
    m_when = when;
    updateEnabled();
}

bool Tx11DataAction::shouldBeEnabled() const
{
    // An inactive source disables the button even under txAllways.
    if (!m_source || !m_source->isActive())
        return false;
    switch (m_when) {
    case txAllways: return true;
    case txEditing: return m_source->canModify() && m_source->isEditing();
    case txBrowsing: return !m_source->isEditing();
    case txBrowsingNotEmpty: return !m_source->isEditing() && !m_source->isEmpty();
    }
    return false;
}

void Tx11DataAction::updateEnabled()
{
    m_button->setEnabled(shouldBeEnabled());
}

void Tx11DataAction::run()
{
    // The timer is bound to this object, so nothing is sent if a handler deletes the button.
    if (m_action == atUserOnClick) {
        // The button's own click handlers run first (they are connected
        // after this one); the changes go to the server once they are done.
        if (m_applyUpdates)
            QTimer::singleShot(0, this, [this] { sendUpdates(true); });
        return;
    }
    if (m_releaseFocus && !ReleaseFocus(m_button->window()))
        return;
    perform();
}

void Tx11DataAction::perform()
{
    Tx11DataSource* ds = m_source;
    if (!ds)
        return;
    bool thenApply = false;
    try {
        switch (m_action) {
        case atUserOnClick: break;
        case atSave:
            if (!ds->postWithControls())
                return;
            thenApply = true;
            break;
        case atCancel:
            // The rethrow lands in the outer catch, which shows the error box. The test compares
            // the class name as text, so it must follow a renaming of the class.
            try {
                ds->cancel();
            } catch (const std::exception&) {
                // Only the icon button tells of a failed cancel.
                if (m_button->inherits("prismara::Tx11dbIconButton"))
                    throw;
            }
            break;
        case atAdd: ds->append(); break;
        case atEdit: ds->edit(); break;
        case atDelete:
            if (!AskDelete())
                return;
            ds->deleteRecord();
            thenApply = true;
            break;
        case atCloseForm: FormOfSource(ds, m_button)->close(); break;
        case atFirst: ds->first(); thenApply = true; break;
        case atPrior: ds->prior(); thenApply = true; break;
        case atNext: ds->next(); thenApply = true; break;
        case atLast: ds->last(); thenApply = true; break;
        case atRefresh: ds->refresh(); break;
        case atApplyUpdates:
            if (ds->isClientDataSet())
                ds->applyUpdates();
            break;
        }
    } catch (const std::exception& e) {
        ReportControlError(QString::fromUtf8(e.what()), nullptr);
        return;
    }
    // The source is checked again because the action may have destroyed it.
    if (thenApply && m_source)
        sendUpdates(true);
}

// This also runs from a timer, where an exception would escape into the event loop, so failures
// end here.
void Tx11DataAction::sendUpdates(bool reportErrors)
{
    if (!m_applyUpdates || !m_source || !m_source->isClientDataSet())
        return;
    try {
        m_source->applyUpdates();
    } catch (const std::exception& e) {
        // The changes stay in the dataset; the user must know they did not
        // reach the server.
        if (reportErrors)
            ReportControlError(QString::fromUtf8(e.what()), nullptr);
    }
}

Tx11dbSpeedButton::Tx11dbSpeedButton(QWidget* parent)
    : Tx11SpeedButton(parent), m_action(new Tx11DataAction(this, true)) {}

Tx11dbBitBtn::Tx11dbBitBtn(QWidget* parent)
    : Tx11BitBtn(parent), m_action(new Tx11DataAction(this, true)) {}

Tx11dbIconButton::Tx11dbIconButton(QWidget* parent)
    : Tx11IconButton(parent), m_action(new Tx11DataAction(this, false)) {}

} // namespace prismara
