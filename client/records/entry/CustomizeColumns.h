#pragma once
// The column chooser: which of a table's columns the data-entry form shows,
// kept per workstation in the client INI file (section "Shown Columns", key
// "CustomColumns" + table number; names joined by "|", "-1" for none).
#include <QDialog>
#include <QList>
#include <QStringList>

class QScrollArea;

namespace prismara {

class Tx11BitBtn;
class Tx11CheckBox;

// The stored value for the checked names, in the table's column order.
QString ShownColumnsValue(const QStringList& columnsInOrder, const QStringList& checked);
QString ShownColumnsKey(int tableId);

class TCustomizeColumns : public QDialog {
    Q_OBJECT
public:
    TCustomizeColumns(int tableId, const QString& tableName, QWidget* owner = nullptr);
    ~TCustomizeColumns() override;
    const QList<Tx11CheckBox*>& Boxes() const { return boxes_; }
    Tx11BitBtn* BtnOk() const { return btnOk_; }
    Tx11BitBtn* BtnCancel() const { return btnCancel_; }

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    void okClicked();
    int tableId_;
    QString tableName_;
    QScrollArea* scroll_ = nullptr;
    QList<Tx11CheckBox*> boxes_;
    Tx11BitBtn* btnOk_ = nullptr;
    Tx11BitBtn* btnCancel_ = nullptr;
};

// Shows the chooser; true when "Ok" closed it.
bool ExecuteCustomizeColumns(int TableListId, const QString& TableName);

} // namespace prismara
