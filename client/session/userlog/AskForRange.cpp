/*
 * Asks for a start and an end date in a small modal dialog. Each date is held twice, as an integer
 * in from_ or to_ and as text in a read-only edit, and SetDates and pick change both together. The
 * "..." buttons open the calendar through pick. AskDateRange runs the dialog and copies the
 * integers out only when it was accepted.
 */
#include "client/session/userlog/AskForRange.h"

#include "client/session/pickers/PickDate.h"
#include "client/session/userlog/UserLogData.h"
#include "framework/controls/ShortCuts.h"
#include "framework/controls/Tx11Buttons.h"
#include "framework/controls/Tx11Edit.h"
#include "framework/controls/Tx11Label.h"
#include "framework/ui/GuardedSlot.h"
#include "framework/ui/Tx11Form.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace prismara {

TAskForRangeF::TAskForRangeF(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("AskForRangeF"));
    auto* grid = new QGridLayout;
    // Builds one row and returns its edit through the reference parameter, so both rows share the
    // same wiring to pick.
    const auto addRow = [&](int row, const char* name, const QString& arabic, const QString& english, int& date,
                            Tx11Edit*& edit) {
        auto* label = new Tx11Label(this);
        label->setCaptions(arabic, english);
        edit = new Tx11Edit(this);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setReadOnly(true);
        edit->setMinimumWidth(120);
        auto* button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(name) + QStringLiteral("Btn"));
        button->setText(QStringLiteral("..."));
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(button, row, 2);
        // The click handler runs long after addRow has returned, so it must not capture addRow's
        // reference parameters. It holds copies of two pointers instead: one to the edit and one
        // to the date member, which both live as long as the dialog.
        Tx11Edit* target = edit;
        int* value = &date;
        connect(button, &QToolButton::clicked, this,
                GuardedSlot(QStringLiteral("AskForRange"), [this, value, target] { pick(*value, target); }));
    };
    addRow(0, "xDateFrom", QStringLiteral("من"), QStringLiteral("From"), from_, edtFrom_);
    addRow(1, "xDateTo", QStringLiteral("إلى"), QStringLiteral("To"), to_, edtTo_);

    btnOk_ = new Tx11BitBtn(this);
    btnOk_->setObjectName(QStringLiteral("btnOk"));
    btnOk_->setCaptions(QStringLiteral("موافق"), QStringLiteral("Ok"));
    btnOk_->setHotKey(VirtualKeyOfQtKey(Qt::Key_Return));
    btnCancel_ = new Tx11BitBtn(this);
    btnCancel_->setObjectName(QStringLiteral("btnCancel"));
    btnCancel_->setCaptions(QStringLiteral("إلغاء"), QStringLiteral("Cancel"));
    btnCancel_->setHotKey(VirtualKeyOfQtKey(Qt::Key_Escape));
    connect(btnOk_, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk_);
    buttons->addWidget(btnCancel_);
    auto* layout = new QVBoxLayout(this);
    // The grid was made without a parent; adding it to the dialog's layout gives it one. The
    // widgets in it already belong to the dialog.
    layout->addLayout(grid);
    layout->addLayout(buttons);

    fx_ = new Tx11Form(this);
    fx_->SetCaption_a(QStringLiteral("الفترة"));
    fx_->SetCaption_e(QStringLiteral("Date range"));
    fx_->SetOptions(FoAutoCenter);
    fx_->Loaded();
    fx_->SetLanguage(QApplication::layoutDirection());
    // Both dates start at today, so OK without picking anything gives a range of one day. This
    // comes after the rows are built because SetDates writes into their edits.
    const int today = TodayYMD();
    SetDates(today, today);
}

// The text follows the layout direction at the time of the call. A date of 0 shows as an empty
// edit.
void TAskForRangeF::SetDates(int from, int to)
{
    const bool rtl = QApplication::layoutDirection() == Qt::RightToLeft;
    from_ = from;
    to_ = to;
    edtFrom_->setText(DateEditText(from_, rtl));
    edtTo_->setText(DateEditText(to_, rtl));
}

// The calendar works on a copy, so cancelling it leaves both the stored date and the shown text as
// they were.
void TAskForRangeF::pick(int& date, Tx11Edit* edit)
{
    int picked = date;
    if (!PickDate(picked, false))
        return;
    date = picked;
    edit->setText(DateEditText(date, QApplication::layoutDirection() == Qt::RightToLeft));
}

// On cancel neither output is written, so the caller's values survive.
bool AskDateRange(int& DateFrom, int& DateTo)
{
    TAskForRangeF form(QApplication::activeWindow());
    if (form.exec() != QDialog::Accepted)
        return false;
    DateFrom = form.DateFrom();
    DateTo = form.DateTo();
    return true;
}

} // namespace prismara
