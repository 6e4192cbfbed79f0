/*
 * Attaches to a form as its child object and steers it through an event filter: window placement,
 * interface language, background texture, and checks before opening and closing. The form's first
 * Show event runs Loaded, which fixes the options and applies placement and language, and then
 * FormShow. Activation may refresh the data once, and Close or Escape asks FormCloseQuery for
 * consent. Move, resize and state events keep placement_ up to date, and SavePlacement writes that
 * copy instead of asking the window. language_ and the form's layout direction together decide
 * whether a language switch has to mirror the children.
 */
#include "framework/ui/Tx11Form.h"

#include "framework/core/Language.h"
#include "framework/core/Log.h"
#include "framework/ui/GuardedSlot.h"
#include "framework/ui/Messages.h"
#include "framework/ui/MirrorChildren.h"
#include "framework/controls/db/Tx11DataSource.h"
#include "platform/dataset/ClientDataSet.h"

#include <algorithm>

#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QTimer>

namespace prismara {

namespace {

// True for a form inside an MDI subwindow and for a main window whose central widget is an MDI
// area. The constructor asks this once, so the parent or central widget has to be in place by then
// to count.
bool IsMdiForm(const QWidget* form)
{
    if (qobject_cast<const QMdiSubWindow*>(form->parentWidget()))
        return true;
    const auto* window = qobject_cast<const QMainWindow*>(form);
    return window && qobject_cast<const QMdiArea*>(window->centralWidget());
}

QString FormNameOf(const QWidget* form)
{
    if (!form->objectName().isEmpty())
        return form->objectName();
    // Drops the namespace from the class name: "prismara::OrderForm" gives "OrderForm". Without a
    // colon lastIndexOf gives -1, so mid(0) keeps the whole name.
    const QString type = QString::fromLatin1(form->metaObject()->className());
    return type.mid(type.lastIndexOf(QLatin1Char(':')) + 1);
}

// A dataset or data source the form owns (any object below it): a client
// dataset counts as modified with an unposted record, a data source while
// it edits or inserts. Other objects are no data.
bool IsOwnedData(const QObject* object)
{
    return qobject_cast<const Tx11DataSource*>(object) || qobject_cast<const dataset::ClientDataSet*>(object);
}

bool OwnedDataModified(const QObject* object)
{
    if (const auto* source = qobject_cast<const Tx11DataSource*>(object))
        return source->isEditing();
    if (const auto* dataSet = qobject_cast<const dataset::ClientDataSet*>(object))
        return dataSet->isModified();
    return false;
}

// Only data sources are refreshed; a client dataset passes through here unchanged.
void RefreshOwnedData(QObject* object)
{
    if (auto* source = qobject_cast<Tx11DataSource*>(object))
        source->refresh();
}

// Reduces the automatic direction to left-to-right, so that the comparisons in SetLanguage deal
// with two values only.
Qt::LayoutDirection Normalized(Qt::LayoutDirection language)
{
    return language == Qt::RightToLeft ? Qt::RightToLeft : Qt::LeftToRight;
}

} // namespace

// Runs as the argument of the QObject base, so the form is checked before the helper becomes its
// child and before the member initialisers use it.
QWidget* Tx11Form::CheckedForm(QWidget* form, const QString& name)
{
    // The helper has no name of its own yet, as the texts show.
    Q_UNUSED(name);
    if (!form)
        ShowErrorAbort(QStringLiteral(".Create: Only Allowed for TForm classes."));
    if (Of(form))
        ShowErrorAbort(QStringLiteral(".Create: Only one TxForm class is allowed for each form."));
    return form;
}

Tx11Form::Tx11Form(QWidget* form, const QString& name)
    : QObject(CheckedForm(form, name))
    , form_(form)
    , formName_(FormNameOf(form))
    , biMenuItems_(form)
{
    setObjectName(name);
    // Defaults only: Loaded reads options_ at the first show, so changes made before that still
    // take effect there.
    options_ = IsMdiForm(form) ? TxFormOptions(FoSavePosition | FoSaveSize) : TxFormOptions(FoAutoCenter);
    // The title the form already has is taken as the caption of the language its direction stands
    // for; the other caption comes through its setter.
    if (form->layoutDirection() == Qt::RightToLeft) {
        language_ = Qt::RightToLeft;
        captionA_ = form->windowTitle();
    } else {
        language_ = Qt::LeftToRight;
        captionE_ = form->windowTitle();
    }
    form->installEventFilter(this);
}

Tx11Form::~Tx11Form()
{
    SavePlacement();
    if (placementTarget_ && placementTarget_ != form_)
        placementTarget_->removeEventFilter(this);
}

// Looks at direct children only, so the helper of a form nested deeper is not taken for this
// form's own. A null form gives null.
Tx11Form* Tx11Form::Of(const QWidget* form)
{
    return form ? form->findChild<Tx11Form*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void Tx11Form::Loaded()
{
    if (loaded_ || !form_)
        return;
    // Set before the steps below, because SetLanguage does nothing until loaded_ is true. It also
    // makes later Show events skip this method.
    loaded_ = true;
    biMenuItems_.ResolveMenuItems();
    // rules_ and activationHook_ are copies taken now; a later change of these options does not
    // alter them. RestorePlacement needs rules_ already filled.
    rules_ = Rules();
    activationHook_ = options_.testFlag(FoAutoCenter);
    if (options_.testFlag(FoAutoFree))
        form_->setAttribute(Qt::WA_DeleteOnClose);
    RestorePlacement();
    SetLanguage(IsArabicUi() ? Qt::RightToLeft : Qt::LeftToRight);
    // A form already in the interface language is not switched; its caption
    // and menu captions are set all the same.
    ApplyTitle();
    biMenuItems_.ApplyCaptions(language_);
}

PlacementRules Tx11Form::Rules() const
{
    return PlacementRules{options_.testFlag(FoAutoCenter), options_.testFlag(FoSavePosition),
                          options_.testFlag(FoSaveSize)};
}

// Names the stored placement and also prefixes the guarded calls and log lines. A form "OrderForm"
// with a helper "Helper" gives "OrderForm.Helper", so renaming the helper leads to another
// section.
QString Tx11Form::PlacementSection() const
{
    return formName_ + QLatin1Char('.') + objectName();
}

// A caption for the language not on show is only kept; the next switch puts it in the title.
void Tx11Form::SetCaption_a(const QString& caption)
{
    if (caption == captionA_)
        return;
    captionA_ = caption;
    if (language_ == Qt::RightToLeft)
        ApplyTitle();
}

void Tx11Form::SetCaption_e(const QString& caption)
{
    if (caption == captionE_)
        return;
    captionE_ = caption;
    if (language_ != Qt::RightToLeft)
        ApplyTitle();
}

void Tx11Form::ApplyTitle()
{
    if (form_)
        form_->setWindowTitle(language_ == Qt::RightToLeft ? captionA_ : captionE_);
}

// There are three cases. When language_ and the form's direction both match, nothing happens. When
// only the direction matches, the texts are changed and nothing is moved. Otherwise the form is
// turned and its children are mirrored. Calls before Loaded or while the language is locked have
// no effect.
void Tx11Form::SetLanguage(Qt::LayoutDirection language)
{
    if (!loaded_ || langLocked_ || !form_)
        return;
    language = Normalized(language);
    // Mirroring only on a real change of direction: mirroring twice restores.
    if (language_ == language && form_->layoutDirection() == language)
        return;
    if (form_->layoutDirection() == language) {
        language_ = language;
        ApplyTitle();
        biMenuItems_.ApplyCaptions(language_);
        return;
    }
    // Updates are held back instead of hiding the window: hiding a modal
    // dialog would end its event loop.
    const bool updates = form_->updatesEnabled();
    form_->setUpdatesEnabled(false);
    // language_ must change before ApplyTitle, which picks the caption by it.
    language_ = language;
    form_->setLayoutDirection(language);
    ApplyTitle();
    biMenuItems_.ApplyCaptions(language_);
    MirrorChildren(form_);
    // Puts back the earlier state instead of true, so a caller that had switched updates off keeps
    // them off.
    form_->setUpdatesEnabled(updates);
    if (form_->isActiveWindow())
        emit LangChange(this);
}

void Tx11Form::SetTexture(const QPixmap& picture)
{
    texture_ = picture;
    if (form_)
        form_->update();
}

void Tx11Form::SetTile(bool tile)
{
    tile_ = tile;
    if (form_)
        form_->update();
}

void Tx11Form::RegisterDataSource(QObject* source, std::function<bool()> hasUnsavedChanges,
                                  std::function<void()> refresh)
{
    dataSources_.push_back({source, std::move(hasUnsavedChanges), std::move(refresh)});
}

// Returns the registered sources first, then the data objects found at any depth below the form.
// The list is built anew on each call, so objects created later are included. An object registered
// by hand keeps its own callbacks and is not added twice.
std::vector<Tx11Form::DataSource> Tx11Form::GuardedData() const
{
    std::vector<DataSource> sources = dataSources_;
    if (!form_)
        return sources;
    const QList<QObject*> owned = form_->findChildren<QObject*>();
    for (QObject* object : owned) {
        if (!IsOwnedData(object))
            continue;
        const bool registered = std::any_of(sources.begin(), sources.end(),
                                            [object](const DataSource& entry) { return entry.source == object; });
        if (registered)
            continue;
        // The callbacks hold a guarded pointer, so they report no changes and refresh nothing once
        // the object is destroyed, for example by an earlier callback in the same loop.
        QPointer<QObject> guarded(object);
        sources.push_back({object, [guarded] { return guarded && OwnedDataModified(guarded); },
                           [guarded] {
                               if (guarded)
                                   RefreshOwnedData(guarded);
                           }});
    }
    return sources;
}

// Stops at the first source with unsaved changes and names it in the message. Without
// FoCheckModified no source is asked, and an entry without a callback counts as unchanged.
bool Tx11Form::CheckUnsavedData()
{
    if (!options_.testFlag(FoCheckModified))
        return true;
    for (const DataSource& entry : GuardedData()) {
        if (!entry.source || !entry.hasUnsavedChanges || !entry.hasUnsavedChanges())
            continue;
        const bool arabic = form_ && form_->layoutDirection() == Qt::RightToLeft;
        const QString please = arabic ? QStringLiteral("من فضلك قم بحفظ أو إهمال التعديلات أولاً.")
                                      : QStringLiteral("Please save or cancel changes first.");
        ShowError(entry.source->objectName() + QStringLiteral("\r\n") + please);
        return false;
    }
    return true;
}

// The widget whose position counts: the form itself as a window, or the subwindow around it. A
// form embedded in any other widget gives null and so has no placement.
QWidget* Tx11Form::PlacementTarget() const
{
    if (!form_)
        return nullptr;
    if (form_->isWindow())
        return form_;
    return qobject_cast<QMdiSubWindow*>(form_->parentWidget());
}

void Tx11Form::RestorePlacement()
{
    QWidget* target = PlacementTarget();
    // Maximising shows the form again, which would restore once more.
    if (!target || restoring_)
        return;
    // The target can change once the form is put into a subwindow, so the filter moves along with
    // it. form_ is left out because it has carried the filter since the constructor.
    if (target != placementTarget_) {
        if (placementTarget_ && placementTarget_ != form_)
            placementTarget_->removeEventFilter(this);
        placementTarget_ = target;
        if (target != form_)
            target->installEventFilter(this);
    }
    const bool topLevel = target->isWindow();
    if (!topLevel && !target->parentWidget())
        return;
    // A subwindow's position is relative to its parent, so the parent's area stands in for the
    // screen: a parent of 800 by 600 gives (0, 0, 800, 600).
    const QRect current(target->pos(), target->size());
    const QRect screen = topLevel ? PrimaryScreenGeometry() : QRect(QPoint(0, 0), target->parentWidget()->size());
    const QList<QRect> areas = topLevel ? AvailableScreenAreas() : QList<QRect>{screen};
    const FormPlacement restored =
        RestoredPlacement(PlacementSection(), rules_, current, target->minimumSize(), screen, areas);
    // The normal geometry goes on an unmaximized window; maximizing follows.
    // The window's own events during this are not tracked.
    restoring_ = true;
    // A window opened maximised that keeps no placement of its own stays so.
    const bool keepMaximized = target->windowState().testFlag(Qt::WindowMaximized) && !rules_.savePosition
        && !rules_.saveSize;
    target->setWindowState(target->windowState() & ~Qt::WindowMaximized);
    target->move(restored.left, restored.top);
    target->resize(restored.width, restored.height);
    if (restored.maximized || keepMaximized)
        target->setWindowState(target->windowState() | Qt::WindowMaximized);
    restoring_ = false;
    // The events were ignored during the restore, so the tracked placement is set here by hand.
    placement_ = restored;
}

void Tx11Form::TrackPlacement()
{
    QWidget* target = placementTarget_;
    if (!target || restoring_ || !target->isVisible())
        return;
    const Qt::WindowStates state = target->windowState();
    // Recorded before the early return below, so that maximizing is noted while the last normal
    // geometry stays as it was.
    placement_.maximized = state.testFlag(Qt::WindowMaximized);
    // The normal placement is what the next opening restores, also for a
    // window closed maximized or minimized.
    if (state & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen))
        return;
    // x() and y() include the window frame while width() and height() do not, just as move() and
    // resize() take them, so a saved placement does not drift when it is restored.
    placement_.left = target->x();
    placement_.top = target->y();
    placement_.width = target->width();
    placement_.height = target->height();
}

// A form that was never shown writes nothing, so it cannot replace a stored placement. The
// destructor calls this, so no exception may leave it; failures go to the log.
void Tx11Form::SavePlacement() noexcept
{
    if (!shown_ || !placementTarget_ || !(rules_.savePosition || rules_.saveSize))
        return;
    try {
        WritePlacement(PlacementSection(), rules_, placement_);
    } catch (const std::exception& e) {
        WriteLogLine(PlacementSection() + QLatin1String(": ") + QString::fromUtf8(e.what()));
    } catch (...) {
        WriteLogLine(PlacementSection() + QLatin1String(": the placement was not saved"));
    }
}

// Acts until the first FormActivate clears firstShow_. The handler can refuse the opening through
// cancel, and a handler that did not finish counts as a refusal.
void Tx11Form::FormShow()
{
    if (!firstShow_)
        return;
    RestorePlacement();
    if (!beforeOpen_)
        return;
    bool cancel = false;
    const bool finished = RunGuarded(PlacementSection() + QLatin1String(".BeforeOpen"), [&] { beforeOpen_(form_, cancel); });
    if (cancel || !finished) {
        // The form closes through its normal path once the event loop runs.
        QTimer::singleShot(0, form_, [form = form_] {
            if (form)
                form->close();
        });
        // Override cursors form a stack, and each call removes one, so the loop is needed to clear
        // a wait cursor set more than once.
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
    }
}

void Tx11Form::FormActivate()
{
    if (!firstShow_)
        return;
    // Cleared before the refresh, so an activation caused by the refresh itself does not start
    // another one.
    firstShow_ = false;
    if (!options_.testFlag(FoRefreshData))
        return;
    for (const DataSource& entry : GuardedData()) {
        if (!entry.source || !entry.refresh)
            continue;
        // A source with pending changes is passed over, so the refresh does not touch a record
        // being edited.
        if (entry.hasUnsavedChanges && entry.hasUnsavedChanges())
            continue;
        try {
            entry.refresh();
        } catch (...) {
            // One failed refresh does not stop the others.
        }
    }
}

void Tx11Form::FormResize()
{
    // A stretched picture depends on the whole form size, so all of it is repainted; without a
    // texture there is nothing to redo.
    if (!texture_.isNull() && form_)
        form_->update();
}

// Unsaved data is checked first, and the BeforeClose handler is not asked when that fails. A
// handler that does not finish keeps the form open, just like one that cancels.
bool Tx11Form::FormCloseQuery()
{
    if (!CheckUnsavedData())
        return false;
    if (!beforeClose_)
        return true;
    bool cancel = false;
    const bool finished = RunGuarded(PlacementSection() + QLatin1String(".BeforeClose"), [&] { beforeClose_(form_, cancel); });
    return finished && !cancel;
}

// Runs inside the form's Paint event, before the form's own painting, which therefore ends up on
// top of the texture.
void Tx11Form::PaintTexture()
{
    if (texture_.isNull() || !form_)
        return;
    QPainter painter(form_);
    const QRect area = form_->rect();
    if (!tile_) {
        painter.drawPixmap(area, texture_);
        return;
    }
    const int width = texture_.width();
    const int height = texture_.height();
    // With a step of zero the loops below would never end.
    if (width <= 0 || height <= 0)
        return;
    // A texture of 100 by 80 on a form of 250 by 200 is drawn at x 0, 100, 200 and y 0, 80, 160;
    // the tiles at the right and bottom edges are clipped.
    for (int y = 0; y <= area.height(); y += height) {
        for (int x = 0; x <= area.width(); x += width)
            painter.drawPixmap(x, y, texture_);
    }
}

bool Tx11Form::eventFilter(QObject* watched, QEvent* event)
{
    if (!form_)
        return false;
    // For a form that is its own window both flags are true; for one in a subwindow the two
    // widgets differ, and their events are told apart here.
    const bool onForm = watched == form_;
    const bool onTarget = watched == placementTarget_;
    switch (event->type()) {
    case QEvent::Show:
        if (onForm) {
            // Loaded comes first because FormShow relies on the rules it sets. On later shows
            // Loaded returns at once.
            RunGuarded(PlacementSection() + QLatin1String(".Show"), [this] {
                Loaded();
                FormShow();
            });
            shown_ = true;
            TrackPlacement();
        }
        break;
    case QEvent::WindowActivate:
        if (onForm && loaded_ && activationHook_)
            RunGuarded(PlacementSection() + QLatin1String(".Activate"), [this] { FormActivate(); });
        break;
    // The form's resize concerns the texture and the target's resize the placement, so one event
    // may need both.
    case QEvent::Resize:
        if (onForm)
            FormResize();
        if (onTarget)
            TrackPlacement();
        break;
    case QEvent::Move:
    case QEvent::WindowStateChange:
    case QEvent::Hide:
        if (onTarget)
            TrackPlacement();
        break;
    case QEvent::Close:
        if (onForm && loaded_) {
            bool canClose = true;
            RunGuarded(PlacementSection() + QLatin1String(".CloseQuery"), [&] { canClose = FormCloseQuery(); });
            if (!canClose) {
                // Both steps are needed: ignore() tells close() that the form stays open, and
                // returning true keeps the event from the form's own handler.
                event->ignore();
                return true;
            }
            // Takes the geometry while the window is still visible, since TrackPlacement skips
            // hidden ones.
            TrackPlacement();
        }
        break;
    case QEvent::KeyPress:
        // Escape closes a dialog through reject(), which sends no close event.
        if (onForm && loaded_ && qobject_cast<QDialog*>(form_)
            && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape
            && static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
            // Returning true below swallows the key, so reject() is not reached. With consent the
            // event goes on and the dialog closes as usual.
            bool canClose = true;
            RunGuarded(PlacementSection() + QLatin1String(".CloseQuery"), [&] { canClose = FormCloseQuery(); });
            if (!canClose)
                return true;
        }
        break;
    case QEvent::Paint:
        if (onForm)
            PaintTexture();
        break;
    default:
        break;
    }
    // False passes the event on, so the form still handles whatever was not stopped above.
    return false;
}

} // namespace prismara
