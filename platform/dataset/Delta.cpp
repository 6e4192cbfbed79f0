/*
 * Finds a field by name, ignoring case; the first match wins, -1 means none.
 */
#include "platform/dataset/Delta.h"

namespace prismara::dataset {

int Delta::fieldIndex(const QString& name) const
{
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace prismara::dataset
