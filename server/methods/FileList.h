#pragma once
// The streams a session handed out, by index. The list never shrinks: an
// index stays valid for the session, and FreeFileList only releases the
// stream and marks the record.
#include <QFile>
#include <memory>
#include <vector>

namespace prismara {

struct TFileList {
    qint32 AutoNo = 0;   // the record the stream belongs to; -1 once released
    qint32 User_ID = 0;  // the user it went to; -1 once released
    std::shared_ptr<QFile> Stream;
};

class TFileListRecords {
public:
    int Append(qint32 autoNo, qint32 userId, std::shared_ptr<QFile> stream);
    // False for an index outside the list.
    bool Release(int index);
    int Count() const { return static_cast<int>(records_.size()); }
    const TFileList& At(int index) const { return records_.at(static_cast<size_t>(index)); }

private:
    std::vector<TFileList> records_;
};

} // namespace prismara
