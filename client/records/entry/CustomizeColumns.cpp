/*
 * Builds a dialog with one check box per column of a table, ticks the boxes named in the stored
 * INI value and writes the ticked names back on Ok. The constructor does all the loading: it gets
 * the column names from a query that returns no rows, then reads the INI value. okClicked turns
 * the boxes into text through ShownColumnsValue and closes the dialog, while Cancel leaves the
 * stored value alone. Reading and writing both take their key from ShownColumnsKey, so each table
 * number has its own entry.
 */
#include "client/records/entry/CustomizeColumns.h"
#include "framework/skin/StyledForm.h"

#include "client/records/entry/RecordCriteria.h"
#include "client/session/DataModule.h"
#include "client/session/RemoteData.h"
#include "framework/controls/Tx11Buttons.h"
#include "framework/controls/Tx11CheckBoxes.h"
#include "framework/core/IniSettings.h"
#include "framework/core/Language.h"
#include "platform/dataset/ClientDataSet.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace prismara {

namespace {
const char* const kProvider = "Customize_Columnsdb";
const char* const kSection = "Shown Columns";
} // namespace

QString ShownColumnsKey(int tableId)
{
    return QStringLiteral("CustomColumns") + QString::number(tableId);
}

// Walks the table's columns rather than the checked names, so the order of checked does not matter
// and a checked name that is not a column is dropped: columns A, B, C with C and A checked give
// "A|C".
QString ShownColumnsValue(const QStringList& columnsInOrder, const QStringList& checked)
{
    QStringList out;
    for (const QString& c : columnsInOrder)
        if (checked.contains(c))
            out << c;
    return out.isEmpty() ? QStringLiteral("-1") : out.join(u'|');
}

TCustomizeColumns::TCustomizeColumns(int tableId, const QString& tableName, QWidget* owner)
    : QDialog(owner), tableId_(tableId), tableName_(tableName)
{
    setObjectName(QStringLiteral("CustomizeColumns"));
    setWindowTitle(LangText(QStringLiteral("الحقول المعروضة"), QStringLiteral("Custom fields")));
    setLayoutDirection(QApplication::layoutDirection());
    resize(300, 420);
    auto* outer = new QVBoxLayout(this);
    auto* caption = new QLabel(windowTitle(), this);
    caption->setAlignment(Qt::AlignCenter);
    outer->addWidget(caption);
    scroll_ = new QScrollArea(this);
    auto* content = new QWidget;
    scroll_->setWidget(content);
    scroll_->setWidgetResizable(true);
    outer->addWidget(scroll_, 1);

    dataset::ClientDataSet columns;
    // The condition 1=2 is false for every row, so the query brings the field definitions without
    // any records.
    OpenRemoteDataSet(columns, QString::fromLatin1(kProvider),
                      QStringLiteral("Select * from ") + QuotedColumn(tableName) + QStringLiteral(" where (1=2)"), true);
    // One box a line, each as wide as its name: long names are not cut.
    auto* list = new QVBoxLayout(content);
    list->setSpacing(5);
    for (const dataset::FieldDef& f : columns.fields()) {
        auto* box = new Tx11CheckBox(content);
        box->setCaptions(f.name, f.name);
        box->setText(f.name);
        // Loading and saving identify a box by this property, not by its visible text.
        box->setProperty("fieldName", f.name);
        box->setMinimumHeight(25);
        list->addWidget(box);
        boxes_ << box;
    }
    // The stretch takes the spare height, which keeps a short list of boxes together at the top.
    list->addStretch(1);
    columns.close();

    // A missing key splits into one empty name and a stored "-1" into that one text; neither needs
    // a special case, as a box is ticked only when its column name is in the list. The match is
    // case-sensitive.
    const QStringList stored = ReadIniSetting(QString::fromLatin1(kSection), ShownColumnsKey(tableId_), QString())
                                   .toString()
                                   .split(u'|');
    for (Tx11CheckBox* box : boxes_)
        box->setChecked(stored.contains(box->property("fieldName").toString()));

    auto* bar = new QHBoxLayout;
    btnOk_ = new Tx11BitBtn(this);
    btnOk_->setText(LangText(QStringLiteral("موافق"), QStringLiteral("Ok")));
    btnOk_->setDefault(true);
    btnCancel_ = new Tx11BitBtn(this);
    btnCancel_->setText(LangText(QStringLiteral("إلغاء"), QStringLiteral("Cancel")));
    bar->addStretch(1);
    bar->addWidget(btnOk_);
    bar->addWidget(btnCancel_);
    outer->addLayout(bar);
    connect(btnOk_, &QPushButton::clicked, this, &TCustomizeColumns::okClicked);
    connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);
    AttachStyledForm(this, QStringLiteral("الحقول المعروضة"), QStringLiteral("Custom fields"), FoAutoCenter);
}

TCustomizeColumns::~TCustomizeColumns()
{
    // An exception that left a destructor could end the program, so a failed close is swallowed.
    // The provider name is the one the constructor opened.
    try {
        MethodAdminClient().CloseProvider(QString::fromLatin1(kProvider));
    } catch (...) {
    }
}

// Each wheel event moves the list by a fixed 8 units however far the wheel turned; the scroll bar
// keeps the value within its range.
void TCustomizeColumns::wheelEvent(QWheelEvent* event)
{
    QScrollBar* bar = scroll_->verticalScrollBar();
    bar->setValue(bar->value() + (event->angleDelta().y() < 0 ? 8 : -8));
}

void TCustomizeColumns::okClicked()
{
    QStringList order, checked;
    // The boxes were appended in the query's column order, so order carries the table's order into
    // the stored value.
    for (Tx11CheckBox* box : boxes_) {
        const QString name = box->property("fieldName").toString();
        order << name;
        if (box->isChecked())
            checked << name;
    }
    WriteIniSetting(QString::fromLatin1(kSection), ShownColumnsKey(tableId_), ShownColumnsValue(order, checked));
    accept();
}

bool ExecuteCustomizeColumns(int TableListId, const QString& TableName)
{
    // The dialog lives on the stack and exec blocks, so on return the choice is already written
    // and the destructor closes the provider.
    TCustomizeColumns dialog(TableListId, TableName, QApplication::activeWindow());
    return dialog.exec() == QDialog::Accepted;
}

} // namespace prismara
