/*
 * Shows the backup settings of the open database in a frameless dialog and writes them back on OK.
 * The constructor builds and wires the controls and ends with ReadOptions, so the window opens
 * already filled in. The check box switches the path and count fields on and off as one group. OK
 * tests the count before it writes a row, and Cancel closes without writing.
 */
#include "server/app/BackupOptions.h"

#include "framework/core/AppPaths.h"
#include "framework/core/Language.h"
#include "framework/data/Tx11AdoConnection.h"
#include "framework/ui/GuardedSlot.h"
#include "framework/ui/Messages.h"
#include "framework/ui/Tx11Form.h"
#include "server/app/DialogParts.h"
#include "server/app/Tx60SpeedButton.h"

#include <QCheckBox>
#include <QLabel>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace prismara {

// An empty folder would come out as "/", the root, so ChoosePath tests for empty before it calls
// this.
QString WithTrailingDelimiter(const QString& folder)
{
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

TBackupOptions::TBackupOptions(Tx11AdoConnection& conn, QWidget* parent) : QDialog(parent), conn_(conn)
{
    setObjectName(QStringLiteral("BackupOptions"));
    setWindowFlag(Qt::FramelessWindowHint);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(BiHeading(QStringLiteral("خيارات النسخ الاحتياطية"), QStringLiteral("Backup options"), this));
    doBackup_ = new QCheckBox(LangText(QStringLiteral("عمل نسخة احتياطية"), QStringLiteral("Do Backup")), this);
    layout->addWidget(doBackup_);
    fields_ = new QWidget(this);
    auto* form = new QFormLayout(fields_);
    auto* pathRow = new QHBoxLayout;
    backupPath_ = new QLineEdit(QStringLiteral("BackupPath"), fields_);
    auto* choose = new QToolButton(fields_);
    choose->setText(QStringLiteral("...."));
    pathRow->addWidget(backupPath_);
    pathRow->addWidget(choose);
    backupCount_ = new QLineEdit(fields_);
    // Typing is held to whole numbers up to 100000, but an empty field or 0 can still be entered;
    // Ok refuses those.
    backupCount_->setValidator(new QIntValidator(0, 100000, backupCount_));
    form->addRow(BiLabel(QStringLiteral("مسار النسخة الاحتياطية"), QStringLiteral("Backup path"), fields_), pathRow);
    form->addRow(BiLabel(QStringLiteral("عدد النسخ الاحتياطية"), QStringLiteral("Backup count"), fields_), backupCount_);
    // The box starts unchecked, and setting it to unchecked again emits no toggled signal, so the
    // fields must be disabled by hand here.
    fields_->setEnabled(false);
    layout->addWidget(fields_);
    connect(doBackup_, &QCheckBox::toggled, fields_, &QWidget::setEnabled);
    connect(choose, &QToolButton::clicked, this, GuardedSlot(QStringLiteral("BackupOptions"), [this] { ChoosePath(); }));

    const OkCancelButtons buttons = AddOkCancelRow(layout, this);
    btnOk_ = buttons.ok;
    btnCancel_ = buttons.cancel;
    connect(btnOk_, &QToolButton::clicked, this, GuardedSlot(QStringLiteral("BackupOptions"), [this] { Ok(); }));

    fx_ = new Tx11Form(this);
    fx_->SetCaption_a(QStringLiteral("خيارات النسخ الاحتياطية"));
    fx_->SetCaption_e(QStringLiteral("Backup options"));
    fx_->SetOptions(FoAutoCenter);
    fx_->BiStrings().Add(1, QStringLiteral("فى الارشيف"), QStringLiteral("In Archive"));
    fx_->BiStrings().Add(2, QStringLiteral("خارج الارشيف"), QStringLiteral("Checked out"));
    fx_->BiStrings().Add(3, QStringLiteral("عدد النسخ الاحتياطية يجب أن يكون 1 أو أكثر."),
                         QStringLiteral("The backup count must be 1 or more."));
    fx_->Loaded();
    // Must come after the toggled connection: checking the box from a stored "true" is what
    // enables the fields.
    ReadOptions();
}

// Each row has a try block of its own, so one failing read does not keep the other two from being
// shown.
void TBackupOptions::ReadOptions()
{
    try {
        const QString v = conn_.ReadSetting(3, false).toString();
        // "True", "TRUE" and "1" check the box; other text, such as "yes" or an empty value,
        // clears it.
        doBackup_->setChecked(v.compare(u"true", Qt::CaseInsensitive) == 0 || v == u"1");
    } catch (const std::exception&) {
    }
    try {
        backupPath_->setText(conn_.ReadSetting(4, AppFolder() + QStringLiteral("BackUp/")).toString());
    } catch (const std::exception&) {
    }
    try {
        // A stored value that is no number shows as 0, which Ok refuses until it is changed.
        backupCount_->setText(QString::number(conn_.ReadSetting(5, 10).toInt()));
    } catch (const std::exception&) {
    }
}

void TBackupOptions::Ok()
{
    bool ok = false;
    const int count = backupCount_->text().trimmed().toInt(&ok);
    // No backup kept at all would delete each backup as it is made.
    if (!ok || count < 1)
        ShowErrorAbort(fx_->BiString(3), backupCount_);
    // If a write throws, accept is not reached and the window stays open with its entries.
    conn_.WriteSetting(3, QStringLiteral("DoBackup"), doBackup_->isChecked());
    conn_.WriteSetting(4, QStringLiteral("BackupPath"), backupPath_->text());
    conn_.WriteSetting(5, QStringLiteral("BackupCount"), count);
    accept();
}

void TBackupOptions::ChoosePath()
{
    // isEnabled is also false while the parent fields_ is disabled, so no folder is picked with
    // backups off.
    if (!backupPath_->isEnabled())
        return;
    const QString folder = QFileDialog::getExistingDirectory(this, QString(), backupPath_->text());
    // Cancelling the folder dialog gives an empty string, and the old path is kept.
    if (!folder.isEmpty())
        backupPath_->setText(WithTrailingDelimiter(folder));
}

} // namespace prismara
