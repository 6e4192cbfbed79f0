// Rows a client uploads for a table load, read in place on the server.
#include "platform/dataset/DataSetError.h"
#include "server/tableschema/UploadRows.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace prismara;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        UploadRowReader reader(bytes);
        QVector<UploadValue> row;
        while (reader.next(row)) {
            // An error from variant() is caught per value, so one refused value does not hide the
            // values and rows behind it. An error from building the reader or from next() goes to
            // the outer handler and ends the input.
            for (const UploadValue& v : row) {
                v.isBlank();
                v.isNumberOrBlank();
                try {
                    v.variant();
                } catch (const dataset::DataSetError&) {
                }
            }
        }
    } catch (const dataset::DataSetError&) {
    }
    return 0;
}
