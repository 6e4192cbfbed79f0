#pragma once
#include <QAbstractButton>
#include <QMenu>
#include <QStringList>

class QToolButton;
class QWidgetAction;

namespace prismara {

// The skin menu ("PopupMenu2"): "-Available skins-", "Embedded skins" (the
// built-in skins), "External skins" (the sheet files of the skin folder,
// sorted, in columns of kColumnRows) and "Exit". The submenus are filled
// just before the menu opens when they are empty or the skin list changed.
// Choosing a skin puts it on at once; it is not stored (the options dialog
// stores the chosen skin).
class TSkinMenu : public QMenu {
    Q_OBJECT
public:
    static constexpr int kColumnRows = 20;

    explicit TSkinMenu(QWidget* parent = nullptr);

    QMenu* EmbeddedMenu() const { return embedded_; }
    QMenu* ExternalMenu() const { return external_; }
    QAction* ExitItem() const { return exit_; }
    // The skin items as built: one radio action per built-in skin, one
    // button per skin file (in the external submenu's grid).
    QList<QAction*> EmbeddedItems() const;
    QList<QAbstractButton*> ExternalItems() const { return externalItems_; }
    // Row and column of an external item in the grid; (-1, -1) when absent.
    QPoint ExternalCell(const QAbstractButton* item) const;

    // Fills both submenus when they are empty and marks the active skin.
    void Build();
    // Empties both submenus (the skin list changed); the next opening
    // fills them again.
    void MarkStale();
    // Checks, and makes default, exactly the items whose caption without
    // '&' names `skin`; clears the others.
    void CheckSkin(const QString& skin);
    // Puts on the skin an item names and marks it.
    void SelectSkin(const QString& caption);
    // "Exit": asks, then ends the program.
    void ExitClick();

private:
    void beforeOpen();
    void buildExternal(const QStringList& names);
    void closeAll();

    QMenu* embedded_ = nullptr;
    QMenu* external_ = nullptr;
    QAction* exit_ = nullptr;
    QList<QAbstractButton*> externalItems_;
    QStringList builtFrom_;
};

// Every skin menu of the program forgets its items; call after the skin
// list changed (a skin file added or removed).
void MarkSkinMenusStale();

// The title bar's "Skins" button that opens a skin menu.
QToolButton* NewSkinMenuButton(QWidget* parent);

} // namespace prismara
