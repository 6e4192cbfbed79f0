#pragma once
// The two rights panels of the group and user editors: "Administration"
// (the Features mask) and "Table Permissions" (the Op_Table mask).
#include <QWidget>

namespace prismara {

class Tx11CheckBox;

class TRightsPanels : public QWidget {
    Q_OBJECT
public:
    // withClearUserLog: the user editor shows all 14 rights, the group
    // editor 13 (a group's "Clear User Log" bit is always stored as 0).
    TRightsPanels(bool withClearUserLog, QWidget* parent = nullptr);

    void setMasks(int features, int opTable);
    void masks(int& features, int& opTable) const;
    // The check box of a right by its flag name ("GEditPerm"), or null.
    Tx11CheckBox* box(const QString& flagName) const;
    void setEditable(bool on);

private:
    Tx11CheckBox* boxes_[14] = {};
    bool withClearUserLog_;
};

} // namespace prismara
