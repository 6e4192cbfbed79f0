#pragma once
// The pictures a data-entry form has already fetched or converted, so that
// showing a record again, or printing its card, does not fetch its stored
// files again. Lives as long as the form's loaded table.
#include <QList>
#include <QString>

namespace prismara {

struct TImage_List {
    int AutoNo = 0;          // the record (0 for a design asset)
    int Rep_ID = 0;          // the design (0 for a record picture)
    QString AssetName;       // "Logo_Pict", "Footer_Page1", "Footer_Page2" or empty
    QString StoredName;      // the stored file named by the record's text field
    QString LocalFile;       // the local copy, converted to BMP
};

class PictureCache {
public:
    // With a non-zero repId: the entry of that asset and design; otherwise
    // the entry of that record and stored name. Only entries whose local
    // file still exists count; the last one wins. Empty when none.
    QString FindPictureCacheEntry(const QString& assetName, int repId, int autoNo, const QString& storedName) const;
    // Adds an entry, or renews the local file of an existing one.
    void AddPictureCacheEntry(int autoNo, const QString& storedName, const QString& assetName, int repId,
                              const QString& localFile);
    void clear() { entries_.clear(); }
    int size() const { return int(entries_.size()); }

private:
    QList<TImage_List> entries_;
};

} // namespace prismara
