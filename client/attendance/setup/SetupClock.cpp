/*
 * Shows the table of clocks beside a form for one row and writes changes back through a named
 * server provider. Open fills the data sets, SelectRow moves the cursor of m_db to match the grid
 * row, and showRow copies that record into the controls; SaveRow takes the opposite path and then
 * reloads. m_loading is raised while code sets controls, so their change signals are not taken for
 * user edits, and m_inserting marks a form whose row is not in m_db yet. Open must run before the
 * other actions, and Amano transfers use the stored row, not the edited form.
 */
#include "client/attendance/setup/SetupClock.h"
#include "client/attendance/kinds/Kinds.h"

#include "client/attendance/monitor/EmployeeLookup.h"
#include "client/attendance/TerminalFiles.h"
#include "client/attendance/setup/AmanoTransfers.h"
#include "client/attendance/setup/ClockSetupRules.h"
#include "client/session/DataModule.h"
#include "client/session/RemoteData.h"
#include "client/session/pickers/SelectTable.h"
#include "framework/controls/KeyRouter.h"
#include "framework/controls/ShortCuts.h"
#include "framework/core/Language.h"
#include "framework/ui/Messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace prismara {

namespace {

const char kProvider[] = "Setup_Clock";
const char kLookupProvider[] = "Setup_Clock_Lookup";

QString Provider() { return QString::fromLatin1(kProvider); }

// The terminal password is typed and shown as bullets, never as text.
class SecretValueDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Depends on the key text in column 0, which rebuildSettings fills, so it follows the key to
    // whichever row it has. Renaming that key in KeysOfConnection without changing it here would
    // show the value in clear.
    static bool IsSecret(const QModelIndex& index)
    {
        return index.column() == 1 && index.siblingAtColumn(0).data().toString() == QLatin1String("Password");
    }
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // One bullet per character: "abcd" is drawn as four. The painted text alone changes; the
        // item keeps the real value, which GridText reads.
        if (IsSecret(index))
            option->text = QString(option->text.size(), QChar(0x2022));
    }
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor); line && IsSecret(index))
            line->setEchoMode(QLineEdit::Password);
        return editor;
    }
};

// Rows as the server holds them now; a failure is shown, not thrown.
void Reload(dataset::ClientDataSet& db)
{
    // Callers go on to refill the grid after this returns, so a failed refresh must not leave as
    // an exception; they then show whatever the data set holds.
    try {
        RefreshRemoteDataSet(db);
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
    }
}

} // namespace

TSetupClock::TSetupClock(QWidget* parent) : QDialog(parent)
{
    m_amanoFactory = terminals::PlatformVendorBackends().amano;
    setObjectName(QStringLiteral("SetupClock"));
    setWindowTitle(LangText(QStringLiteral("إعدادات الساعات"), QStringLiteral("Clock Settings")));
    setLayoutDirection(IsArabicUi() ? Qt::RightToLeft : Qt::LeftToRight);
    buildUi();
    resize(980, 560);
}

TSetupClock::~TSetupClock()
{
    // An exception leaving a destructor would end the program, so a failed close is dropped
    // without a message.
    try {
        MethodAdminClient().CloseProvider(Provider());
        MethodAdminClient().CloseProvider(QString::fromLatin1(kLookupProvider));
    } catch (...) {
    }
}

