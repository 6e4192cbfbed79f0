/*
 * Drives a restore in two steps that share state: GetBackup lists one month's sets into sets_ and
 * records the month and year they came from, and RestoreCurrent restores the row current in sets_,
 * using those records instead of the chooser. Listing therefore has to succeed first. Both steps
 * need conn_ open to read the backup folder, and RestoreCurrent closes it again before the job
 * replaces the database. The buttons, a double click and Enter lead to the same two methods. After
 * a successful restore the other windows are closed and EndProgram is called; after a failure the
 * window stays open with its list.
 */
#include "server/backup/RestoreDataBase.h"
#include "server/backup/BackupError.h"
#include "server/backup/BackupJobWindow.h"
#include "server/backup/BackupSettings.h"
#include "server/backup/RestoreBackup.h"

#include "framework/core/Language.h"
#include "framework/core/Log.h"
#include "framework/data/Tx11AdoConnection.h"
#include "framework/data/grid/Tx11dbGrid.h"
#include "framework/ui/GuardedSlot.h"
#include "framework/ui/Messages.h"
#include "framework/ui/Tx11Form.h"
#include "platform/dataset/ClientDataSet.h"
#include "server/app/ServerProgram.h"
#include "server/core/DataModule.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace prismara {
namespace {

// Keys into the form's bilingual texts: the constructor adds a text under each key, and BiString
// looks it up by the same key. A new key needs its Add call too.
enum Texts { TxtClosed = 1, TxtReplace, TxtBadMonth, TxtBadYear, TxtNoBackup, TxtFailed };

QPushButton* MakeButton(const QString& arabic, const QString& english, const QString& hint, QWidget* parent)
{
    auto* b = new QPushButton(LangText(arabic, english), parent);
    b->setToolTip(hint);
    // An auto-default button would take Enter itself while focused. Without that, the key travels
    // up to keyPressEvent, which decides by focus what Enter does.
    b->setAutoDefault(false);
    return b;
}

QLabel* MakeLabel(const QString& arabic, const QString& english, QWidget* parent)
{
    return new QLabel(LangText(arabic, english), parent);
}

// A set's finish time as the programs show dates: day first left to right,
// year first right to left (ASCII digits). The isolate keeps date and time
// in that order inside a right-to-left grid.
QString FinishText(const QDateTime& when)
{
    // A set without a valid finish time gets an empty cell but can still be chosen, since a
    // restore goes by Position.
    if (!when.isValid())
        return {};
    const bool arabic = IsArabicUi();
    const QString text =
        QLocale::c().toString(when, arabic ? QStringLiteral("yyyy/MM/dd HH:mm:ss") : QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    return arabic ? QChar(0x2066) + text + QChar(0x2069) : text;
}

} // namespace

// conn_ is a reference, so the connection passed in, or the shared one, must outlive this window.
TRestoreDataBase::TRestoreDataBase(QWidget* parent, Tx11AdoConnection* conn)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), conn_(conn ? *conn : DM().Conn)
{
    setObjectName(QStringLiteral("RestoreDataBase"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    // The next start opens the restored database; the service unit starts
    // the program again on this exit code.
    EndProgram = [] { QCoreApplication::exit(ExitRestartAfterRestore); };

    auto* heading = new QLabel(LangText(QStringLiteral("استعادة البيانات"), QStringLiteral("Restore Data")), this);
    heading->setObjectName(QStringLiteral("FormCap"));
    heading->setAlignment(Qt::AlignCenter);
    QFont f = heading->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.3);
    heading->setFont(f);

    cbMonth_ = new QComboBox(this);
    cbMonth_->setObjectName(QStringLiteral("cbMonth"));
    for (int m = 1; m <= 12; ++m)
        cbMonth_->addItem(QString::number(m));
    textYear_ = new QLineEdit(this);
    textYear_->setObjectName(QStringLiteral("TextYear"));
    textYear_->setMaxLength(4);
    btnGetBackup_ = MakeButton(QStringLiteral("عرض النسخ"), QStringLiteral("Get backups"), QStringLiteral("[Enter]"), this);
    btnGetBackup_->setObjectName(QStringLiteral("btnGetBackup"));

    sets_ = new dataset::ClientDataSet(this);
    // Position is what RestoreCurrent hands on; BackupType is kept in the data but has no grid
    // column. The date is stored as finished text: 19 characters, or 21 with the two direction
    // marks, which fits the width of 40.
    sets_->setFields({{QStringLiteral("Position"), dataset::FieldType::Int32},
                      {QStringLiteral("BackupType"), dataset::FieldType::Int32},
                      {QStringLiteral("BackupFinishDate"), dataset::FieldType::WideString, 40}});
    sets_->createDataSet();
    grid_ = new Tx11dbGrid(this);
    grid_->setObjectName(QStringLiteral("G"));
    const struct {
        const char* field;
        QString arabic, english;
    } columns[] = {{"Position", QStringLiteral("رقم النسخة"), QStringLiteral("Backup #")},
                   {"BackupFinishDate", QStringLiteral("تاريخ النسخة"), QStringLiteral("Backup Date")}};
    for (const auto& c : columns) {
        // A column takes a field name and a caption for each language. The field is the same in
        // both, so the language changes the caption and not the data shown.
        Tx60Column& column = grid_->Columns().Add();
        column.BiDiField().setFieldName_a(QString::fromLatin1(c.field));
        column.BiDiField().setFieldName_e(QString::fromLatin1(c.field));
        column.Title().setCaption_a(c.arabic);
        column.Title().setCaption_e(c.english);
    }
    // The grid only picks a row: whole rows are selected and editing is off, so the listed
    // positions cannot be altered before a restore.
    grid_->setOptions((grid_->Options() | dgRowSelect) & ~(dgEditing | dgIndicator));
    grid_->setReadOnly(true);
    grid_->set_RowBiColor(true);
    grid_->setBiDiMode(IsArabicUi() ? bdRightToLeft : bdLeftToRight);
    grid_->setDataSet(sets_);
    grid_->horizontalHeader()->setStretchLastSection(true);

    btnOk_ = MakeButton(QStringLiteral("موافق"), QStringLiteral("Ok"), QStringLiteral("[Enter]"), this);
    btnOk_->setObjectName(QStringLiteral("btnOk"));
    btnCancel_ = MakeButton(QStringLiteral("إهمال"), QStringLiteral("Cancel"), QStringLiteral("[Esc]"), this);
    btnCancel_->setObjectName(QStringLiteral("btnCancel"));

    auto* chooser = new QHBoxLayout;
    chooser->addWidget(MakeLabel(QStringLiteral("الشهر"), QStringLiteral("Month"), this));
    chooser->addWidget(cbMonth_);
    chooser->addWidget(MakeLabel(QStringLiteral("السنة"), QStringLiteral("Year"), this));
    chooser->addWidget(textYear_);
    chooser->addWidget(btnGetBackup_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOk_);
    buttons->addWidget(btnCancel_);
    auto* root = new QVBoxLayout(this);
    root->addWidget(heading);
    root->addLayout(chooser);
    root->addWidget(grid_, 1);
    root->addLayout(buttons);
    resize(460, 360);

    fx_ = new Tx11Form(this);
    fx_->SetOptions(FoSavePosition | FoSaveSize);
    fx_->SetCaption_a(QStringLiteral("استعادة البيانات"));
    fx_->SetCaption_e(QStringLiteral("Restore Data"));
    TxBiStrings& t = fx_->BiStrings();
    t.Add(TxtClosed, QStringLiteral("سيتم اغلاق الاتصال الحالى لاسترجاع البيانات"),
          QStringLiteral("Current connection will be closed to restore database"));
    t.Add(TxtReplace, QStringLiteral("ستقوم باستبدال النسخة الحالية بهذه النسخة"),
          QStringLiteral("You will restore the current DB with this DB."));
    t.Add(TxtBadMonth, QStringLiteral("رقم الشهر غير صحيح ."), QStringLiteral("Invalid month number."));
    t.Add(TxtBadYear, QStringLiteral("رقم السنة غير صحيح."), QStringLiteral("Invalide Year Number."));
    t.Add(TxtNoBackup, QStringLiteral("لا يوجد نسخة فى هذا التاريخ ."), QStringLiteral("No backup files at this date."));
    t.Add(TxtFailed, QStringLiteral("فشل فى عملية الاسترجاع"), QStringLiteral("Restore Failed"));
    fx_->Loaded();

    const QDate today = QDate::currentDate();
    // The combo index counts from 0 and months from 1: March (3) is index 2. GetBackup adds the 1
    // back.
    cbMonth_->setCurrentIndex(today.month() - 1);
    textYear_->setText(QString::number(today.year()));

    const QString context = objectName();
    connect(btnGetBackup_, &QPushButton::clicked, this, GuardedSlot(context, [this] { GetBackup(); }));
    connect(btnOk_, &QPushButton::clicked, this, GuardedSlot(context, [this] { RestoreCurrent(); }));
    connect(grid_, &QAbstractItemView::doubleClicked, this, GuardedSlot(context, [this] { RestoreCurrent(); }));
    connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);
}

