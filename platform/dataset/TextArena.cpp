/*
 * Hands out room for text bytes from a list of blocks and returns a position with the block index
 * in the upper 12 bits and the offset in the lower 20. New bytes only go into the last block; when
 * they do not fit there, another block is opened and the rest of the old one stays unused.
 */
#include "platform/dataset/TextArena.h"
#include "platform/dataset/DataSetError.h"

#include <algorithm>
#include <cstring>

namespace prismara::dataset {

quint32 TextArena::place(const char* bytes, qsizetype size, bool even)
{
    Block* last = blocks_.empty() ? nullptr : &blocks_.back();
    // Wide text is read back as 16-bit units, so an odd end is skipped: with used at 5 it starts
    // at 6.
    qsizetype start = last ? last->used + ((even && last->used % 2) ? 1 : 0) : 0;
    if (!last || start + size > last->capacity) {
        if (blocks_.size() >= (size_t(1) << (32 - kOffsetBits)))
            throw DataSetError(QStringLiteral("The texts of one field are larger than a dataset can hold"));
        const qsizetype grown = last ? std::clamp(last->capacity * 2, kFirstBlock, kLargestBlock) : kFirstBlock;
        Block block;
        block.capacity = std::max(grown, size);
        block.data = std::make_unique_for_overwrite<char[]>(size_t(block.capacity));
        blocks_.push_back(std::move(block));
        last = &blocks_.back();
        start = 0;
    }
    if (bytes && size > 0)
        memcpy(last->data.get() + start, bytes, size_t(size));
    last->used = start + size;
    return (quint32(blocks_.size() - 1) << kOffsetBits) | quint32(start);
}

void TextArena::clear()
{
    if (blocks_.empty())
        return;
    blocks_.resize(1);
    blocks_.front().used = 0;
}

void TextArena::squeeze()
{
    if (blocks_.empty())
        return;
    Block& last = blocks_.back();
    if (last.used >= last.capacity)
        return;
    // The copy keeps the offsets, so positions stay valid, but pointers that at() gave into this
    // block do not.
    auto data = std::make_unique_for_overwrite<char[]>(size_t(std::max<qsizetype>(last.used, 1)));
    memcpy(data.get(), last.data.get(), size_t(last.used));
    last.data = std::move(data);
    last.capacity = last.used;
}

} // namespace prismara::dataset
