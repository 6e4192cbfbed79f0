#pragma once
#include <QtGlobal>
#include <memory>
#include <vector>

namespace prismara::dataset {

// The bytes of a text column's values, in blocks that never move: a value is
// found by one 32-bit position (block and offset). Growing never copies what
// is stored, which matters when a load fills fresh memory at full speed.
// Blocks start small (a dataset of a few rows stays small) and double up to
// 1 MB; a text larger than that gets a block of its own.
class TextArena {
public:
    // Room for size bytes (copied from bytes when not null), on an even
    // offset when even; throws DataSetError past about 4 GB.
    quint32 place(const char* bytes, qsizetype size, bool even);
    char* at(quint32 position) { return blocks_[position >> kOffsetBits].data.get() + (position & kOffsetMask); }
    const char* at(quint32 position) const
    {
        return blocks_[position >> kOffsetBits].data.get() + (position & kOffsetMask);
    }
    void clear();
    // Gives back the unused end of the last block.
    void squeeze();

private:
    static constexpr int kOffsetBits = 20;
    static constexpr quint32 kOffsetMask = (quint32(1) << kOffsetBits) - 1;
    static constexpr qsizetype kFirstBlock = 4096;
    static constexpr qsizetype kLargestBlock = qsizetype(1) << kOffsetBits;

    struct Block {
        std::unique_ptr<char[]> data;
        qsizetype used = 0;
        qsizetype capacity = 0;
    };
    std::vector<Block> blocks_;
};

} // namespace prismara::dataset