// The folder is read through conn_, so callers open the connection first and call this inside
// their try block.
QString TRestoreDataBase::backupFolder() const
{
    return ReadBackupPath(conn_);
}

// Enter lists while the focus is in the month, the year or the list button, and restores from
// anywhere else in the window. The key is consumed here and does not reach QDialog.
void TRestoreDataBase::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        const bool inChooser = cbMonth_->hasFocus() || textYear_->hasFocus() || btnGetBackup_->hasFocus();
        RunGuarded(objectName(), [&] { inChooser ? GetBackup() : RestoreCurrent(); });
        return;
    }
    QDialog::keyPressEvent(event); // Esc rejects
}

void TRestoreDataBase::GetBackup()
{
    // The old list and its month are dropped before the checks, so each early return below leaves
    // nothing for RestoreCurrent to act on.
    sets_->emptyDataSet();
    listedMonth_ = 0;
    const int month = cbMonth_->currentIndex() + 1;
    if (cbMonth_->currentIndex() < 0) {
        ShowError(fx_->BiString(TxtBadMonth), cbMonth_);
        return;
    }
    const QString year = textYear_->text().trimmed();
    bool ok = true;
    const int y = year.toInt(&ok);
    // An empty year is let through as typed, although toInt reports failure for it. Otherwise the
    // year must be a number from 1420 to 2099: "20a4" fails to parse, and "24" and "2100" are out
    // of range.
    if (!year.isEmpty() && (!ok || y < 1420 || y >= 2100)) {
        ShowError(fx_->BiString(TxtBadYear), textYear_);
        return;
    }
    // The connection may be closed here, for example after a failed restore. It is then opened and
    // stays open.
    bool wasOpen = conn_.Connected();
    QString folder;
    try {
        if (!wasOpen)
            conn_.Open();
        folder = backupFolder();
    } catch (const std::exception& e) {
        ShowError(objectName() + QStringLiteral(": ") + QString::fromUtf8(e.what()));
        return;
    }
    const ConnectionParams params = conn_.connectionParams();
    // Asking first gives the plain "no backup" message for an empty month, and leaves the catch
    // below for backups that exist but cannot be listed.
    if (!RestoreFileExists(params, folder, year, month)) {
        ShowError(fx_->BiString(TxtNoBackup), cbMonth_);
        return;
    }
    try {
        for (const TBackupSetInfo& set : ListBackupSets(params, folder, year, month)) {
            sets_->append();
            sets_->setValue(QStringLiteral("Position"), set.Position);
            sets_->setValue(QStringLiteral("BackupType"), set.BackupType);
            sets_->setValue(QStringLiteral("BackupFinishDate"), FinishText(set.BackupFinishDate));
            sets_->post();
        }
    } catch (const BackupError& e) {
        ShowError(objectName() + QStringLiteral(": ") + e.message());
        return;
    }
    // Recorded only once all rows are in, because a nonzero month is what marks the list as
    // usable. The year is kept as text so that an empty one stays empty.
    listedMonth_ = month;
    listedYear_ = year;
    if (!sets_->isEmpty())
        sets_->last();
}

