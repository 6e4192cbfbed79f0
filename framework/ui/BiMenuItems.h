#pragma once

#include <QPointer>
#include <QString>
#include <Qt>

#include <vector>

class QAction;
class QObject;

namespace prismara {

// One bilingual menu caption: the menu item it applies to (linked by name,
// not owned), that name, and the Arabic and English captions.
struct TxMenuItemRec {
    QPointer<QAction> MenuItem;
    QString Name;
    QString Caption_a;
    QString Caption_e;
};

// The bilingual captions of a form's menu items, applied on every language
// switch of the form. Entries keep their order; names need not be unique.
class TxBiMenuItems {
public:
    // form: the object whose descendants ResolveMenuItems searches.
    explicit TxBiMenuItems(QObject* form = nullptr) : form_(form) {}
    TxBiMenuItems(const TxBiMenuItems&) = delete;
    TxBiMenuItems& operator=(const TxBiMenuItems&) = delete;

    void Clear() { entries_.clear(); }
    // Appends an unlinked entry.
    void Add(const QString& name, const QString& arabic, const QString& english);
    int Count() const { return int(entries_.size()); }
    const std::vector<TxMenuItemRec>& Entries() const { return entries_; }

    // Links each entry to the action (or menu) among the form's descendants
    // whose object name matches, ignoring letter case; entries with no match
    // stay unlinked.
    void ResolveMenuItems();
    // Sets each linked item's text: English for left-to-right, Arabic for
    // right-to-left; any other value changes nothing.
    void ApplyCaptions(Qt::LayoutDirection language) const;
    // The name an entry is stored under: the linked item's current object
    // name, else the name it was read with.
    QString StoredName(int index) const;

private:
    QObject* form_;
    std::vector<TxMenuItemRec> entries_;
};

} // namespace prismara
