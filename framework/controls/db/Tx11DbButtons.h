#pragma once
#include "framework/controls/Tx11Buttons.h"
#include "framework/controls/db/Tx11DataSource.h"

#include <QPointer>

namespace prismara {

enum TxEnabledWhenType { txAllways = 0, txEditing = 1, txBrowsing = 2, txBrowsingNotEmpty = 3 };
enum TxActionType {
    atUserOnClick = 0, atSave, atCancel, atAdd, atEdit, atDelete, atCloseForm,
    atFirst, atPrior, atNext, atLast, atRefresh, atApplyUpdates
};

// The data side of a data-action button: which action its click performs on
// the data source, when it is enabled, and whether a client dataset's
// changes go to the server after the action. Errors are shown with the error
// box; a delete asks first.
class Tx11DataAction : public QObject {
    Q_OBJECT
public:
    Tx11DataAction(QAbstractButton* button, bool releaseFocus);

    Tx11DataSource* dataSource() const { return m_source; }
    void setDataSource(Tx11DataSource* source);
    TxActionType action() const { return m_action; }
    void setAction(TxActionType action); // also sets the enabled rule
    TxEnabledWhenType enabledWhen() const { return m_when; }
    void setEnabledWhen(TxEnabledWhenType when);
    bool applyUpdates() const { return m_applyUpdates; }
    void setApplyUpdates(bool on) { m_applyUpdates = on; }

    // The enabled rule for the source's current state.
    bool shouldBeEnabled() const;
    void updateEnabled();
    // The button's click (after its own click handlers for atUserOnClick).
    void run();

private:
    void perform();
    void sendUpdates(bool reportErrors);
    QAbstractButton* m_button;
    bool m_releaseFocus;
    QPointer<Tx11DataSource> m_source;
    TxActionType m_action = atUserOnClick;
    TxEnabledWhenType m_when = txAllways;
    bool m_applyUpdates = false;
};

// The question a delete asks ("Delete this record." and "Are you sure?").
// Tests replace it; an empty function restores the box.
void SetDeleteQuestionForTesting(std::function<bool(const QString&)> ask);

#define PRISMARA_DATA_ACTION_MEMBERS(helper)                                       \
    Tx11DataSource* DataSource() const { return (helper)->dataSource(); }          \
    void setDataSource(Tx11DataSource* s) { (helper)->setDataSource(s); }          \
    int DataAction() const { return (helper)->action(); }                          \
    void setDataAction(int a) { (helper)->setAction(TxActionType(a)); }            \
    int EnabledWhen() const { return (helper)->enabledWhen(); }                    \
    void setEnabledWhen(int w) { (helper)->setEnabledWhen(TxEnabledWhenType(w)); } \
    bool ApplyUpdates() const { return (helper)->applyUpdates(); }                 \
    void setApplyUpdates(bool on) { (helper)->setApplyUpdates(on); }               \
    Tx11DataAction* dataAction() const { return (helper); }

class Tx11dbSpeedButton : public Tx11SpeedButton {
    Q_OBJECT
    Q_PROPERTY(int _DataAction READ DataAction WRITE setDataAction)
    Q_PROPERTY(int _EnabledWhen READ EnabledWhen WRITE setEnabledWhen)
    Q_PROPERTY(bool _ApplyUpdates READ ApplyUpdates WRITE setApplyUpdates)
public:
    explicit Tx11dbSpeedButton(QWidget* parent = nullptr);
    PRISMARA_DATA_ACTION_MEMBERS(m_action)

private:
    Tx11DataAction* m_action;
};

class Tx11dbBitBtn : public Tx11BitBtn {
    Q_OBJECT
    Q_PROPERTY(int _DataAction READ DataAction WRITE setDataAction)
    Q_PROPERTY(int _EnabledWhen READ EnabledWhen WRITE setEnabledWhen)
    Q_PROPERTY(bool _ApplyUpdates READ ApplyUpdates WRITE setApplyUpdates)
public:
    explicit Tx11dbBitBtn(QWidget* parent = nullptr);
    PRISMARA_DATA_ACTION_MEMBERS(m_action)

private:
    Tx11DataAction* m_action;
};

class Tx11dbIconButton : public Tx11IconButton {
    Q_OBJECT
    Q_PROPERTY(int _DataAction READ DataAction WRITE setDataAction)
    Q_PROPERTY(int _EnabledWhen READ EnabledWhen WRITE setEnabledWhen)
    Q_PROPERTY(bool _ApplyUpdates READ ApplyUpdates WRITE setApplyUpdates)
public:
    explicit Tx11dbIconButton(QWidget* parent = nullptr);
    PRISMARA_DATA_ACTION_MEMBERS(m_action)

private:
    Tx11DataAction* m_action;
};

} // namespace prismara
