/*
 * Keeps one tray icon in step with the interface language and the menu given to it. The hint
 * setters, icon activation and layout direction changes all lead to RefreshTip(), which takes its
 * text from CurrentTip(). A double click refreshes the tip first and then runs DoubleClick(), so
 * DblClick reaches its listeners after the menu action was triggered.
 */
#include "server/app/Tx11SystemTray.h"

#include "framework/core/Language.h"

#include <QApplication>
#include <QMenu>
#include <QStyle>
#include <QSystemTrayIcon>

namespace prismara {

Tx11SystemTray::Tx11SystemTray(QObject* parent) : QObject(parent)
{
    QIcon icon = QApplication::windowIcon();
    if (icon.isNull())
        icon = QApplication::style()->standardIcon(QStyle::SP_ComputerIcon);
    icon_ = new QSystemTrayIcon(icon, this);
    connect(icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        RefreshTip();
        if (reason == QSystemTrayIcon::DoubleClick)
            DoubleClick();
    });
    connect(qApp, &QGuiApplication::layoutDirectionChanged, this, [this] { RefreshTip(); });
    RefreshTip();
}

Tx11SystemTray::~Tx11SystemTray()
{
    if (icon_)
        icon_->hide();
}

bool Tx11SystemTray::Available()
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void Tx11SystemTray::SetHint_a(const QString& hint)
{
    hintA_ = hint;
    RefreshTip();
}

void Tx11SystemTray::SetHint_e(const QString& hint)
{
    hintE_ = hint;
    RefreshTip();
}

void Tx11SystemTray::SetPopupMenu(QMenu* menu)
{
    menu_ = menu;
    icon_->setContextMenu(menu);
}

QString Tx11SystemTray::CurrentTip() const
{
    QString tip = IsArabicUi() ? hintA_ : hintE_;
    // The fallback is tested after the language choice: a filled English hint does not stand in
    // for an empty Arabic one.
    if (tip.isEmpty())
        tip = QApplication::applicationDisplayName();
    return tip.left(127);
}

void Tx11SystemTray::Show()
{
    if (Available())
        icon_->show();
}

void Tx11SystemTray::RefreshTip()
{
    const QString tip = CurrentTip();
    if (icon_->toolTip() != tip)
        icon_->setToolTip(tip);
}

void Tx11SystemTray::DoubleClick()
{
    // menu_ is a QPointer, so a menu deleted elsewhere reads as null here and the signal still
    // goes out.
    if (menu_) {
        if (QAction* action = menu_->defaultAction())
            action->trigger();
    }
    emit DblClick(this);
}

} // namespace prismara
