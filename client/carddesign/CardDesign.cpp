/*
 * Builds the names card designs are stored under and maps each design asset to its column and its
 * element name. The two maps spell some assets differently, so they are not interchangeable;
 * AssetOfName inverts the element-name map.
 */
#include "client/carddesign/CardDesign.h"

namespace prismara {

QString FitDesignName(const QString& name)
{
    return name.left(kMaxDesignNameLength);
}

QString CopyDesignName(const QString& name)
{
    // The prefix takes 7 characters, so a name longer than 43 loses its end.
    return FitDesignName(QStringLiteral("CopyOf ") + name);
}

QString DefaultDesignName(const QString& tableName, int repId)
{
    // Keep the number whole: cut the table name, never the "_" + Rep_ID.
    const QString suffix = QStringLiteral("_%1").arg(repId);
    // With Rep_ID 123 the suffix "_123" takes 4 characters, leaving at most 46 for the table name.
    return tableName.left(kMaxDesignNameLength - int(suffix.size())) + suffix;
}

QString AssetColumn(DesignAsset asset)
{
    switch (asset) {
    case DesignAsset::Logo: return QStringLiteral("Logo_Pict");
    case DesignAsset::FrontFooter: return QStringLiteral("Footer_Page1");
    case DesignAsset::BackFooter: return QStringLiteral("Footer_Page2");
    case DesignAsset::FrontBackground: return QStringLiteral("Background");
    case DesignAsset::BackBackground: return QStringLiteral("Background2");
    }
    return {};
}

QString AssetElementName(DesignAsset asset)
{
    switch (asset) {
    case DesignAsset::Logo: return AssetName::Logo;
    case DesignAsset::FrontFooter: return AssetName::FrontFooter;
    case DesignAsset::BackFooter: return AssetName::BackFooter;
    case DesignAsset::FrontBackground: return AssetName::FrontBackground;
    case DesignAsset::BackBackground: return AssetName::BackBackground;
    }
    return {};
}

std::optional<DesignAsset> AssetOfName(const QString& name)
{
    // The cast relies on the enumerators running from 0 to kDesignAssetCount - 1.
    for (int i = 0; i < kDesignAssetCount; ++i)
        if (name.compare(AssetElementName(DesignAsset(i)), Qt::CaseInsensitive) == 0)
            return DesignAsset(i);
    return std::nullopt;
}

} // namespace prismara
