/*
 * Picks the text of a caught exception by its dynamic type, so callers can catch std::exception
 * alone; other types fall back to what(), read as UTF-8.
 */
#include "server/methods/ExceptionText.h"
#include "platform/dataset/DataSetError.h"
#include "platform/rpc/RpcError.h"
#include "platform/sql/SqlError.h"

namespace prismara {

QString ExceptionText(const std::exception& e)
{
    if (const auto* s = dynamic_cast<const sql::SqlError*>(&e))
        return s->message();
    if (const auto* r = dynamic_cast<const rpc::RpcError*>(&e))
        return r->message();
    if (const auto* d = dynamic_cast<const dataset::DataSetError*>(&e))
        return d->message();
    return QString::fromUtf8(e.what());
}

} // namespace prismara
