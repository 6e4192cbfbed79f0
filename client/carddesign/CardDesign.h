#pragma once
// A card design as the designer holds it: two surfaces with their elements
// in surface order (first is bottom-most), and the five asset picture files.
#include "client/carddesign/CardElement.h"

#include <QColor>
#include <QSize>

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace prismara {

namespace report {
class TfrxReport;
}

struct CardSide {
    QSize Size;                          // surface pixels
    bool UseColor = false;               // the side's "Background Color" box
    QColor Color;                        // stored only when UseColor
    std::vector<TObject_Data> Elements;  // surface order
    bool operator==(const CardSide&) const = default;
};

// The design assets in storing order.
enum class DesignAsset { Logo, FrontFooter, BackFooter, FrontBackground, BackBackground };
inline constexpr int kDesignAssetCount = 5;

struct CardDesign {
    CardSide Front;
    CardSide Back;
    // Full paths of the asset picture files; empty when the design has none.
    std::array<QString, kDesignAssetCount> AssetFiles;

    QString& assetFile(DesignAsset asset) { return AssetFiles[std::size_t(asset)]; }
    const QString& assetFile(DesignAsset asset) const { return AssetFiles[std::size_t(asset)]; }
    void clear() { *this = CardDesign{}; }

    // The stored report the design was read from, kept when it holds more
    // than the surfaces show (bands other than the card's, as in a list
    // design): a save writes the surfaces into its card bands and keeps
    // everything else as it was.
    std::shared_ptr<const report::TfrxReport> Source;
    // Why a save would lose part of the stored report; empty when it would not.
    QString ReadOnlyReason;
};

// Page choices of the design row that the report file carries.
struct DesignPageChoices {
    int PaperType = 1;        // front: 1 portrait, 0 landscape
    int PaperType2 = 1;       // back
    int DuplexType = 0;       // 0 none, 1 vertical, 2 horizontal, 3 simplex
    QString QrSeparator = QStringLiteral(";");
    // The row sets the orientation and duplex; otherwise a kept report
    // (CardDesign::Source) keeps its pages' own.
    bool FromRow = true;
};

// Design names fit the schema's Report_Name column.
inline constexpr int kMaxDesignNameLength = 50;
// Cut to the column width.
QString FitDesignName(const QString& name);
// "CopyOf " + name, cut to the column width.
QString CopyDesignName(const QString& name);
// The name the save gives an unnamed design: table name, "_" and Rep_ID.
QString DefaultDesignName(const QString& tableName, int repId);

// The asset column of the design row and the asset name on the surface.
QString AssetColumn(DesignAsset asset);
QString AssetElementName(DesignAsset asset);
// The asset a name stands for (compared without regard to case; "Logo" and "logo" alike).
std::optional<DesignAsset> AssetOfName(const QString& name);

} // namespace prismara
