/*
 * Keeps a table of numbered Arabic/English texts in one vector sorted by number. Add looks the
 * number up with IndexOf first: a hit is settled by the duplicate mode, a miss is inserted at its
 * sorted place. GetText uses the same lookup and picks the language at the moment of the call.
 * Failed lookups leave through ShowErrorAbort, which throws, so the indexing after them only sees
 * valid positions.
 */
#include "framework/ui/BiStrings.h"

#include "framework/core/Language.h"
#include "framework/ui/Messages.h"

#include <algorithm>
#include <limits>

namespace prismara {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

} // namespace

qint32 TxBiStrings::Add(qint32 id, const QString& arabic, const QString& english, TxDuplicateMode mode)
{
    const int index = IndexOf(id);
    if (index >= 0) {
        switch (mode) {
        case DmReplace:
            break;
        case DmKeep:
            return id;
        case DmError:
            // This throws, so control cannot run on into the DmAsk case below.
            ShowErrorAbort(QStringLiteral("TxBiStrings.Add") + kCrLf + QStringLiteral("Item ID already exists."));
        case DmAsk:
            if (!SelectYes(QStringLiteral("TxBiStrings.Add") + kCrLf
                               + QStringLiteral("Item ID already exists. Do you want to replace existing item?"),
                           false))
                return id;
            break;
        case DmNewID:
            // Numbers are sorted, so the last is the highest; the existing
            // item stays and the texts go in under the next number.
            if (items_.back().ID == std::numeric_limits<qint32>::max())
                ShowErrorAbort(QStringLiteral("TxBiStrings.Add") + kCrLf + QStringLiteral("No free item ID."));
            // With items 3, 7 and 9, adding 7 again stores the texts under 10. Appending keeps the
            // order, and the caller must use the returned number.
            id = items_.back().ID + 1;
            items_.push_back({id, arabic, english});
            return id;
        }
        items_[std::size_t(index)].Text_a = arabic;
        items_[std::size_t(index)].Text_e = english;
        return id;
    }
    // First position whose number is not below id: for 3, 7 and 9, id 8 goes before 9 and id 12
    // goes to the end.
    const auto place = std::lower_bound(items_.begin(), items_.end(), id,
                                        [](const TxBilingualItem& item, qint32 key) { return item.ID < key; });
    items_.insert(place, {id, arabic, english});
    return id;
}

int TxBiStrings::IndexOf(qint32 id) const
{
    const auto found = std::find_if(items_.begin(), items_.end(), [id](const TxBilingualItem& item) { return item.ID == id; });
    return found == items_.end() ? -1 : int(found - items_.begin());
}

TxBilingualItem TxBiStrings::GetBilingualItem(int index) const
{
    if (index < 0 || index >= Count())
        ShowErrorAbort(QStringLiteral("TxBiStrings.GetBilingualItem: item index out of range."));
    return items_[std::size_t(index)];
}

QString TxBiStrings::GetText(qint32 id) const
{
    const int index = IndexOf(id);
    if (index < 0)
        ShowErrorAbort(QStringLiteral("The item (") + QString::number(id) + QStringLiteral(") does not exist."));
    const TxBilingualItem& item = items_[std::size_t(index)];
    return IsArabicUi() ? item.Text_a : item.Text_e;
}

void TxBiStrings::Assign(const TxBiStrings& source)
{
    if (&source != this)
        items_ = source.items_;
}

} // namespace prismara
