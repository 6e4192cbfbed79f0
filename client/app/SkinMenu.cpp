/*
 * Builds the skin popup menu, with embedded skins as ordinary actions and external ones as a grid
 * of buttons drawn like menu items. The submenus start empty and are filled by Build() when the
 * menu is about to open; MarkStale() empties them so that the next opening builds them again. A
 * choice of either kind ends in SelectSkin(), which activates the skin and then sets the marks
 * from the skin that is really active. Captions carry doubled '&' marks, so they must pass through
 * StripAccelerators() before they serve as skin names.
 */
#include "client/app/SkinMenu.h"

#include "client/app/StartUp.h"
#include "framework/core/Language.h"
#include "framework/skin/Skins.h"
#include "framework/ui/GuardedSlot.h"
#include "framework/ui/Messages.h"

#include <QActionGroup>
#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStyleOptionMenuItem>
#include <QToolButton>
#include <QWidgetAction>

namespace prismara {

namespace {

// A name ending in this, in any letter case, goes to the embedded submenu, and other names go to
// the external grid.
const QLatin1String kInternalSuffix(" (internal)");

// A caption as shown: single '&' marks removed, "&&" read as '&'.
QString StripAccelerators(const QString& caption)
{
    QString plain;
    plain.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&')) {
            // "R&&D &Blue" becomes "R&D Blue": the second '&' of a pair is kept and skipped over,
            // while a lone one, even at the very end, is dropped.
            if (i + 1 < caption.size() && caption[i + 1] == QLatin1Char('&'))
                plain += caption[++i];
            continue;
        }
        plain += caption[i];
    }
    return plain;
}

