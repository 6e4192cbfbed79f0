/*
 * Routes typing and deleting in a grid through callbacks, so the caller's code decides what
 * reaches the data. EditTextInGrid marks the editable columns and installs a delegate that hands
 * changed text to the commit callback. DeleteFromGrid adds a shortcut that calls remove once the
 * operator has agreed.
 */
#include "client/attendance/lists/GridTextEdits.h"

#include "framework/grid/GridCellDelegate.h"
#include "framework/grid/GridColumn.h"
#include "framework/grid/TsDBGridMod.h"

#include "framework/core/Language.h"
#include "framework/ui/Messages.h"
#include "platform/dataset/ClientDataSet.h"

#include <QLineEdit>
#include <QShortcut>

namespace prismara {

namespace {
class TextCommitDelegate : public GridCellDelegate {
public:
    TextCommitDelegate(TsDBGridMod& grid, GridTextCommit commit)
        : GridCellDelegate(grid), grid_(grid), commit_(std::move(commit))
    {
    }

    // The model argument is left unnamed because nothing is written to it; the commit callback
    // alone carries the new text.
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        auto* line = qobject_cast<QLineEdit*>(editor);
        if (!line || index.column() >= grid_.columnCount())
            return;
        const QString field = grid_.column(index.column()).fieldName();
        const QString before = grid_.cellValue(index.row(), index.column()).toString();
        // Leaving a cell with its text unchanged must not start a save.
        if (line->text() != before)
            commit_(field, line->text());
    }

private:
    TsDBGridMod& grid_;
    GridTextCommit commit_;
};
} // namespace

void EditTextInGrid(TsDBGridMod* grid, const QStringList& editableFields, GridTextCommit commit)
{
    // Only columns present at this moment are marked, so the grid needs its columns before this
    // call.
    for (int i = 0; i < grid->columnCount(); ++i)
        grid->column(i).setReadOnly(!editableFields.contains(grid->column(i).fieldName(), Qt::CaseInsensitive));
    grid->setItemDelegate(new TextCommitDelegate(*grid, std::move(commit)));
    grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                          | QAbstractItemView::AnyKeyPressed);
}

QString DeleteRecordQuestion()
{
    return LangText(QStringLiteral("حذف السجل؟"), QStringLiteral("Delete record?"));
}

void DeleteFromGrid(TsDBGridMod* grid, std::function<void()> remove)
{
    auto* key = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete), grid);
    // Keeps the shortcut to the grid and its children, so the keys do not delete a row while
    // another control has the focus.
    key->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(key, &QShortcut::activated, grid, [grid, remove = std::move(remove)] {
        dataset::ClientDataSet* data = grid->dataSet();
        if (!data || !data->isActive() || data->isEmpty())
            return;
        if (SelectYes(DeleteRecordQuestion(), false))
            remove();
    });
}

} // namespace prismara
