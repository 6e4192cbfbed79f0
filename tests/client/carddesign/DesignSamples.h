#pragma once
// A two-sided design with one element of each kind, and the helpers the
// card design tests share.
#include "client/carddesign/CardDesign.h"

#include <QString>

namespace prismara::testing {

// Writes a small solid picture and returns its path.
QString WriteSamplePicture(const QString& folder, const QString& name, QColor color, QSize size = QSize(40, 30));

// Front: background, logo, footer, data picture, QR over three columns,
// barcode, data field and fixed text; back: background, footer, fixed text.
// assetFolder receives the asset pictures.
CardDesign EightKindDesign(const QString& assetFolder);

// A record as stored elements compare: the kind as its canonical text, and
// what only the reader fills (view description and hint, picture files,
// kind flags, the back flag) cleared.
TObject_Data Comparable(TObject_Data record);

} // namespace prismara::testing