void TSetupClock::buildUi()
{
    auto* outer = new QHBoxLayout(this);
    m_clocks = new QTableWidget(0, 3, this);
    m_clocks->setObjectName(QStringLiteral("x60DBGrid1"));
    m_clocks->setHorizontalHeaderLabels({LangText(QStringLiteral("رقم الساعة"), QStringLiteral("Clock Id")),
                                         LangText(QStringLiteral("رقم الطرفية"), QStringLiteral("Terminal Id")),
                                         LangText(QStringLiteral("اسم الساعة"), QStringLiteral("Clock Name"))});
    m_clocks->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_clocks->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_clocks->setSelectionMode(QAbstractItemView::SingleSelection);
    m_clocks->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    m_clocks->verticalHeader()->hide();
    m_clocks->setMinimumWidth(300);
    // Fires for moves made by code as well as by the user. The row is -1 when the grid is emptied,
    // and m_loading covers SelectRow's own setCurrentCell, which would otherwise call SelectRow
    // again.
    connect(m_clocks, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (!m_loading && row >= 0)
            SelectRow(row);
    });
    outer->addWidget(m_clocks, 1);

    auto* right = new QVBoxLayout;
    auto* form = new QFormLayout;
    m_clockId = new QLineEdit(this);
    m_clockId->setObjectName(QStringLiteral("xClock_ID"));
    m_clockId->setMaxLength(3);
    // The validator limits typing, but an empty field is still possible; SaveRow reads it as 0 and
    // asks the server for a number.
    m_clockId->setValidator(new QIntValidator(1, 999, m_clockId));
    m_terminalId = new QLineEdit(this);
    m_terminalId->setObjectName(QStringLiteral("xTerminal_ID"));
    m_terminalId->setMaxLength(3);
    m_clockName = new QLineEdit(this);
    m_clockName->setObjectName(QStringLiteral("xClock_Name"));
    m_clockName->setMaxLength(50);
    m_connection = new QComboBox(this);
    m_connection->setObjectName(QStringLiteral("xConnection_Type"));
    m_connection->addItem(LangText(QStringLiteral("تسلسلي"), QStringLiteral("Serial")), 0);
    m_connection->addItem(LangText(QStringLiteral("مودم"), QStringLiteral("Modem")), 1);
    m_connection->addItem(QStringLiteral("TCP/IP"), 2);
    m_kind = new QComboBox(this);
    m_kind->setObjectName(QStringLiteral("xClock_Type"));
    const QStringList kinds{QStringLiteral("Acroprint"), QStringLiteral("HandPunch"), QStringLiteral("IGuard"),
                            QStringLiteral("IDTI"),      QStringLiteral("VP-II S"),   QStringLiteral("ZKEM"),
                            QStringLiteral("Amano"),     QStringLiteral("Suprema(VIGILANCE)"), QStringLiteral("DuoPass")};
    // The stored number is the list position plus one, so the order of names matters: "Amano" at
    // index 6 gets 7, the value ControlsOfKind and RunAmanoTransfer test. New kinds belong at the
    // end.
    for (int i = 0; i < kinds.size(); ++i)
        m_kind->addItem(kinds[i], i + 1);
    m_config = new QComboBox(this);
    m_config->setObjectName(QStringLiteral("cmbconfig"));
    m_autopoll = new QCheckBox(LangText(QStringLiteral("سحب تلقائي"), QStringLiteral("Auto poll")), this);
    form->addRow(LangText(QStringLiteral("رقم الساعة"), QStringLiteral("Clock ID")), m_clockId);
    form->addRow(LangText(QStringLiteral("رقم الطرفية"), QStringLiteral("Terminal ID")), m_terminalId);
    form->addRow(LangText(QStringLiteral("اسم الساعة"), QStringLiteral("Clock Name")), m_clockName);
    form->addRow(LangText(QStringLiteral("نوع الاتصال"), QStringLiteral("Connection Type")), m_connection);
    form->addRow(LangText(QStringLiteral("نوع الساعة"), QStringLiteral("Clock Type")), m_kind);
    // Said at once: a kind this platform cannot read would only fail in the monitor.
    m_kindNote = new QLabel(this);
    m_kindNote->setObjectName(QStringLiteral("lblKindNote"));
    m_kindNote->setStyleSheet(QStringLiteral("color: #b00000;"));
    m_kindNote->setWordWrap(true);
    m_kindNote->hide();
    form->addRow(QString(), m_kindNote);
    form->addRow(LangText(QStringLiteral("إعداد الساعة"), QStringLiteral("Clock Configuration ")), m_config);
    form->addRow(QString(), m_autopoll);
    right->addLayout(form);
    // Connected after the lists are filled, because adding the first item to an empty combo box
    // selects it and would call the handlers while m_settings does not exist yet.
    connect(m_kind, &QComboBox::currentIndexChanged, this, [this] { kindChanged(); });
    connect(m_connection, &QComboBox::currentIndexChanged, this, [this] { connectionChanged(); });

    m_settings = new QTableWidget(0, 2, this);
    m_settings->setObjectName(QStringLiteral("SettingsVal"));
    m_settings->setHorizontalHeaderLabels({LangText(QStringLiteral("المفتاح"), QStringLiteral("Key")),
                                           LangText(QStringLiteral("القيمة"), QStringLiteral("Value"))});
    m_settings->setColumnWidth(0, 150);
    m_settings->horizontalHeader()->setStretchLastSection(true);
    m_settings->verticalHeader()->hide();
    m_settings->setMinimumHeight(150);
    m_settings->setItemDelegate(new SecretValueDelegate(m_settings));
    right->addWidget(m_settings);

    auto* amano = new QGroupBox(QStringLiteral("Amano"), this);
    auto* al = new QGridLayout(amano);
    m_tableName = new QLineEdit(amano);
    m_tableName->setObjectName(QStringLiteral("edtTableName"));
    m_tableName->setReadOnly(true);
    m_tableButton = new QPushButton(QStringLiteral("..."), amano);
    m_tableButton->setObjectName(QStringLiteral("xbtntable"));
    connect(m_tableButton, &QPushButton::clicked, this, [this] { pickTable(); });
    m_badgeField = new QComboBox(amano);
    m_badgeField->setObjectName(QStringLiteral("cbEmpIDFieldName"));
    m_nameField = new QComboBox(amano);
    m_nameField->setObjectName(QStringLiteral("cbEmpnameField"));
    al->addWidget(m_tableName, 0, 0, 1, 3);
    al->addWidget(m_tableButton, 0, 3);
    al->addWidget(new QLabel(LangText(QStringLiteral("حقل البطاقة:"), QStringLiteral("Badge  field:")), amano), 1, 0);
    al->addWidget(m_badgeField, 1, 1);
    al->addWidget(new QLabel(LangText(QStringLiteral("حقل الاسم:"), QStringLiteral("Name field:")), amano), 1, 2);
    al->addWidget(m_nameField, 1, 3);
    const QStringList amanoCaptions{LangText(QStringLiteral("تحميل إلى أمانو"), QStringLiteral("Download to Amano")),
                                    LangText(QStringLiteral("البصمات إلى أمانو"), QStringLiteral("Fingers to Amano")),
                                    LangText(QStringLiteral("البصمات من أمانو"), QStringLiteral("Fingers From Amano"))};
    const char* amanoNames[3] = {"btnDwnloadAmano", "btndownloadFingers", "btnGetFingersFromAmano"};
    // i is the transfer number given to RunAmanoTransfer: 0 sends employees, 1 sends fingers, 2
    // fetches them. The third button spans columns 2 and 3, filling the four-column grid.
    for (int i = 0; i < 3; ++i) {
        m_amano[i] = new QPushButton(amanoCaptions[i], amano);
        m_amano[i]->setObjectName(QLatin1String(amanoNames[i]));
        al->addWidget(m_amano[i], 2, i == 2 ? 2 : i, 1, i == 2 ? 2 : 1);
        connect(m_amano[i], &QPushButton::clicked, this, [this, i] { RunAmanoTransfer(i); });
    }
    right->addWidget(amano);

    auto* buttons = new QHBoxLayout;
    auto button = [this, buttons](const QString& text, const char* name, auto handler) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, handler);
        buttons->addWidget(b);
        return b;
    };
    button(LangText(QStringLiteral("إضافة"), QStringLiteral("Add")), "btnAdd", [this] { AddRow(); });
    QPushButton* save = button(LangText(QStringLiteral("حفظ"), QStringLiteral("Save")), "btnSave", [this] { SaveRow(); });
    QPushButton* cancel =
        button(LangText(QStringLiteral("إلغاء"), QStringLiteral("Cancel")), "btnCancel", [this] { CancelRow(); });
    QPushButton* remove =
        button(LangText(QStringLiteral("حذف"), QStringLiteral("Delete")), "btn_Del", [this] { DeleteRow(); });
    // The data-action keys, seen before the focused field: F12 adds a row,
    // or saves the one being added or changed; Ctrl+F12 cancels; Ctrl+Del
    // deletes.
    const int f12 = VirtualKeyOfQtKey(Qt::Key_F12);
    const struct {
        QPushButton* control;
        int shortCut;
        std::function<void()> act;
    } hotKeys[] = {{save, f12, [this] { DataActionKey(); }},
                   {cancel, scCtrl | f12, [this] { CancelRow(); }},
                   {remove, scCtrl | VirtualKeyOfQtKey(Qt::Key_Delete), [this] { DeleteRow(); }}};
    for (const auto& k : hotKeys)
        (new Tx11HotKey(k.control, k.act))->setShortCut(k.shortCut);
    buttons->addStretch();
    button(LangText(QStringLiteral("إغلاق"), QStringLiteral("Close")), "btnClose", [this] { accept(); });
    right->addLayout(buttons);
    outer->addLayout(right, 2);
}

