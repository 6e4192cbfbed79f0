#pragma once
// The element dialog's choices as plain rules, so tests drive them without a
// window: the kind list, border and alignment lists, barcode types, which
// control groups a kind shows, and the checks made before OK.
#include "client/carddesign/CardElement.h"
#include "client/carddesign/ElementKinds.h"

#include <QStringList>

namespace prismara {

// The kinds in the order of the dialog's "Field type" list.
const std::vector<CardElementKind>& DialogKinds();
int DialogKindIndex(CardElementKind kind);

// Border style list position <-> stored pen style (position 0 is no border).
int BorderStyleOfPosition(int position);
int PositionOfBorderStyle(int penStyle);
QStringList BorderStyleItems();

// Align list position <-> stored Align; -1 for a value the list lacks.
int AlignOfPosition(int position);
int PositionOfAlign(int align);

// The barcode type names of the barcode view, in list order.
const QStringList& BarcodeTypeNames();
// The position of a name, compared without regard to case; 0 when unknown or empty.
int BarcodeTypeIndex(const QString& name);

// Which groups of the dialog a kind shows.
struct KindControls {
    bool sample = false;        // the text sample
    bool fieldList = false;     // the column check list
    bool label = false;         // the "Field Label" edit
    bool picture = false;       // the picture preview and its button
    bool barcodeType = false;
    bool border = false;
    bool font = false;          // font, colours, style, alignment, text options
    bool rotation = false;
};
KindControls ShowControlsForKind(CardElementKind kind);

// Name of the checked columns in list order joined by "|"; a barcode keeps the first.
QString JoinCheckedColumns(const QStringList& checked, CardElementKind kind);

// The columns the dialog offers: all of them when both settings allow it,
// else without the system columns.
QStringList OfferedColumns(const QStringList& columns, bool showAllTableFields, bool showAllCardDesignData);

// Empty when the choice may be confirmed, else the message (in the
// interface language).
QString ElementChoiceError(CardElementKind kind, bool hasPicture, const QString& name, const QString& label,
                           bool sideChosen);

} // namespace prismara
