#include "client/carddesign/cardreport/RepUserTable.h"

#include "client/carddesign/DesignStore.h"
#include "client/session/DataModule.h"
#include "client/session/GeneralSettings.h"
#include "client/session/RemoteData.h"
#include "client/session/WorkWindows.h"
#include "client/session/pickers/PickDate.h"
#include "client/session/pickers/SelectTable.h"
#include "client/session/proxies/MethodAdminClient.h"
#include "client/session/security/SelectUser.h"
#include "common/tableddl/TableDdl.h"
#include "framework/core/IniSettings.h"
#include "framework/core/Language.h"
#include "framework/ui/GuardedSlot.h"
#include "framework/ui/Messages.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/report/ReportPreview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace prismara {
namespace {

QString T(const char* arabic, const char* english)
{
    return LangText(QString::fromUtf8(arabic), QString::fromUtf8(english));
}

QString DateText(int ymd)
{
    if (ymd <= 0)
        return {};
    const QDate d(ymd / 10000, ymd / 100 % 100, ymd % 100);
    return QLocale::c().toString(d, IsArabicUi() ? QStringLiteral("yyyy/MM/dd") : QStringLiteral("dd/MM/yyyy"));
}

int FilterTypeOf(const dataset::FieldDef& field)
{
    using dataset::FieldType;
    switch (field.type) {
    case FieldType::String:
    case FieldType::WideString:
    case FieldType::Memo:
        return kFilterText;
    case FieldType::Int16:
    case FieldType::UInt16:
    case FieldType::Int32:
    case FieldType::Int64:
        return kFilterNumber;
    case FieldType::AutoInc:
        return kFilterAutoNumber;
    case FieldType::Double:
    case FieldType::Money:
    case FieldType::Bcd:
        return kFilterDecimal;
    case FieldType::Boolean:
        return kFilterBoolean;
    case FieldType::Date:
    case FieldType::DateTime:
        return kFilterDate;
    case FieldType::Time:
        return kFilterTime;
    default:
        return kFilterOther;
    }
}

QLineEdit* DateBox(QWidget* parent, const char* name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setReadOnly(true);
    edit->setMaximumWidth(110);
    return edit;
}

} // namespace