bool TSetupClock::Open()
{
    // The lookup may fail without stopping the dialog: the configuration list then holds just the
    // blank entry. Without the Clocks table there is nothing to edit and Open returns false.
    OpenRemoteDataSet(m_lookup, QString::fromLatin1(kLookupProvider),
                      QStringLiteral("Select Config_id,  Config_name AS Name  From Clock_Config  "), true);
    OpenRemoteDataSet(m_db, Provider(), QStringLiteral("Select * From Clocks"), true);
    if (!m_db.isActive())
        return false;
    m_config->clear();
    // Data 0 stands for no configuration; showRow falls back to this entry by its index, so it
    // must stay first.
    m_config->addItem(QString(), 0);
    if (m_lookup.isActive())
        for (m_lookup.first(); !m_lookup.eof(); m_lookup.next())
            m_config->addItem(m_lookup.value(QStringLiteral("Name")).toString(), m_lookup.value(QStringLiteral("Config_id")));
    fillClockGrid();
    if (m_db.recordCount() > 0)
        SelectRow(0);
    else
        showRow();
    return true;
}

void TSetupClock::fillClockGrid()
{
    m_loading = true;
    m_clocks->setRowCount(0);
    // The loop below leaves the cursor past the last record, so its position is noted here and
    // restored when above 0. Grid rows are added in record order, which SelectRow relies on.
    const int keep = m_db.recNo();
    for (m_db.first(); !m_db.eof(); m_db.next()) {
        const int r = m_clocks->rowCount();
        m_clocks->insertRow(r);
        m_clocks->setItem(r, 0, new QTableWidgetItem(m_db.value(QStringLiteral("Clock_ID")).toString()));
        m_clocks->setItem(r, 1, new QTableWidgetItem(m_db.value(QStringLiteral("Terminal_ID")).toString()));
        m_clocks->setItem(r, 2, new QTableWidgetItem(m_db.value(QStringLiteral("Clock_Name")).toString()));
    }
    if (keep > 0)
        m_db.setRecNo(keep);
    m_loading = false;
}

