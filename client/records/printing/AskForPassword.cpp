/*
 * Builds a small modal box with a masked password field and Ok and Cancel buttons, and wraps it in
 * one function that returns what was typed. The caller needs only that function; the widget
 * accessors expose the parts of the box.
 */
#include "client/records/printing/AskForPassword.h"

#include "framework/controls/Tx11Buttons.h"
#include "framework/core/Language.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace prismara {

// The window has no frame and so no system title bar; the label at the top stands in for it. The
// child widgets belong to the dialog through their parents and are destroyed with it.
TAskForPasswordF::TAskForPasswordF(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("AskForPasswordF"));
    setLayoutDirection(QApplication::layoutDirection());
    setFixedSize(345, 140);
    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::Panel);
    frame->setFrameShadow(QFrame::Raised);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
    auto* column = new QVBoxLayout(frame);

    auto* title = new QLabel(LangText(QStringLiteral("كلمة مرور الطباعة للمدير"), QStringLiteral("Admin Print Password")),
                             frame);
    title->setObjectName(QStringLiteral("pnlTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setFrameShape(QFrame::StyledPanel);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    column->addWidget(title);

    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(LangText(QStringLiteral("كلمة المرور"), QStringLiteral("Password")), frame));
    xPassword_ = new QLineEdit(frame);
    xPassword_->setObjectName(QStringLiteral("XPassword"));
    xPassword_->setEchoMode(QLineEdit::Password);
    // The password is entered left to right even when the rest of the box runs right to left.
    xPassword_->setLayoutDirection(Qt::LeftToRight);
    row->addWidget(xPassword_, 1);
    column->addLayout(row);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    ok_ = new Tx11BitBtn(frame);
    ok_->setObjectName(QStringLiteral("btnOk"));
    ok_->setCaptions(QStringLiteral("موافق"), QStringLiteral("Ok"));
    ok_->setText(LangText(QStringLiteral("موافق"), QStringLiteral("Ok")));
    ok_->setDefault(true);
    cancel_ = new Tx11BitBtn(frame);
    cancel_->setObjectName(QStringLiteral("btnCancel"));
    cancel_->setCaptions(QStringLiteral("إلغاء"), QStringLiteral("Cancel"));
    cancel_->setText(LangText(QStringLiteral("إلغاء"), QStringLiteral("Cancel")));
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    column->addLayout(buttons);

    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    // Enter in the field accepts the box just like Ok, even when nothing has been typed.
    connect(xPassword_, &QLineEdit::returnPressed, this, &QDialog::accept);
    xPassword_->setFocus();
}

// Blocks until the box closes. Ok with an empty field returns an empty string, which is distinct
// from nullopt, so callers must test the optional and not the text.
std::optional<QString> AskAdminPrintPassword(QWidget* parent)
{
    TAskForPasswordF box(parent);
    if (box.exec() != QDialog::Accepted)
        return std::nullopt;
    return box.XPassword()->text();
}

} // namespace prismara
