#pragma once
#include <QDialog>

namespace prismara {

namespace dataset { class ClientDataSet; }
class ClientDataSetSource;
class Tx11BitBtn;
class Tx11Form;
class Tx11dbTreeView;

// Picks one group or user from the tree of secUsers.
class TSelectUser : public QDialog {
    Q_OBJECT
public:
    explicit TSelectUser(QWidget* owner = nullptr);
    ~TSelectUser() override;

    Tx11dbTreeView* Tree() const { return tree_; }
    Tx11BitBtn* BtnOk() const { return btnOk_; }
    Tx11BitBtn* BtnCancel() const { return btnCancel_; }
    int SelectedId() const;
    QString SelectedName() const;

private:
    Tx11Form* fx_ = nullptr;
    Tx11dbTreeView* tree_ = nullptr;
    Tx11BitBtn* btnOk_ = nullptr;
    Tx11BitBtn* btnCancel_ = nullptr;
    dataset::ClientDataSet* ds_ = nullptr;
    ClientDataSetSource* source_ = nullptr;
};

// Clears UserName and asks for a group or user; on OK true with its id and name.
bool SelectUser(int& UserId, QString& UserName);

} // namespace prismara