void TSetupClock::SelectRow(int index)
{
    if (index < 0 || index >= m_db.recordCount())
        return;
    // Choosing another row abandons a row being added without asking; nothing of it is in m_db
    // before SaveRow.
    m_inserting = false;
    m_db.setRecNo(index + 1);
    m_loading = true;
    m_clocks->setCurrentCell(index, 0);
    m_loading = false;
    showRow();
}

void TSetupClock::showRow()
{
    // With m_loading up, setting the connection list does not rebuild the settings from the old
    // grid. rebuildSettings is called afterwards with the record's own text, and needs the new
    // connection index to be set already.
    m_loading = true;
    const bool has = m_db.isActive() && !m_db.isEmpty();
    m_clockId->setText(has ? m_db.value(QStringLiteral("Clock_ID")).toString() : QString());
    m_terminalId->setText(has ? m_db.value(QStringLiteral("Terminal_ID")).toString() : QString());
    m_clockName->setText(has ? m_db.value(QStringLiteral("Clock_Name")).toString() : QString());
    m_kind->setCurrentIndex(has ? m_kind->findData(m_db.value(QStringLiteral("Clock_Type")).toInt()) : -1);
    m_connection->setCurrentIndex(has ? m_connection->findData(m_db.value(QStringLiteral("Connection_Type")).toInt()) : -1);
    // A configuration number missing from the list gives -1 from findData, which qMax turns into
    // index 0, the blank entry.
    m_config->setCurrentIndex(qMax(0, m_config->findData(has ? m_db.value(QStringLiteral("Config_ID")).toInt() : 0)));
    m_autopoll->setChecked(has && m_db.value(QStringLiteral("Autopoll")).toBool());
    m_loading = false;
    rebuildSettings(has ? m_db.value(QStringLiteral("Settings")).toString() : QString());
    // Runs with m_loading down, so a kind that demands TCP/IP switches the list even when the
    // record says otherwise.
    kindChanged();
}