// The order matters: confirm, read the folder while connected, disconnect, restore, then restart.
void TRestoreDataBase::RestoreCurrent()
{
    if (sets_->isEmpty() || listedMonth_ == 0)
        return;
    const int position = sets_->value(QStringLiteral("Position")).toInt();
    if (!Sure(fx_->BiString(TxtReplace), false))
        return;
    QString folder;
    try {
        if (!conn_.Connected())
            conn_.Open();
        folder = backupFolder();
    } catch (const std::exception& e) {
        ShowError(objectName() + QStringLiteral(": ") + QString::fromUtf8(e.what()));
        return;
    }
    const QString caption = LangText(QStringLiteral("من فضلك الانتظار حتى تتم عملية استرجاع البيانات  "),
                                     QStringLiteral("Please wait until process of restore complete "));
    // These come from the listing and not from the chooser. If March was listed and the combo was
    // then moved to April, the chosen position still refers to March.
    const int month = listedMonth_;
    const QString year = listedYear_;
    // The folder must already be known at this point, since reading it needs the open connection.
    conn_.Close(); // every session's connection ends before the restore
    // The job reports its outcome as text, and an empty text means success.
    const QString error = RunBackupJob([&] { return new TBackupJobWindow(caption, this); },
                                       [&](const BackupProgressFn& progress) {
                                           // RestoreBackupSet takes no progress callback, so the
                                           // progress goes from 1 of 4 straight to 4 of 4 when it
                                           // returns.
                                           progress(1, 4);
                                           RestoreBackupSet(conn_, folder, year, month, position);
                                           progress(4, 4);
                                       });
    // The list and its month are kept, so another set can be tried at once; that attempt opens the
    // connection again.
    if (!error.isEmpty()) {
        WriteLogLine(QStringLiteral("Restore:") + error);
        ShowError(fx_->BiString(TxtFailed) + u'\n' + error);
        return;
    }
    conn_.Close();
    // Closes visible top-level windows that have a parent. This window, other dialogs and a main
    // window without a parent are passed over.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible() && qobject_cast<QDialog*>(w) == nullptr && w->isWindow() && w->parent())
            w->close();
    WriteLogLine(QStringLiteral("Restore completed: the server restarts to open the restored database"));
    ShowMsg(fx_->BiString(TxtClosed) + u'\n'
            + LangText(QStringLiteral("سيعاد تشغيل الخادم الآن بقاعدة البيانات المستعادة."),
                       QStringLiteral("The server restarts now with the restored database.")));
    // The dialog is finished before the program is told to end. The default EndProgram only asks
    // the event loop to stop, so control still returns here; an empty function skips the ending.
    accept();
    if (EndProgram)
        EndProgram();
}

} // namespace prismara
