#pragma once
// The program's icon in the desktop's notification area: a tip in the
// interface language (Hint_a for Arabic, Hint_e for English, the
// application's name when empty), the popup menu on a click and the menu's
// default action on a double click.
#include <QObject>
#include <QPointer>
#include <QString>

class QAction;
#include <QMenu>
class QSystemTrayIcon;

namespace prismara {

class Tx11SystemTray : public QObject {
    Q_OBJECT
public:
    explicit Tx11SystemTray(QObject* parent = nullptr);
    ~Tx11SystemTray() override;

    // Whether the desktop has a notification area at all.
    static bool Available();

    QString Hint_a() const { return hintA_; }
    QString Hint_e() const { return hintE_; }
    void SetHint_a(const QString& hint);
    void SetHint_e(const QString& hint);
    void SetPopupMenu(QMenu* menu);
    QMenu* PopupMenu() const { return menu_; }

    // The tip for the current direction, cut to 127 characters.
    QString CurrentTip() const;
    // Shows the icon (a no-op without a notification area).
    void Show();
    // Recomputes the tip; call after a language change (done on every
    // activation and application-wide direction change).
    void RefreshTip();
    // What a double click does: the menu's default action, then DblClick.
    void DoubleClick();

signals:
    void DblClick(prismara::Tx11SystemTray* sender);

private:
    QString hintA_, hintE_;
    QPointer<QMenu> menu_;
    QSystemTrayIcon* icon_ = nullptr;
};

} // namespace prismara