void TSetupClock::rebuildSettings(const QString& settingsText)
{
    const QList<SettingPair> grid = SettingsGrid(settingsText, m_connection->currentData().toInt());
    m_settings->setRowCount(0);
    // No selection reads as 0, the Serial type, in the lookup above; leaving here keeps the grid
    // empty instead.
    if (m_connection->currentIndex() < 0)
        return;
    for (const SettingPair& p : grid) {
        const int r = m_settings->rowCount();
        m_settings->insertRow(r);
        auto* key = new QTableWidgetItem(p.first);
        // Keys must stay as they are, since GridText writes them back and SetSetting and the
        // delegate search by them.
        key->setFlags(key->flags() & ~Qt::ItemIsEditable);
        m_settings->setItem(r, 0, key);
        m_settings->setItem(r, 1, new QTableWidgetItem(p.second));
    }
}

QString TSetupClock::GridText() const
{
    QList<SettingPair> grid;
    // Reads the rows as shown, so after a change of connection type the old keys are still there
    // until rebuildSettings runs. A missing value cell counts as an empty value.
    for (int r = 0; r < m_settings->rowCount(); ++r)
        grid.append({m_settings->item(r, 0)->text(), m_settings->item(r, 1) ? m_settings->item(r, 1)->text() : QString()});
    return SettingsText(grid);
}

// Returns false when the shown connection type lacks the key, without adding a row; the value
// reaches m_db with SaveRow.
bool TSetupClock::SetSetting(const QString& key, const QString& value)
{
    for (int r = 0; r < m_settings->rowCount(); ++r)
        if (m_settings->item(r, 0)->text() == key) {
            m_settings->setItem(r, 1, new QTableWidgetItem(value));
            return true;
        }
    return false;
}

void TSetupClock::kindChanged()
{
    // No selection reads as kind 0, which enables the connection list and nothing else; the index
    // test below keeps the note hidden for it.
    const TKindControls k = ControlsOfKind(m_kind->currentData().toInt());
    const quint8 readerKind = ReaderKindOfClockType(m_kind->currentData().toInt());
    const bool available = m_kind->currentIndex() < 0 || ReaderKindAvailable(readerKind, terminals::PlatformVendorBackends());
    m_kindNote->setText(available ? QString() : KindNotAvailableText(readerKind));
    m_kindNote->setVisible(!available);
    for (QPushButton* b : m_amano)
        b->setEnabled(k.amano);
    m_tableButton->setEnabled(k.amano);
    m_badgeField->setEnabled(k.amano);
    m_nameField->setEnabled(k.amano);
    m_config->setEnabled(k.config);
    m_connection->setEnabled(k.connection);
    // Choosing kind 7 while on Serial selects the entry with data 2, and the resulting signal
    // makes connectionChanged rebuild the grid with the four TCP/IP keys. Under m_loading the
    // switch waits, since showRow and AddRow call kindChanged again once the grid is filled.
    if (!m_loading && k.forcesTcp && m_connection->currentData().toInt() != 2)
        m_connection->setCurrentIndex(m_connection->findData(2));
}