TRepUserTable::TRepUserTable(bool ownRecords, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("RepUserTable"));
    setWindowTitle(T("طباعة البطاقات", "Card Print"));
    setLayoutDirection(IsArabicUi() ? Qt::RightToLeft : Qt::LeftToRight);

    userName_ = new QLineEdit(this);
    userName_->setObjectName(QStringLiteral("xUserName"));
    userName_->setReadOnly(true);
    userButton_ = new QToolButton(this);
    userButton_->setText(QStringLiteral("..."));
    tableNameEdit_ = new QLineEdit(this);
    tableNameEdit_->setObjectName(QStringLiteral("xTableName"));
    tableNameEdit_->setReadOnly(true);
    auto* tableButton = new QToolButton(this);
    tableButton->setText(QStringLiteral("..."));
    dateFromEdit_ = DateBox(this, "xDateFrom");
    dateToEdit_ = DateBox(this, "xDateTo");
    auto* fromButton = new QToolButton(this);
    fromButton->setText(QStringLiteral("..."));
    auto* toButton = new QToolButton(this);
    toButton->setText(QStringLiteral("..."));

    auto* top = new QGridLayout;
    top->addWidget(new QLabel(T("اسم المستخدم", "User Name"), this), 0, 0);
    top->addWidget(userName_, 0, 1);
    top->addWidget(userButton_, 0, 2);
    top->addWidget(new QLabel(T("اسم الجدول", "Table Name"), this), 0, 3);
    top->addWidget(tableNameEdit_, 0, 4);
    top->addWidget(tableButton, 0, 5);
    top->addWidget(new QLabel(T("من تاريخ", "From"), this), 1, 0);
    top->addWidget(dateFromEdit_, 1, 1);
    top->addWidget(fromButton, 1, 2);
    top->addWidget(new QLabel(T("إلى تاريخ", "To"), this), 1, 3);
    top->addWidget(dateToEdit_, 1, 4);
    top->addWidget(toButton, 1, 5);

    columns_ = new QListWidget(this);
    columns_->setObjectName(QStringLiteral("cbFieldName2"));
    columns_->setMaximumWidth(220);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("ScrollBox1"));
    scroll_->setWidgetResizable(true);
    filters_ = new QWidget;
    filterGrid_ = new QGridLayout(filters_);
    filterGrid_->setAlignment(Qt::AlignTop);
    scroll_->setWidget(filters_);
    columns_->hide();
    scroll_->hide();
    auto* middle = new QHBoxLayout;
    middle->addWidget(scroll_, 1);
    middle->addWidget(columns_);

    auto* print = new QPushButton(T("طباعة", "Print"), this);
    auto* close = new QPushButton(T("إغلاق", "Close"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(print);
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(middle, 1);
    layout->addLayout(buttons);
    resize(900, 520);

    if (ownRecords) {
        userId_ = CurrentUser.User_id;
        userName_->setText(
            ReadIniSetting(QStringLiteral("Login"), QStringLiteral("User name"), CurrentUser.User_name).toString());
        userName_->setEnabled(false);
        userButton_->setEnabled(false);
    }

    connect(userButton_, &QToolButton::clicked, this, GuardedSlot(QStringLiteral("SelectUser"), [this] {
        int id = userId_;
        QString name;
        if (SelectUser(id, name))
            ChooseUser(id, name);
    }));
    connect(tableButton, &QToolButton::clicked, this, GuardedSlot(QStringLiteral("SelectTable"), [this] {
        freeFilterControls();
        int id = 0;
        QString name, customSql, schema, lists, parent;
        if (SelectTable(id, name, customSql, schema, lists, parent, false))
            ChooseCardTable(id, name);
    }));
    auto pickInto = [this](int* target) {
        int date = 0;
        if (PickDate(date, false)) {
            *target = date;
            SetDates(dateFrom_, dateTo_);
        }
    };
    connect(fromButton, &QToolButton::clicked, this, [this, pickInto] { pickInto(&dateFrom_); });
    connect(toButton, &QToolButton::clicked, this, [this, pickInto] { pickInto(&dateTo_); });
    connect(print, &QPushButton::clicked, this, GuardedSlot(QStringLiteral("Print"), [this] { printClick(); }));
    connect(close, &QPushButton::clicked, this, [this] { CloseWorkWindow(this); });
}

void TRepUserTable::ChooseUser(int userId, const QString& userName)
{
    userId_ = userId;
    userName_->setText(userName);
}

void TRepUserTable::SetDates(int from, int to)
{
    dateFrom_ = from;
    dateTo_ = to;
    dateFromEdit_->setText(DateText(from));
    dateToEdit_->setText(DateText(to));
}

void TRepUserTable::ChooseCardTable(int tableId, const QString& tableName)
{
    freeFilterControls();
    columns_->clear();
    tableId_ = tableId;
    tableName_ = tableName;
    tableNameEdit_->setText(tableName);
    reportFile_ = std::make_unique<CardReportFile>(CardReportFile::PathFor(tableName));
    CreateTableControls(QStringLiteral("*"));
}

void TRepUserTable::freeFilterControls()
{
    while (QLayoutItem* item = filterGrid_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    controls_.clear();
}

void TRepUserTable::CreateTableControls(const QString& columnFilter)
{
    columns_->hide();
    scroll_->hide();
    dataset::ClientDataSet probe;
    OpenRemoteDataSet(probe, kCardReportColumnsProvider,
                      QStringLiteral("select * from %1 where 1=2").arg(BracketedTableName(tableName_)), true);
    try {
        MethodAdminClient().CloseProvider(kCardReportColumnsProvider);
    } catch (const std::exception&) {
    }
    if (!probe.isActive())
        return;
    const bool allColumns = GeneralSetup.ShowallTableField;
    const QStringList only = columnFilter == QStringLiteral("*") ? QStringList() : columnFilter.split(u',');
    int fontSize = ReadIniSetting(QStringLiteral("GenSetting"), QStringLiteral("FontSize"), 8).toInt();
    if (fontSize <= 0)
        fontSize = 8;
    QFont font = filters_->font();
    font.setPointSize(fontSize);
    int k = 0;
    for (const dataset::FieldDef& field : probe.fields()) {
        if (!allColumns && IsSystemColumn(field.name))
            continue;
        if (!only.isEmpty() && !only.contains(field.name, Qt::CaseInsensitive))
            continue;
        auto* item = new QListWidgetItem(field.name, columns_);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        const int type = FilterTypeOf(field);
        const QString base = ControlBaseName(field.name);
        const int row = k / 3;
        const int column = (k % 3) * 2;
        ++k;
        QWidget* control = nullptr;
        switch (type) {
        case kFilterText: {
            auto* edit = new QLineEdit(filters_);
            edit->setObjectName(base + QStringLiteral("_Memo"));
            if (field.name.startsWith(u"A_", Qt::CaseInsensitive))
                edit->setLayoutDirection(Qt::RightToLeft);
            else if (field.name.startsWith(u"E_", Qt::CaseInsensitive))
                edit->setLayoutDirection(Qt::LeftToRight);
            control = edit;
            break;
        }
        case kFilterNumber:
        case kFilterDecimal: {
            auto* edit = new QLineEdit(filters_);
            edit->setObjectName(base + QStringLiteral("_text"));
            edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
            control = edit;
            break;
        }
        case kFilterDate: {
            auto* edit = new QLineEdit(filters_);
            edit->setObjectName(base + QStringLiteral("_Date"));
            edit->setPlaceholderText(QStringLiteral("YYYY-MM-DD"));
            edit->setValidator(new QRegularExpressionValidator(
                QRegularExpression(QStringLiteral("[0-9]{0,4}-?[0-9]{0,2}-?[0-9]{0,2}")), edit));
            control = edit;
            break;
        }
        case kFilterTime: {
            auto* edit = new QLineEdit(filters_);
            edit->setObjectName(base + QStringLiteral("_Time"));
            edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9:]*")), edit));
            control = edit;
            break;
        }
        case kFilterBoolean: {
            auto* box = new QCheckBox(field.name, filters_);
            box->setObjectName(base + QStringLiteral("_check"));
            control = box;
            break;
        }
        default:
            break;
        }
        if (!control)
            continue;
        control->setToolTip(QString());
        control->setProperty("filterHint", field.name + u';' + QString::number(type));
        control->setFont(font);
        control->setMinimumWidth(100);
        if (type != kFilterBoolean) {
            auto* label = new QLabel(field.name, filters_);
            label->setObjectName(base + QStringLiteral("_lbl"));
            label->setFont(font);
            label->setMinimumWidth(100);
            filterGrid_->addWidget(label, row, column);
        }
        filterGrid_->addWidget(control, row, column + 1);
        controls_ << FilterControl{field.name, type, control};
    }
    scroll_->show();
    columns_->show();
}

QList<CardFilterValue> TRepUserTable::filterValues() const
{
    QList<CardFilterValue> values;
    for (const FilterControl& c : controls_) {
        CardFilterValue value;
        value.Column = c.Column;
        value.DataType = c.DataType;
        if (const auto* edit = qobject_cast<const QLineEdit*>(c.Control))
            value.Text = edit->text();
        else if (const auto* box = qobject_cast<const QCheckBox*>(c.Control))
            value.Checked = box->isChecked();
        else if (const auto* combo = qobject_cast<const QComboBox*>(c.Control))
            value.Text = combo->currentText();
        values << value;
    }
    return values;
}

QString TRepUserTable::PrintQuery()
{
    if (userName_->text().isEmpty() || tableName_.isEmpty() || userId_ <= 0)
        ShowErrorAbort(T("اسم المستخدم أو اسم الجدول فارغ", "User Name or Table Name Is empty"));
    QStringList chosen;
    QStringList all;
    for (int i = 0; i < columns_->count(); ++i) {
        all << columns_->item(i)->text();
        if (columns_->item(i)->checkState() == Qt::Checked)
            chosen << columns_->item(i)->text();
    }
    QStringList conditions;
    try {
        AppendFilterConditions(conditions, filterValues());
    } catch (const CardFilterError& e) {
        ShowErrorAbort(QString::fromUtf8(e.what()));
    }
    AppendCardDateConditions(conditions, dateFrom_, dateTo_);
    return CardReportSql(tableName_, chosen.isEmpty() ? all : chosen, userId_, conditions);
}

std::shared_ptr<report::PreparedReport> TRepUserTable::PrepareReport()
{
    const QString query = PrintQuery();
    const QString logo = ReadIniSetting(QStringLiteral("RepLogo"), QStringLiteral("Picture"), QString()).toString();
    QString error;
    if (!reportFile_->BuildCardReportFile(tableName_, query, logo, &error))
        return nullptr;
    return RunCardReport(reportFile_->path(), query, T("حقل", "Record Found "), &error).Prepared;
}

void TRepUserTable::printClick()
{
    const std::shared_ptr<report::PreparedReport> prepared = PrepareReport();
    if (!prepared)
        return;
    // Shown in the report module's own preview.
    QDialog dialog(this);
    dialog.setWindowTitle(windowTitle());
    auto* preview = new report::ReportPreview(&dialog);
    preview->setReport(prepared);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(preview);
    dialog.resize(900, 700);
    dialog.exec();
}

void ShowCardReport()
{
    ShowWorkWindow(QStringLiteral("CardReport"), [] { return new TRepUserTable(false); });
}

void ShowUserCardReport()
{
    ShowWorkWindow(QStringLiteral("UserCardReport"), [] { return new TRepUserTable(true); });
}

} // namespace prismara