// The reverse of StripAccelerators() for a plain name: "R&D" becomes "R&&D", so Qt shows the '&'
// instead of making D a shortcut.
QString EscapeAccelerators(QString name)
{
    return name.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

bool SameSkin(const QString& caption, const QString& skin)
{
    return StripAccelerators(caption).compare(skin.trimmed(), Qt::CaseInsensitive) == 0;
}

class SkinGrid;

// One skin of the external submenu, drawn as a radio item of the menu it
// sits in, so it looks like the menu's own items under every skin.
class SkinGridItem : public QAbstractButton {
public:
    // The parent must be a SkinGrid, because keyPressEvent() casts it without a check. The menu is
    // used for its style and palette and is not owned.
    SkinGridItem(const QString& name, QMenu* menu, QWidget* parent)
        : QAbstractButton(parent), menu_(menu)
    {
        setText(EscapeAccelerators(name));
        setCheckable(true);
        setFocusPolicy(Qt::TabFocus);
        // Hover repaints the item when the mouse enters or leaves, which the highlight in
        // initOption() depends on.
        setAttribute(Qt::WA_Hover);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override
    {
        QStyleOptionMenuItem option;
        initOption(&option);
        const QFontMetrics metrics(font());
        // Measures the text as shown, since a doubled '&' would make the item too wide; the style
        // then adds the room for its margins and check mark.
        const QSize label(metrics.horizontalAdvance(StripAccelerators(text())), metrics.height());
        return menu_->style()->sizeFromContents(QStyle::CT_MenuItem, &option, label, menu_);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QStyleOptionMenuItem option;
        initOption(&option);
        QPainter painter(this);
        menu_->style()->drawControl(QStyle::CE_MenuItem, &option, &painter, menu_);
    }

    void keyPressEvent(QKeyEvent* event) override;

private:
    void initOption(QStyleOptionMenuItem* option) const
    {
        option->initFrom(this);
        // Replaces the button's palette, set by initFrom(), with the menu's, so the colours match
        // real menu items.
        option->palette = menu_->palette();
        option->text = text();
        option->menuItemType = QStyleOptionMenuItem::Normal;
        option->checkType = QStyleOptionMenuItem::Exclusive;
        option->checked = isChecked();
        option->menuHasCheckableItems = true;
        option->maxIconWidth = 0;
        option->reservedShortcutWidth = 0;
        option->font = font();
        option->menuRect = rect();
        // Selected is the state in which styles highlight a menu item, so mouse hover and keyboard
        // focus look the same here.
        if (isEnabled() && (underMouse() || hasFocus()))
            option->state |= QStyle::State_Selected;
        if (isDown())
            option->state |= QStyle::State_Sunken;
    }

    QMenu* menu_;
};

// The external skins in columns of TSkinMenu::kColumnRows: item i sits in
// column i / rows, row i % rows. The arrow keys move between items; Enter
// and Space choose one.
class SkinGrid : public QWidget {
public:
    explicit SkinGrid(QWidget* parent = nullptr)
        : QWidget(parent), layout_(new QGridLayout(this))
    {
        layout_->setContentsMargins(0, 0, 0, 0);
        layout_->setSpacing(0);
        setFocusPolicy(Qt::TabFocus);
    }

    void add(SkinGridItem* item)
    {
        const int i = int(items_.size());
        // Fills column by column: with 5 rows, item 7 lands in row 2 of column 1. move() computes
        // its steps from the same order, so the two must change together.
        layout_->addWidget(item, i % TSkinMenu::kColumnRows, i / TSkinMenu::kColumnRows);
        items_.append(item);
    }

    QPoint cell(const QAbstractButton* item) const
    {
        const int index = layout_->indexOf(item);
        if (index < 0)
            return {-1, -1};
        int row = 0, column = 0, rows = 0, columns = 0;
        layout_->getItemPosition(index, &row, &column, &rows, &columns);
        // The point holds the column as x and the row as y; (-1, -1) means the item is not in this
        // grid.
        return {column, row};
    }

    // Moves the focus for an arrow key; false when the key leaves the grid.
    bool move(SkinGridItem* from, int key)
    {
        const int rows = TSkinMenu::kColumnRows;
        const int i = int(items_.indexOf(from));
        const bool mirrored = layoutDirection() == Qt::RightToLeft;
        int next = -1;
        // Up and Down stop at the ends of a column instead of running on into the next one.
        if (key == Qt::Key_Up && i % rows > 0)
            next = i - 1;
        else if (key == Qt::Key_Down && i % rows < rows - 1 && i + 1 < items_.size())
            next = i + 1;
        else if (key == (mirrored ? Qt::Key_Left : Qt::Key_Right) && i / rows < (items_.size() - 1) / rows)
            next = std::min(i + rows, int(items_.size()) - 1);
        else if (key == (mirrored ? Qt::Key_Right : Qt::Key_Left) && i >= rows)
            next = i - rows;
        if (next < 0)
            return false;
        items_[next]->setFocus(Qt::TabFocusReason);
        return true;
    }

protected:
    // The menu hands the focus to the grid; pass it on to the checked item.
    void focusInEvent(QFocusEvent* event) override
    {
        QWidget::focusInEvent(event);
        for (SkinGridItem* item : items_)
            if (item->isChecked()) {
                item->setFocus(event->reason());
                return;
            }
        // None is checked when the active skin is an embedded one, so the first item takes the
        // focus.
        if (!items_.isEmpty())
            items_.first()->setFocus(event->reason());
    }

private:
    QGridLayout* layout_;
    QList<SkinGridItem*> items_;
};

// Defined after SkinGrid because it calls move(), which needs the complete class. Enter is handled
// here since QAbstractButton leaves it alone, while Space reaches the base class through the
// default case.
void SkinGridItem::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        click();
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
        // Out of the grid the menu takes the key (Left closes the submenu).
        if (!static_cast<SkinGrid*>(parentWidget())->move(this, event->key()))
            event->ignore();
        return;
    default:
        QAbstractButton::keyPressEvent(event);
    }
}

// Null until buildExternal() has added the grid. The unchecked cast relies on the grid's holder
// being the only widget action in this submenu.
SkinGrid* GridOf(const QMenu* external)
{
    for (QAction* action : external->actions())
        if (auto* holder = qobject_cast<QWidgetAction*>(action))
            return static_cast<SkinGrid*>(holder->defaultWidget());
    return nullptr;
}