void TSetupClock::connectionChanged()
{
    if (m_loading)
        return;
    // The grid still has the old type's keys, and those shared with the new type keep their
    // values: Serial to Modem keeps COM and Baude and adds four blanks, while a change to TCP/IP
    // shares none and starts blank.
    rebuildSettings(GridText());
}

void TSetupClock::pickTable()
{
    int id = 0;
    QString name, customSql, schemaFile, lists, parent;
    if (!SelectTable(id, name, customSql, schemaFile, lists, parent, false))
        return;
    QString error;
    // The columns are read before the fields are touched, so a failed read keeps the earlier table
    // and both choices.
    const QStringList columns = TableColumns(name, &error);
    if (columns.isEmpty()) {
        ShowError(error);
        return;
    }
    m_tableName->setText(name);
    m_badgeField->clear();
    m_nameField->clear();
    m_badgeField->addItems(columns);
    m_nameField->addItems(columns);
}

void TSetupClock::AddRow()
{
    int next = 1;
    try {
        next = qMax(1, MethodAdminClient().Get_Next_ID(QStringLiteral("Clocks"), QStringLiteral("Clock_ID"), QString()));
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
        return;
    }
    const TClockRowDefaults d = NewClockRow(next);
    // m_db still stands on the previous record, and this flag is what makes SaveRow append rather
    // than overwrite it. CancelRow can return to that record because nothing here moves the
    // cursor.
    m_inserting = true;
    m_loading = true;
    m_clockId->setText(QString::number(d.clockId));
    m_terminalId->setText(d.terminalId);
    m_clockName->setText(d.clockName);
    m_connection->setCurrentIndex(m_connection->findData(d.connectionType));
    m_kind->setCurrentIndex(m_kind->findData(d.clockType));
    m_config->setCurrentIndex(0);
    m_autopoll->setChecked(d.autopoll);
    m_loading = false;
    // Must follow the connection index set above, which decides the keys; the values start blank.
    rebuildSettings(QString());
    kindChanged();
    m_clockId->setFocus();
}

bool TSetupClock::SaveRow()
{
    // toInt gives 0 for empty text as well, so a cleared field asks for the next number. The
    // server's answer still has to pass the 1 to 999 test in CheckClockRow.
    int clockId = m_clockId->text().toInt();
    if (clockId == 0) {
        try {
            clockId = MethodAdminClient().Get_Next_ID(QStringLiteral("Clocks"), QStringLiteral("Clock_ID"), QString());
        } catch (const std::exception& e) {
            ShowError(QString::fromUtf8(e.what()));
            return false;
        }
    }
    // An unselected list would read as 0 through currentData, a real connection type, so -1 is
    // passed to be refused.
    const int connection = m_connection->currentIndex() < 0 ? -1 : m_connection->currentData().toInt();
    const int kind = m_kind->currentIndex() < 0 ? -1 : m_kind->currentData().toInt();
    const QString problem = CheckClockRow(clockId, m_terminalId->text().trimmed(), connection, kind, IsArabicUi());
    if (!problem.isEmpty()) {
        ShowError(problem);
        return false;
    }
    const QString settings = GridText();
    // GridText joins its lines with CR LF, which are control characters themselves, so they are
    // taken out before the test.
    if (!SettingsValueFits(settings.split(QLatin1String("\r\n")).join(QString()))) {
        ShowError(LangText(QStringLiteral("قيمة إعداد غير صالحة"), QStringLiteral("A setting holds a character that cannot be stored")));
        return false;
    }
    // An empty table appends even without Add, as there is no record to edit.
    if (m_inserting || m_db.isEmpty())
        m_db.append();
    else
        m_db.edit();
    m_db.setValue(QStringLiteral("Clock_ID"), clockId);
    m_db.setValue(QStringLiteral("Terminal_ID"), m_terminalId->text().trimmed());
    m_db.setValue(QStringLiteral("Clock_Name"), m_clockName->text());
    m_db.setValue(QStringLiteral("Connection_Type"), connection);
    m_db.setValue(QStringLiteral("Clock_Type"), kind);
    m_db.setValue(QStringLiteral("Config_ID"), m_config->currentData().toInt());
    m_db.setValue(QStringLiteral("Autopoll"), m_autopoll->isChecked());
    m_db.setValue(QStringLiteral("Settings"), settings);
    m_db.post();
    // post has changed the local data before the server has accepted it. On a refusal the reload
    // fetches the server's rows again, while the form and m_inserting are left alone, so the typed
    // values can be corrected and saved again.
    if (!ApplyRemoteUpdates(m_db, Provider(), true)) {
        Reload(m_db);
        fillClockGrid();
        return false;
    }
    m_inserting = false;
    Reload(m_db);
    fillClockGrid();
    // The reload or a changed ID can alter the record's place, so it is found again by number
    // before its grid row is selected.
    if (m_db.locate(QStringLiteral("Clock_ID"), {clockId}))
        SelectRow(m_db.recNo() - 1);
    return true;
}

