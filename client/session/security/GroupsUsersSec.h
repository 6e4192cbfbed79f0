#pragma once
#include <QWidget>

class QMenu;
class QAction;

namespace prismara {

namespace dataset { class ClientDataSet; }
class ClientDataSetSource;
class Tx11BitBtn;
class Tx11Form;
class Tx11Label;
class Tx11dbTreeView;

// The users-and-groups work window: the tree of secUsers (groups with their
// users) and the task menu that adds, deletes and modifies them.
class TGroupsUsersSec : public QWidget {
    Q_OBJECT
public:
    explicit TGroupsUsersSec(QWidget* parent = nullptr);
    ~TGroupsUsersSec() override;

    Tx11dbTreeView* Tree() const { return tree_; }
    QMenu* TaskMenu() const { return taskM_; }
    QAction* Action(const QString& name) const;
    Tx11BitBtn* BtnTask() const { return btnTask_; }
    Tx11BitBtn* BtnOptions() const { return btnOptions_; }
    Tx11BitBtn* BtnClose() const { return btnClose_; }
    dataset::ClientDataSet& DataSet() const { return *ds_; }

    // Reads the rows again and rebuilds the tree.
    void ReloadTree();
    // Sets which task commands the selected node offers; refuses (with the
    // window's text) when nothing is selected.
    void PrepareTaskMenu();
    void AddGroupClick();
    void AddUserClick();
    void DeleteClick();
    void ModifyClick();
    void LogClick();
    void OptionsClick();

private:
    bool hasSelection() const;
    int selectedId() const;
    int selectedParentId() const;
    bool selectedIsUser() const { return selectedParentId() > 0; }
    void reselect(int id);

    Tx11Form* fx_ = nullptr;
    Tx11Label* caption_ = nullptr;
    Tx11dbTreeView* tree_ = nullptr;
    QMenu* taskM_ = nullptr;
    Tx11BitBtn* btnTask_ = nullptr;
    Tx11BitBtn* btnOptions_ = nullptr;
    Tx11BitBtn* btnClose_ = nullptr;
    dataset::ClientDataSet* ds_ = nullptr;
    ClientDataSetSource* source_ = nullptr;
};

// Opens the users-and-groups window as a work window of the main window;
// refuses users without any of the administration rights that use it.
void ShowUsersAndGroups();

// The kind under which the window is hosted (one at a time).
inline constexpr const char kSecurityWindowKind[] = "GroupsUsersSec";

} // namespace prismara
