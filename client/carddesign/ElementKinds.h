#pragma once
// The eight element kinds and what each can do, so dialogs and painters ask
// the kind instead of testing flags and kind texts everywhere.
#include "client/carddesign/CardElement.h"

#include <optional>

namespace prismara {

enum class CardElementKind { Field, TextOnly, Image, Footer, Logo, QRCode, Barcode, Background };

struct ElementAbilities {
    bool drawsText = false;      // a text element (font, text colour, alignment)
    bool drawsPicture = false;   // a picture element (stretch, centre, aspect)
    bool drawsCode = false;      // a QR code or barcode filled at print time
    bool hasFrame = false;       // a border is stored
    bool readsColumn = false;    // its Name names data column(s)
    bool manyColumns = false;    // several columns joined by "|"
    bool isAsset = false;        // a picture stored in the design row
};

ElementAbilities AbilitiesOf(CardElementKind kind);

// The kind of a record: its kind flag when one is set, else its Kind text
// (a "Text" with a Name is a data field). Nothing for an unknown text.
std::optional<CardElementKind> KindOfElement(const TObject_Data& record);
// Sets exactly one kind flag.
void SetKindFlags(TObject_Data& record, CardElementKind kind);
// The Kind text the designer gives the kind.
QString KindTextOf(CardElementKind kind);

} // namespace prismara
