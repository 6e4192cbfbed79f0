#pragma once
#include <QList>
#include <QString>

namespace prismara {

// One row of the name table: a fragment of a component name and the glyph
// file it stands for (full path in the glyph folder).
struct TbuttonImagesRec {
    QString path;
    QString fragment;
};
using TarrButtonImgs = QList<TbuttonImagesRec>;

// Glyphs are bitmaps in ButtonsFolder(); names are matched without regard to
// case, since the files were named on a system that ignored it.

// The file of `fileName` in the glyph folder whatever its letter case, or
// empty when there is none.
QString FindGlyphFile(const QString& fileName);

// The standard glyph of a data action (its ordinal in the data-action
// enumeration: 1 save ... 11 refresh) for the application's direction; the
// navigation arrows swap in right-to-left. Empty when the action has none.
QString StandardButtonGlyph(int action);

// The 44 rows of the name table, with full paths.
TarrButtonImgs BuildButtonGlyphTable();

// The glyph of a button: by its data action first (withAction), then by the
// first row of `table` whose fragment occurs in the name. Empty when nothing
// matches or the file is missing; never throws.
QString FindButtonGlyph(const QString& buttonName, int action, bool withAction, const TarrButtonImgs& table);

} // namespace prismara