bool TSetupClock::HasChanges() const
{
    // A new row counts as changed even untouched, so F12 after Add saves it.
    if (m_inserting)
        return true;
    if (!m_db.isActive() || m_db.isEmpty())
        return false;
    auto stored = [this](const char* field) { return m_db.value(QLatin1String(field)); };
    const int connection = m_connection->currentIndex() < 0 ? -1 : m_connection->currentData().toInt();
    const int kind = m_kind->currentIndex() < 0 ? -1 : m_kind->currentData().toInt();
    // The stored text goes through the same key filter and order as the grid, so unknown keys or
    // another line order are no change: for Serial, the lines Baude=9600, X=1 and COM=2 compare as
    // COM=2 and Baude=9600.
    const QString shownSettings = SettingsText(SettingsGrid(stored("Settings").toString(), connection));
    return m_clockId->text().toInt() != stored("Clock_ID").toInt()
           || m_terminalId->text().trimmed() != stored("Terminal_ID").toString().trimmed()
           || m_clockName->text() != stored("Clock_Name").toString()
           || connection != stored("Connection_Type").toInt() || kind != stored("Clock_Type").toInt()
           || m_config->currentData().toInt() != stored("Config_ID").toInt()
           || m_autopoll->isChecked() != stored("Autopoll").toBool() || GridText() != shownSettings;
}

void TSetupClock::DataActionKey()
{
    if (HasChanges())
        SaveRow();
    else
        AddRow();
}

void TSetupClock::CancelRow()
{
    // Adding did not move the cursor, so showRow brings back the record shown before; edits are
    // lost because they were in the controls alone.
    m_inserting = false;
    showRow();
}

bool TSetupClock::DeleteRow()
{
    // Deleting a row not yet saved just drops the form; m_db has no record for it, and the one
    // under the cursor must not be removed.
    if (m_inserting) {
        CancelRow();
        return true;
    }
    if (m_db.isEmpty())
        return false;
    m_db.deleteRecord();
    const bool ok = ApplyRemoteUpdates(m_db, Provider(), true);
    // Runs on failure too: deleteRecord has already taken the row out locally, and the reload asks
    // for what the server still holds.
    Reload(m_db);
    fillClockGrid();
    if (m_db.recordCount() > 0)
        SelectRow(0);
    else
        showRow();
    return ok;
}

void TSetupClock::SetAmanoFactory(std::function<std::unique_ptr<terminals::IAmanoControl>()> factory)
{
    m_amanoFactory = std::move(factory);
}

bool TSetupClock::SetAmanoTable(const QString& table, const QString& badgeField, const QString& nameField)
{
    const QStringList columns = TableColumns(table);
    // An empty column list fails this test too. Case is ignored here and by MatchFixedString
    // below, so "badge" selects a column named "BADGE".
    if (!columns.contains(badgeField, Qt::CaseInsensitive) || !columns.contains(nameField, Qt::CaseInsensitive))
        return false;
    m_tableName->setText(table);
    m_badgeField->clear();
    m_nameField->clear();
    m_badgeField->addItems(columns);
    m_nameField->addItems(columns);
    m_badgeField->setCurrentIndex(m_badgeField->findText(badgeField, Qt::MatchFixedString));
    m_nameField->setCurrentIndex(m_nameField->findText(nameField, Qt::MatchFixedString));
    return true;
}

