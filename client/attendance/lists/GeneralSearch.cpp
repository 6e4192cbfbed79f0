/*
 * Lets the operator pick one row from a query the caller supplies. PickFromQuery builds a
 * TGeneralSearch, whose constructor opens the rows and ties them to the grid, then runs it
 * modally. takeChoice copies the current row into the dialog's own fields, and the caller's
 * variables are set from those only after exec() answers Accepted.
 */
#include "client/attendance/lists/GeneralSearch.h"

#include "framework/grid/TsDBGridMod.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSetError.h"

#include <QApplication>

namespace prismara {

TGeneralSearch::TGeneralSearch(const QString& selectText, const QString& keyField, const QString& displayField,
                               const QString& displayText, int key, QWidget* owner)
    : TPickDialogBase(QStringLiteral("GeneralSearch"), QStringLiteral("General_Search"),
                      QStringLiteral("بحث عام"), QStringLiteral("General search"), owner),
      keyField_(keyField), displayField_(displayField), displayText_(displayText), key_(key)
{
    finish(428, 347);
    openRows(selectText);
    GValueList()->setDataSet(&Db());
    GValueList()->addDefaultColumns();
}

void TGeneralSearch::takeChoice()
{
    dataset::ClientDataSet& db = Db();
    if (!db.isActive() || db.isEmpty()) {
        key_ = 0;
        displayText_.clear();
        return;
    }
    // A missing column raises here and the dialog stays open.
    const QVariant key = db.value(keyField_);
    // Both values are read before either field is assigned, so a column that raises leaves the
    // earlier key and text together.
    const QVariant text = db.value(displayField_);
    key_ = key.isNull() ? 0 : key.toInt();
    displayText_ = text.isNull() ? QString() : text.toString();
}

bool PickFromQuery(const QString& SelectText, const QString& KeyField, const QString& DisplayField,
                   QString& DisplayText, int& Key)
{
    TGeneralSearch form(SelectText, KeyField, DisplayField, DisplayText, Key, QApplication::activeWindow());
    if (form.exec() != QDialog::Accepted)
        return false;
    Key = form.ChosenKey();
    DisplayText = form.ChosenText();
    return true;
}

} // namespace prismara