// A painter's palette: a rounded board with a thumb hole and four paints.
QIcon PaletteIcon()
{
    QPixmap pixmap(64, 64);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath board;
    board.addEllipse(QRectF(5, 9, 54, 46));
    QPainterPath hole;
    hole.addEllipse(QRectF(34, 35, 12, 11));
    p.setPen(QPen(QColor(0x7A, 0x5A, 0x34), 3));
    p.setBrush(QColor(0xF1, 0xDD, 0xB6));
    // Cutting the hole out of the path leaves the transparent background showing through it.
    p.drawPath(board.subtracted(hole));
    p.setPen(Qt::NoPen);
    const QColor paints[] = {QColor(0xD9, 0x3B, 0x3B), QColor(0x2F, 0x7D, 0xD6), QColor(0x3C, 0xA5, 0x5C),
                             QColor(0xF2, 0xB1, 0x2C)};
    const QPointF places[] = {QPointF(18, 24), QPointF(31, 18), QPointF(45, 22), QPointF(17, 39)};
    for (int i = 0; i < 4; ++i) {
        p.setBrush(paints[i]);
        p.drawEllipse(places[i], 5.5, 5.5);
    }
    // Painting has to end before the pixmap is copied into the icon.
    p.end();
    return QIcon(pixmap);
}

} // namespace

TSkinMenu::TSkinMenu(QWidget* parent)
    : QMenu(parent)
{
    setObjectName(QStringLiteral("PopupMenu2"));

    // The menu's heading line, larger than its items.
    auto* heading = new QWidgetAction(this);
    auto* label = new QLabel(QStringLiteral("Test menu"));
    // beforeOpen() finds the label by this object name to set its font.
    label->setObjectName(QStringLiteral("SkinMenuHeading"));
    label->setContentsMargins(10, 4, 10, 4);
    heading->setDefaultWidget(label);
    addAction(heading);

    // Disabled, so it reads as a caption and can't be chosen.
    addAction(LangText(QStringLiteral("-السمات المتاحة-"), QStringLiteral("-Available skins-")))->setEnabled(false);
    embedded_ = addMenu(LangText(QStringLiteral("السمات المضمنة"), QStringLiteral("Embedded skins")));
    embedded_->setObjectName(QStringLiteral("EmbeddedSkins"));
    external_ = addMenu(LangText(QStringLiteral("السمات الخارجية"), QStringLiteral("External skins")));
    external_->setObjectName(QStringLiteral("ExternalSkins"));
    addSeparator();
    exit_ = addAction(LangText(QStringLiteral("خروج"), QStringLiteral("Exit")));
    exit_->setObjectName(QStringLiteral("SkinMenuExit"));
    connect(exit_, &QAction::triggered, this, GuardedSlot(QStringLiteral("Skin menu"), [this] { ExitClick(); }));
    connect(this, &QMenu::aboutToShow, this, GuardedSlot(QStringLiteral("Skin menu"), [this] { beforeOpen(); }));
}

// Empty until Build() has run. MarkStale() deletes these actions, so don't keep the pointers
// across a rebuild.
QList<QAction*> TSkinMenu::EmbeddedItems() const
{
    return embedded_->actions();
}

QPoint TSkinMenu::ExternalCell(const QAbstractButton* item) const
{
    const SkinGrid* grid = GridOf(external_);
    return grid ? grid->cell(item) : QPoint(-1, -1);
}

void TSkinMenu::beforeOpen()
{
    // The heading uses the main window's font, bold, at four thirds its size.
    if (auto* label = findChild<QLabel*>(QStringLiteral("SkinMenuHeading"))) {
        QFont font = parentWidget() ? parentWidget()->window()->font() : QApplication::font();
        font.setBold(true);
        // A font set in pixels reports a point size of -1, so its pixel size is scaled instead. A
        // 9 point window font gives a 12 point heading.
        if (font.pointSizeF() > 0)
            font.setPointSizeF(font.pointSizeF() * 4 / 3);
        else
            font.setPixelSize(font.pixelSize() * 4 / 3);
        label->setFont(font);
    }
    // A skin file added or removed since the last build: build again.
    if (AvailableSkins() != builtFrom_)
        MarkStale();
    Build();
    // Needed even though Build() checks the skin too: Build() returns early when the submenus are
    // already filled, and the active skin may have changed since.
    CheckSkin(ActiveSkinName());
}