bool TSetupClock::RunAmanoTransfer(int which)
{
    // Tests the stored kind, so a row just switched to 7 in the form must be saved first; the
    // connection settings also come from m_db below.
    if (m_inserting || m_db.isEmpty() || m_db.value(QStringLiteral("Clock_Type")).toInt() != 7)
        return false;
    const QString questions[3] = {
        LangText(QStringLiteral("تحميل بيانات الموظفين من البرنامج إلى جهاز أمانو."),
                 QStringLiteral("Download the employees data from the Horavel program to Amano machine.")),
        LangText(QStringLiteral("رفع البصمات من الحاسب إلى جهاز أمانو."), QStringLiteral("Upload fingers from PC to Amano machine.")),
        LangText(QStringLiteral("تحميل البصمات من أمانو إلى الحاسب."), QStringLiteral("Download fingers from Amano to PC."))};
    const QString done[3] = {
        LangText(QStringLiteral("تم تحميل بيانات الموظفين إلى أمانو بنجاح."), QStringLiteral("Download employees data to Amano is succeded.")),
        LangText(QStringLiteral("تم تحميل البصمات إلى أمانو بنجاح."), QStringLiteral("Downloaded fingers to Amano is successfully.")),
        LangText(QStringLiteral("تم تحميل البصمات من أمانو إلى الحاسب بنجاح."), QStringLiteral("Downloaded fingers from Amano to PC is successfully."))};
    // The range test comes first, so an index outside 0..2 does not reach the arrays, and
    // declining the question ends the call without an error.
    if (which < 0 || which > 2 || !Sure(questions[which]))
        return false;
    const QString settings = m_db.value(QStringLiteral("Settings")).toString();
    TAmanoTransfer transfer(m_amanoFactory, ClockDataFolder());
    bool ok = false;
    if (which == 0) {
        const TTablePick pick{m_tableName->text(), m_badgeField->currentText(), m_nameField->currentText(), {}, m_badgeField->currentText()};
        // The columns are read again and the choice is checked before its names enter the SQL
        // text, where QuotedName is applied to them.
        const QString problem = CheckPick(pick, TableColumns(pick.table));
        if (!problem.isEmpty()) {
            ShowError(problem);
            return false;
        }
        dataset::ClientDataSet rows;
        OpenRemoteDataSet(rows, QStringLiteral("DownloadDataToAmanoQ1"),
                          QStringLiteral(" Select %1,%2 From %3").arg(QuotedName(pick.idField), QuotedName(pick.nameField), QuotedName(pick.table)),
                          true);
        QList<amano::Employee> employees;
        if (rows.isActive())
            for (rows.first(); !rows.eof(); rows.next())
                employees.append({rows.value(pick.idField).toString(), rows.value(pick.nameField).toString()});
        // An inactive query and an empty table both end here, before a control is created.
        if (employees.isEmpty()) {
            ShowError(LangText(QStringLiteral("بيانات الموظفين غير موجودة."), QStringLiteral("Employees data not exist.")));
            return false;
        }
        ok = transfer.DownloadEmployeesToAmano(settings, employees);
    } else if (which == 1) {
        ok = transfer.SendFingersToAmano(settings);
    } else {
        ok = transfer.GetFingersFromAmano(settings);
    }
    if (!ok) {
        ShowError(transfer.MissingAddress()
                      ? LangText(QStringLiteral("من فضلك أدخل إعداد الساعة (عنوان IP ومنفذ TCP)."),
                                 QStringLiteral("Please, enter the clock setting (IP address and TCP Port)."))
                      : transfer.LastError());
        return false;
    }
    ShowMsg(done[which]);
    return true;
}

void ShowSetupClock()
{
    // The dialog is a local object, so its destructor closes both providers when Open fails as
    // well as after exec returns.
    TSetupClock dialog;
    if (dialog.Open())
        dialog.exec();
}

} // namespace prismara
