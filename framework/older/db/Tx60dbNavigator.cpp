/*
 * Moves through and edits a client dataset from a row of buttons and from form-wide keys. Clicks
 * and keys both end in BtnClick, which asks canAct, performs the action, shows errors, refreshes
 * the buttons and emits clicked. Dataset signals call updateButtons, so the enabled states also
 * follow changes made elsewhere. An application-wide event filter sees the keys, since they go to
 * the focused control and not to the navigator.
 */
#include "framework/older/db/Tx60dbNavigator.h"

#include "framework/controls/Bilingual.h"
#include "framework/controls/InnerPart.h"
#include "framework/controls/InputErrors.h"
#include "framework/controls/ShortCuts.h"
#include "framework/core/Language.h"
#include "framework/ui/Messages.h"
#include "platform/dataset/DataSetError.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QToolButton>

#include <exception>

namespace prismara {

using dataset::DataSetState;

namespace {

// One row per button. The table is indexed by TNavigateBtn, so its rows must keep the enum's
// order; the texts are UTF-8.
struct ButtonText {
    const char* glyph;
    const char* hintA;
    const char* hintE;
};

// Glyphs as a left-to-right navigator shows them.
constexpr ButtonText kButtons[kNavigateButtons] = {
    {"|\u25C0", "\u0627\u0644\u0633\u062C\u0644 \u0627\u0644\u0623\u0648\u0644", "First record"},
    {"\u25C0", "\u0627\u0644\u0633\u062C\u0644 \u0627\u0644\u0633\u0627\u0628\u0642", "Prior record"},
    {"\u25B6", "\u0627\u0644\u0633\u062C\u0644 \u0627\u0644\u062A\u0627\u0644\u064A", "Next record"},
    {"\u25B6|", "\u0627\u0644\u0633\u062C\u0644 \u0627\u0644\u0623\u062E\u064A\u0631", "Last record"},
    {"+", "\u0625\u0636\u0627\u0641\u0629 \u0633\u062C\u0644", "Insert record"},
    {"\u2212", "\u062D\u0630\u0641 \u0627\u0644\u0633\u062C\u0644", "Delete record"},
    {"\u25B2", "\u062A\u0639\u062F\u064A\u0644 \u0627\u0644\u0633\u062C\u0644", "Edit record"},
    {"\u2714", "\u062D\u0641\u0638 \u0627\u0644\u062A\u0639\u062F\u064A\u0644", "Post edit"},
    {"\u2716", "\u0625\u0644\u063A\u0627\u0621 \u0627\u0644\u062A\u0639\u062F\u064A\u0644", "Cancel edit"},
};

} // namespace

Tx60dbNavigator::Tx60dbNavigator(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int i = 0; i < kNavigateButtons; ++i) {
        auto* b = new QToolButton(this);
        // A click must not take the focus from the control being edited.
        b->setFocusPolicy(Qt::NoFocus);
        MarkInnerPart(b);
        b->setAutoRaise(false);
        auto* bi = new Tx11Bilingual(b, {}, true);
        bi->setHint_a(QString::fromUtf8(kButtons[i].hintA));
        bi->setHint_e(QString::fromUtf8(kButtons[i].hintE));
        connect(b, &QToolButton::clicked, this, [this, i] { BtnClick(TNavigateBtn(i)); });
        layout->addWidget(b);
        m_buttons[size_t(i)] = b;
    }
    updateGlyphs();
    updateButtons();
    // Installed last, once the buttons exist, because a key press can lead to updateButtons.
    qApp->installEventFilter(this);
}

Tx60dbNavigator::~Tx60dbNavigator()
{
    qApp->removeEventFilter(this);
}

QString Tx60dbNavigator::About() const
{
    return QStringLiteral("v7.XE.2013-10-21");
}

void Tx60dbNavigator::setDataSet(dataset::ClientDataSet* dataSet)
{
    // Without this, the former dataset's signals would go on refreshing the buttons.
    if (m_dataSet)
        disconnect(m_dataSet, nullptr, this, nullptr);
    m_dataSet = dataSet;
    if (dataSet) {
        connect(dataSet, &dataset::ClientDataSet::stateChanged, this, &Tx60dbNavigator::updateButtons);
        connect(dataSet, &dataset::ClientDataSet::dataChanged, this, &Tx60dbNavigator::updateButtons);
        connect(dataSet, &dataset::ClientDataSet::scrolled, this, &Tx60dbNavigator::updateButtons);
        // Queued, so the refresh runs after the dataset is gone and m_dataSet reads null, which
        // disables every button.
        connect(dataSet, &QObject::destroyed, this, &Tx60dbNavigator::updateButtons, Qt::QueuedConnection);
    }
    updateButtons();
}

bool Tx60dbNavigator::isButtonVisible(TNavigateBtn which) const
{
    // Asks for the button's own hidden flag; isVisible would also be false while the form has not
    // been shown.
    return !button(which)->isHidden();
}

