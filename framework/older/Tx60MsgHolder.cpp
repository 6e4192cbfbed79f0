/*
 * Holds numbered Arabic and English texts in a list and converts them to and from a stored byte
 * form. Add is the only way in, also for Assign and ReadItems, so an ID occurs at most once.
 * Lookups scan the list from the front, and a failed one ends in an error box and an abort instead
 * of a return value.
 */
#include "framework/older/Tx60MsgHolder.h"

#include "framework/older/Q60.h"
#include "framework/ui/StoredForm.h"

#include <algorithm>

namespace prismara {

Tx60MsgHolder::Tx60MsgHolder(QObject* owner) : QObject(owner) {}

QString Tx60MsgHolder::About() const
{
    return QString::fromLatin1(kQ60About);
}

void Tx60MsgHolder::Add(qint32 id, const QString& arabic, const QString& english)
{
    for (MsgHolderItemRec& item : items_) {
        if (item.ID != id) continue;
        // No keeps the old texts; either answer ends the call, so a known ID is never appended
        // twice.
        if (ConfirmMsgPlain(QStringLiteral("Item number %1 already exists. Do you want to replace ?").arg(id), false)) {
            item.Arabic = arabic;
            item.English = english;
        }
        return;
    }
    items_.append({id, arabic, english});
}

void Tx60MsgHolder::Clear()
{
    items_.clear();
}

MsgHolderItemRec Tx60MsgHolder::GetItemRec(int index) const
{
    if (index < 0 || index >= items_.size())
        ShowErrorMsgAbort(objectName() + QStringLiteral(".GetItemRec\nIndex (%1) out of range.").arg(index));
    return items_[index];
}

QString Tx60MsgHolder::GetStrE(qint32 id) const
{
    for (const MsgHolderItemRec& item : items_)
        if (item.ID == id) return item.English;
    const QString owner = parent() ? parent()->objectName() : QString();
    // No return follows, because ShowErrorMsgAbort does not come back.
    ShowErrorMsgAbort(owner + '.' + objectName() + QStringLiteral(".GetStrE\nItem ID (%1) not found.").arg(id));
}

void Tx60MsgHolder::Assign(const Tx60MsgHolder* source)
{
    // Self-assignment has to stop here, as Clear would empty the source as well. Only the items
    // are copied; encrypt_ keeps its value.
    if (!source || source == this) return;
    Clear();
    for (const MsgHolderItemRec& item : source->items_) Add(item.ID, item.Arabic, item.English);
}

QByteArray Tx60MsgHolder::WriteItems() const
{
    StoredValueWriter out;
    out.writeListStart();
    // The count goes first because ReadItems uses it to know how many ID and text triples to
    // expect before the end marker.
    out.writeInteger(qint32(items_.size()));
    for (const MsgHolderItemRec& item : items_) {
        out.writeInteger(item.ID);
        out.writeText(encrypt_ ? Base64Encode(item.Arabic) : item.Arabic);
        out.writeText(encrypt_ ? Base64Encode(item.English) : item.English);
    }
    out.writeListEnd();
    return out.data();
}

void Tx60MsgHolder::ReadItems(const QByteArray& stored)
{
    // Read everything first, so a damaged form leaves the holder untouched.
    StoredValueReader in(stored);
    in.expectListStart();
    const qint32 count = in.readInteger();
    if (count < 0) throw EStoredFormError("Tx60MsgHolder.Items: negative item count");
    QList<MsgHolderItemRec> read;
    for (qint32 i = 0; i < count; ++i) {
        MsgHolderItemRec item;
        item.ID = in.readInteger();
        item.Arabic = in.readText();
        item.English = in.readText();
        // Nothing in the data tells whether the texts are coded, so encrypt_ must have the value
        // it had in WriteItems.
        if (encrypt_) {
            item.Arabic = Base64Decode(item.Arabic);
            item.English = Base64Decode(item.English);
        }
        read.append(item);
    }
    in.expectListEnd();
    if (!in.atEnd()) throw EStoredFormError("Tx60MsgHolder.Items: data after the end of the list");

    Clear();
    // A repeated ID in the data brings up Add's question. Stored IDs 7, 3, 7 ask once and end as
    // 3, 7 whatever the answer.
    for (const MsgHolderItemRec& item : read) Add(item.ID, item.Arabic, item.English);
    // IDs are unique after Add, so any sort gives the exchange sort's order.
    std::sort(items_.begin(), items_.end(),
              [](const MsgHolderItemRec& a, const MsgHolderItemRec& b) { return a.ID < b.ID; });
}

} // namespace prismara
