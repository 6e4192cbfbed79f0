#pragma once
#include "platform/dataset/FieldDef.h"
#include "platform/dataset/TypedColumn.h"

#include <QByteArray>
#include <QList>
#include <QVariantMap>
#include <functional>
#include <vector>

class QCborValue;

namespace prismara::dataset {

// The field list of a packet.
QList<FieldDef> readPacketFields(const QCborValue& v);

// A packet's integer: an integer as it is, a double only when it is a whole
// number in range, anything else the fallback (Qt's toInteger casts any
// double, out of range too).
qint64 packetInteger(const QCborValue& v, qint64 fallback = 0);

// The length in bytes of the CBOR item the bytes begin with; -1 when it has
// not fully arrived. Throws DataSetError on a malformed item head or nesting
// deeper than the packets have. Qt's QCborValue::fromCbor must only be given
// a whole item: a cut one can crash it.
qsizetype wholeItemLength(const QByteArray& bytes);

// Reads a dataset packet (see WirePacket.h) from pieces of bytes into typed
// columns, one per field of the packet, without a QCborValue or a QVariant
// per value. Only whole rows are read: the bytes of a row that has not fully
// arrived wait for the next piece. Values are coerced to the field types as
// coerceValue does. Throws DataSetError on malformed bytes.
class PacketParser {
public:
    // Once the fields are read, before any row.
    std::function<void(const QList<FieldDef>& fields)> onHeader;
    // After each row, with its slot in columns().
    std::function<void(qsizetype row)> onRow;

    void feed(const char* data, qsizetype size);
    // Throws DataSetError when the packet has not ended.
    void finish();

    const QList<FieldDef>& fields() const { return fields_; }
    const QVariantMap& params() const { return params_; }
    std::vector<TypedColumn>& columns() { return columns_; }
    qsizetype rowCount() const { return rows_; }
    // Drops the rows read so far (a reader that passes each row on).
    void dropRows();

private:
    enum class Phase { MapHead, Entry, Rows, Done };

    // Reads what it can of the bytes; gives how many it used.
    qsizetype parse(const char* data, qsizetype size);
    void decodeRows(const char* data, qsizetype length, qsizetype count);
    void startRows();

    Phase phase_ = Phase::MapHead;
    std::vector<char> buffer_;     // bytes of a row (or header item) not complete yet
    qint64 entriesLeft_ = -1;      // of the packet's map; -1 when it ends with a break
    qint64 rowsLeft_ = -1;         // of the rows array; -1 when it ends with a break
    bool kindSeen_ = false;
    bool rowsSeen_ = false;
    QList<FieldDef> fields_;
    QVariantMap params_;
    std::vector<TypedColumn> columns_;
    qsizetype rows_ = 0;
    qsizetype rowsHead_ = 0;                 // where the rows list's head is in rowsHeadIn_
    const char* rowsHeadIn_ = nullptr;       // the bytes being read, while its rows come next
    QByteArray scratch_;                     // rows behind a list head of their own
    std::vector<char> text_;       // one text value's UTF-8 bytes, reused
};

} // namespace prismara::dataset