void Tx60dbNavigator::setButtonVisible(TNavigateBtn which, bool on)
{
    button(which)->setVisible(on);
}

bool Tx60dbNavigator::canAct(TNavigateBtn which) const
{
    const dataset::ClientDataSet* ds = m_dataSet;
    if (!isEnabled() || !ds || !ds->isActive())
        return false;
    const bool editing = ds->state() == DataSetState::Edit || ds->state() == DataSetState::Insert;
    // Record numbers start at 1. With five records, record 1 refuses First and Prior, record 5
    // refuses Next and Last, and record 3 allows all four.
    const int recNo = ds->recNo();
    switch (which) {
    case nbFirst:
    case nbPrior: return recNo > 1;
    case nbNext:
    case nbLast: return recNo < ds->recordCount();
    case nbInsert: return true;
    case nbDelete: return !ds->isEmpty();
    case nbEdit: return !editing && !ds->isEmpty();
    case nbPost:
    case nbCancel: return editing;
    }
    return false;
}

void Tx60dbNavigator::updateButtons()
{
    for (int i = 0; i < kNavigateButtons; ++i)
        m_buttons[size_t(i)]->setEnabled(canAct(TNavigateBtn(i)));
}

void Tx60dbNavigator::updateGlyphs()
{
    // The arrows point the way the records run on the screen.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    for (int i = 0; i < kNavigateButtons; ++i) {
        // Right to left, the four arrows swap glyphs end for end: First (0) shows glyph 3 and
        // Prior (1) shows glyph 2. The actions and hints stay with their buttons, and the editing
        // glyphs do not change.
        int shown = i;
        if (rtl && i <= nbLast)
            shown = nbLast - i;
        m_buttons[size_t(i)]->setText(QString::fromUtf8(kButtons[shown].glyph));
    }
}

void Tx60dbNavigator::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange)
        updateGlyphs();
    else if (event->type() == QEvent::EnabledChange)
        updateButtons();
}

void Tx60dbNavigator::BtnClick(TNavigateBtn which)
{
    dataset::ClientDataSet* ds = m_dataSet;
    // Checked here again because keys and code call this method without passing through a button's
    // enabled state.
    if (!ds || !canAct(which))
        return;
    try {
        switch (which) {
        case nbFirst: ds->first(); break;
        case nbPrior: ds->prior(); break;
        case nbNext: ds->next(); break;
        case nbLast: ds->last(); break;
        case nbInsert: ds->insert(); break;
        case nbDelete:
            // Refusing the question leaves at once: the record stays and clicked is not emitted.
            if (ConfirmDelete && !SelectYes(LangText(QString::fromUtf8("\u062D\u0630\u0641 \u0627\u0644\u0633\u062C\u0644\u061F"),
                                                     QStringLiteral("Delete record?")),
                                            false))
                return;
            ds->deleteRecord();
            break;
        case nbEdit: ds->edit(); break;
        case nbPost: ds->post(); break;
        case nbCancel: ds->cancel(); break;
        }
    } catch (const std::exception& e) {
        // A dataset error brings its own message text; other exceptions are read as UTF-8 from
        // what().
        const auto* dataError = dynamic_cast<const dataset::DataSetError*>(&e);
        ReportControlError(dataError ? dataError->message() : QString::fromUtf8(e.what()), nullptr);
    }
    // Also reached after a reported error, so clicked means that the button was acted on, not that
    // the action succeeded.
    updateButtons();
    emit clicked(which);
}

bool Tx60dbNavigator::previewKey(QObject* watched, QKeyEvent* event)
{
    // The same press travels from the focused control up to the window;
    // only its first arrival counts.
    if (event == m_lastEvent && m_lastTarget && watched->isWidgetType()
        && static_cast<QWidget*>(watched)->isAncestorOf(qobject_cast<QWidget*>(m_lastTarget.data())))
        return false;
    const int pressed = ShortCutOfKeyEvent(event);
    // Zero stands for no key, so a key property set to 0 switches that key off.
    if (pressed == 0)
        return false;
    TNavigateBtn which;
    if (pressed == _KeyFirst)
        which = nbFirst;
    else if (pressed == _KeyPrior)
        which = nbPrior;
    else if (pressed == _KeyNext)
        which = nbNext;
    else if (pressed == _KeyLast)
        which = nbLast;
    else
        return false;
    m_lastEvent = event;
    m_lastTarget = watched;
    BtnClick(which);
    return true;
}

bool Tx60dbNavigator::eventFilter(QObject* watched, QEvent* event)
{
    // Limited to this navigator's own window while it is visible, so that a key pressed in one
    // form does not move the records of another.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() && isVisible()
        && static_cast<QWidget*>(watched)->window() == window())
        previewKey(watched, static_cast<QKeyEvent*>(event));
    return false; // the key goes on to the focused control
}

} // namespace prismara
