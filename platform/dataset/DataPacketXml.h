#pragma once
#include "platform/dataset/Delta.h"

#include <QByteArray>
#include <QString>

namespace prismara::dataset {

class ClientDataSet;

// The XML datapacket: DATAPACKET / METADATA (FIELDS/FIELD, PARAMS) / ROWDATA/ROW,
// one attribute per non-null value. Saving writes the dataset's rows as they
// stand (the change log is not carried); loading replaces fields and rows and
// leaves an empty change log. Malformed input throws DataSetError and leaves
// the dataset closed.
QByteArray saveDataPacketXml(const ClientDataSet& dataSet);
void loadDataPacketXml(ClientDataSet& dataSet, const QByteArray& xml);
void saveDataPacketXmlFile(const ClientDataSet& dataSet, const QString& fileName);
void loadDataPacketXmlFile(ClientDataSet& dataSet, const QString& fileName);

// A delta in the same format: each ROW carries RowState 4 (inserted),
// 2 (deleted, original values), or 1 (original) followed by 8 (changed values
// only; fields changed to null are listed in the row's NullFields attribute).
QByteArray saveDeltaXml(const Delta& delta);
Delta loadDeltaXml(const QByteArray& xml);

} // namespace prismara::dataset
