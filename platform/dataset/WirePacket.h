#pragma once
#include "platform/dataset/Delta.h"

#include <QByteArray>
#include <QCborStreamWriter>
#include <QDate>
#include <QVariantMap>
#include <functional>
#include <memory>

class QIODevice;

namespace prismara::dataset {

class ClientDataSet;

// The compact binary form of datasets and deltas on the wire: one CBOR map
// {"kind", "fields", "params", "rows"} whose rows array has indefinite length,
// so a packet is written row by row and read row by row.
//   field: {"name", "type" (fieldTypeName), "size", "decimals", "required", "readOnly", "updatable"}
//   dataset row: [value, ...] in field order
//   delta row: [kind (1 inserted, 2 modified, 3 deleted), original [..] or null, current [..] or null]
//   values: null, integer, double, bool, text (text, BCD, dates as ISO text), bytes (blobs)
class WirePacketWriter {
public:
    enum class Kind { DataSet, Delta };
    WirePacketWriter(QIODevice* out, Kind kind, const QList<FieldDef>& fields, const QVariantMap& params = {});
    ~WirePacketWriter();
    // Values are converted to the field types first (throws DataSetError naming the field).
    void writeRow(const QVector<QVariant>& values);
    void writeDeltaRow(const DeltaRow& row);
    void finish();

private:
    void writeValues(const QVector<QVariant>& values);
    QCborStreamWriter writer_;
    QList<FieldDef> fields_;
    bool finished_ = false;
};

// One value in its wire form, after coerceValue to the field's type.
void writeWireValue(QCborStreamWriter& w, const FieldDef& field, const QVariant& coerced);
// Texts and days as writeWireValue writes them, for writers that have them
// typed already.
void writeWireText(QCborStreamWriter& w, const QString& text);
void writeWireDay(QCborStreamWriter& w, QDate day);

QByteArray encodeDataSet(const ClientDataSet& dataSet);
// Replaces the dataset's fields and rows (change log empty). Throws DataSetError
// on a malformed packet and leaves the dataset closed.
void decodeDataSet(ClientDataSet& dataSet, QIODevice* in);
void decodeDataSet(ClientDataSet& dataSet, const QByteArray& packet);

// Reads a dataset packet row by row without building a dataset: header gets
// the fields once, then row gets each row's values (coerced to the field
// types) as soon as it is read. Throws DataSetError on a malformed packet.
void readDataSetRows(const QByteArray& packet, const std::function<void(const QList<FieldDef>&)>& header,
                     const std::function<void(const QVector<QVariant>&)>& row);
// True when the bytes begin like a binary packet (a CBOR map), false for
// anything else, an XML datapacket included.
bool looksLikeWirePacket(const QByteArray& head);

QByteArray encodeDelta(const Delta& delta);
Delta decodeDelta(const QByteArray& packet);

} // namespace prismara::dataset
