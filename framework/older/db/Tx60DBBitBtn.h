#pragma once
// The older generation's data bit button: an older bit button whose click
// performs a data action, enabled by the data source's state. It shares the
// data action of the current generation; only the older value sets differ.
#include "framework/controls/db/Tx11DbButtons.h"
#include "framework/older/Tx60Buttons.h"

namespace prismara {

// The older unit's enabled rules and actions, in their stored order.
enum Tx60EnabledWhenType { Editing = 0, Browsing = 1, BrowsingNotEmpty = 2 };
enum Tx60ActionType {
    at_UserOnClick = 0, at_Save, at_Cancel, at_Add, at_Edit, at_Delete, at_CloseForm,
    at_First, at_Prior, at_Next, at_Last
};

class Tx60DBBitBtn : public Tx60BitBtn {
    Q_OBJECT
    Q_PROPERTY(int _DataAction READ DataAction WRITE setDataAction)
    Q_PROPERTY(int _EnabledWhen READ EnabledWhen WRITE setEnabledWhen)
public:
    explicit Tx60DBBitBtn(QWidget* parent = nullptr);

    Tx11DataSource* DataSource() const { return m_action->dataSource(); }
    void setDataSource(Tx11DataSource* source) { m_action->setDataSource(source); }
    int DataAction() const { return m_action->action(); }
    // Also sets the enabled rule, as the older button did (at_UserOnClick keeps it).
    void setDataAction(int action);
    int EnabledWhen() const;
    void setEnabledWhen(int when);
    Tx11DataAction* dataAction() const { return m_action; }

private:
    Tx11DataAction* m_action;
};

} // namespace prismara
