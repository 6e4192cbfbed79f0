#pragma once

#include <QString>
#include <QtGlobal>

#include <vector>

namespace prismara {

// One numbered text in Arabic and English.
struct TxBilingualItem {
    qint32 ID = 0;
    QString Text_a;
    QString Text_e;

    friend bool operator==(const TxBilingualItem&, const TxBilingualItem&) = default;
};

// What Add does when the number already exists.
enum TxDuplicateMode {
    DmReplace, // the existing item takes the new texts
    DmKeep,    // nothing changes
    DmError,   // error box, then the silent abort
    DmAsk,     // the user is asked: Yes replaces, No keeps (headless: keeps)
    DmNewID,   // the texts go in as a new item numbered one above the highest
};

// A form's table of numbered Arabic/English texts, always sorted by number,
// numbers unique. Tables are small (a few dozen entries).
class TxBiStrings {
public:
    int Count() const { return int(items_.size()); }
    void Clear() { items_.clear(); }

    // Inserts or updates one item; returns the number it is stored under.
    qint32 Add(qint32 id, const QString& arabic, const QString& english, TxDuplicateMode mode = DmReplace);
    // Position of the item with that number, -1 when none.
    int IndexOf(qint32 id) const;
    // The item at a position; an out-of-range position shows the error box
    // and aborts silently.
    TxBilingualItem GetBilingualItem(int index) const;
    // The text of that number in the interface language (Arabic exactly when
    // the application is right-to-left). A missing number shows the error
    // box and aborts silently.
    QString GetText(qint32 id) const;
    // Replaces the contents with a copy of source.
    void Assign(const TxBiStrings& source);

    const std::vector<TxBilingualItem>& Items() const { return items_; }

    friend bool operator==(const TxBiStrings&, const TxBiStrings&) = default;

private:
    std::vector<TxBilingualItem> items_;
};

} // namespace prismara