// Does nothing while either submenu has content, so a rebuild has to go through MarkStale() first.
void TSkinMenu::Build()
{
    if (!embedded_->isEmpty() || !external_->isEmpty())
        return;
    // Remembered so that beforeOpen() can notice a changed list of skins.
    builtFrom_ = AvailableSkins();
    QStringList internal;
    QStringList files;
    for (const QString& name : builtFrom_)
        (name.endsWith(kInternalSuffix, Qt::CaseInsensitive) ? internal : files) << name;
    files.sort(Qt::CaseInsensitive);

    auto* group = new QActionGroup(embedded_);
    // Lets the group have no checked item, as when the active skin is an external one. It also
    // lets a click uncheck the current item, which CheckSkin() puts right after the choice.
    group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (const QString& name : internal) {
        QAction* item = embedded_->addAction(EscapeAccelerators(name));
        item->setCheckable(true);
        group->addAction(item);
        connect(item, &QAction::triggered, this,
                GuardedSlot(QStringLiteral("Skin menu"), [this, item] { SelectSkin(item->text()); }));
    }
    buildExternal(files);
    CheckSkin(ActiveSkinName());
}

void TSkinMenu::buildExternal(const QStringList& names)
{
    // Set on each build, so the submenu becomes usable again once a skin file appears.
    external_->menuAction()->setEnabled(!names.isEmpty());
    if (names.isEmpty())
        return;
    auto* grid = new SkinGrid;
    for (const QString& name : names) {
        auto* item = new SkinGridItem(name, external_, grid);
        grid->add(item);
        externalItems_.append(item);
        connect(item, &QAbstractButton::clicked, this, GuardedSlot(QStringLiteral("Skin menu"), [this, item] {
                    // A click on a widget inside a menu doesn't close the menu as a normal item
                    // would, so it is closed by hand, before the skin changes.
                    closeAll();
                    SelectSkin(item->text());
                }));
    }
    auto* holder = new QWidgetAction(external_);
    // The action takes ownership of the grid, and the grid owns its items, so clearing the submenu
    // deletes them together.
    holder->setDefaultWidget(grid);
    external_->addAction(holder);
}

void TSkinMenu::MarkStale()
{
    embedded_->clear();
    external_->clear();
    // The buttons were deleted with the submenu's content just above; entries left here would
    // dangle in CheckSkin().
    externalItems_.clear();
    builtFrom_.clear();
}

void TSkinMenu::CheckSkin(const QString& skin)
{
    QAction* current = nullptr;
    for (QAction* item : embedded_->actions()) {
        const bool same = SameSkin(item->text(), skin);
        item->setChecked(same);
        if (same)
            current = item;
    }
    // Null when no embedded skin matches, which clears the previous default item.
    embedded_->setDefaultAction(current);
    for (QAbstractButton* item : externalItems_) {
        const bool same = SameSkin(item->text(), skin);
        item->setChecked(same);
        QFont font = external_->font();
        font.setBold(same);   // the current skin is the default item
        item->setFont(font);
    }
}

void TSkinMenu::SelectSkin(const QString& caption)
{
    ActivateSkin(StripAccelerators(caption));
    // Reads the active skin back instead of assuming the requested one, and so also restores a
    // mark that the click itself toggled off.
    CheckSkin(ActiveSkinName());
}

void TSkinMenu::ExitClick()
{
    if (SelectYes(LangText(QStringLiteral("إغلاق البرنامج؟"), QStringLiteral("Close application?")), false))
        EndProgram();
}

void TSkinMenu::closeAll()
{
    external_->hide();
    hide();
}

// Only empties the menus; each one is filled again by beforeOpen() at its next opening. The
// guarded pointers skip a menu that is destroyed while the loop runs.
void MarkSkinMenusStale()
{
    // Collect first: emptying a menu deletes widgets of the list walked.
    QList<QPointer<TSkinMenu>> menus;
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* menu = qobject_cast<TSkinMenu*>(widget))
            menus << menu;
    for (const QPointer<TSkinMenu>& menu : menus)
        if (menu)
            menu->MarkStale();
}

QToolButton* NewSkinMenuButton(QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("SkinsButton"));
    button->setText(LangText(QStringLiteral("السمات"), QStringLiteral("Skins")));
    button->setToolTip(LangText(QStringLiteral("السمات: اختيار مظهر البرنامج"),
                                QStringLiteral("Skins: choose the look of the program")));
    button->setIcon(PaletteIcon());
    button->setIconSize(QSize(22, 22));
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setPopupMode(QToolButton::InstantPopup);
    // setMenu() doesn't take ownership, so the button is made the menu's parent. Through that
    // parent beforeOpen() also reaches the window's font.
    button->setMenu(new TSkinMenu(button));
    return button;
}

} // namespace prismara
