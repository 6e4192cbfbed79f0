#pragma once
#include "client/attendance/lists/PickDialogBase.h"

namespace prismara {

// Shows the rows of any SELECT text; Ok takes the key column (0 when null or
// no row) and the display column (empty when null) of the current row.
class TGeneralSearch : public TPickDialogBase {
    Q_OBJECT
public:
    TGeneralSearch(const QString& selectText, const QString& keyField, const QString& displayField,
                   const QString& displayText, int key, QWidget* owner = nullptr);

    int ChosenKey() const { return key_; }
    QString ChosenText() const { return displayText_; }

protected:
    void takeChoice() override;

private:
    QString keyField_;
    QString displayField_;
    QString displayText_;
    int key_ = 0;
};

// Lets the operator choose one row of the query. On Ok: true with Key and
// DisplayText from the row; otherwise false and both untouched.
bool PickFromQuery(const QString& SelectText, const QString& KeyField, const QString& DisplayField,
                   QString& DisplayText, int& Key);

} // namespace prismara
