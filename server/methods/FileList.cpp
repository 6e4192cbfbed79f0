#include "server/methods/FileList.h"

namespace prismara {

int TFileListRecords::Append(qint32 autoNo, qint32 userId, std::shared_ptr<QFile> stream)
{
    records_.push_back(TFileList{autoNo, userId, std::move(stream)});
    // The index of the new last entry, so the first stream gets 0.
    return static_cast<int>(records_.size()) - 1;
}

bool TFileListRecords::Release(int index)
{
    if (index < 0 || index >= Count())
        return false;
    TFileList& r = records_[static_cast<size_t>(index)];
    // Drops this list's share only; the file object lives on while another holder has it.
    r.Stream.reset();
    r.AutoNo = -1;
    r.User_ID = -1;
    return true;
}

} // namespace prismara
