/*
 * Keeps a plain list of local picture files and searches it by one of two keys, chosen by whether
 * a design number is given.
 */
#include "client/records/pictures/PictureCache.h"

#include <QFile>

namespace prismara {

namespace {

bool Matches(const TImage_List& e, const QString& assetName, int repId, int autoNo, const QString& storedName)
{
    // A non-zero repId ignores autoNo and storedName; with zero, assetName plays no part.
    if (repId != 0)
        return e.Rep_ID == repId && e.AssetName == assetName;
    return e.AutoNo == autoNo && e.StoredName == storedName;
}

} // namespace

QString PictureCache::FindPictureCacheEntry(const QString& assetName, int repId, int autoNo,
                                            const QString& storedName) const
{
    for (auto it = entries_.crbegin(); it != entries_.crend(); ++it)
        if (Matches(*it, assetName, repId, autoNo, storedName) && QFile::exists(it->LocalFile))
            return it->LocalFile;
    return {};
}

void PictureCache::AddPictureCacheEntry(int autoNo, const QString& storedName, const QString& assetName, int repId,
                                        const QString& localFile)
{
    for (TImage_List& e : entries_)
        if (Matches(e, assetName, repId, autoNo, storedName)) {
            // Only the path is replaced, which also revives an entry whose file has vanished; the
            // former file is not deleted.
            e.LocalFile = localFile;
            return;
        }
    entries_.append(TImage_List{autoNo, repId, assetName, storedName, localFile});
}

} // namespace prismara
