/*
 * Picks the bitmap file for a button, by the ordinal of its data action if asked to, and otherwise
 * by fragments of its component name. Candidates from both routes pass through FindGlyphFile,
 * which matches them to the real folder content without regard to case and gives an empty string
 * for a missing file. The name table is built once by the caller and handed back to
 * FindButtonGlyph, so one table can serve many buttons. Results are paths; no picture is loaded
 * here.
 */
#include "framework/skin/ButtonGlyphs.h"

#include "framework/core/AppPaths.h"
#include "framework/core/Language.h"

#include <QDir>
#include <QFileInfo>

#include <array>
#include <utility>

namespace prismara {

namespace {

// Row order matters, because the first fragment found in the name wins. The name btnDeletaAllItems
// also contains btnDel, and gets deleteAll.bmp rather than Delete2.bmp only because its own row
// stands earlier.
const std::array<std::pair<const char*, const char*>, 44> kNameTable{{
    {"btnpay", "payment.bmp"},
    {"btnGoto", "Goto.bmp"},
    {"btndown", "Downn.bmp"},
    {"btnUp", "Up.bmp"},
    {"btnFind", "Search.bmp"},
    {"btnDate", "Cal.bmp"},
    {"btnadd", "Add.bmp"},
    {"btndelete", "delete.bmp"},
    {"btn_del", "delete.bmp"},
    {"btncancel", "cancel2.bmp"},
    {"btn_cancel", "cancel2.bmp"},
    {"btnsave", "save.bmp"},
    {"btnRefresh", "Refresh2.bmp"},
    {"Exit", "Exit.bmp"},
    {"Close", "Exit.bmp"},
    {"Print", "Print.bmp"},
    {"btnOK", "Ok2.bmp"},
    {"btn_OK", "Ok2.bmp"},
    {"btn_Cancel", "cancel.bmp"},
    {"Add", "Add.bmp"},
    {"btnAdd", "Add.bmp"},
    {"Delete", "Delete2.bmp"},
    {"btnDeletaAllItems", "deleteAll.bmp"},
    {"btnDel", "Delete2.bmp"},
    {"btnClearAll", "Clear.bmp"},
    {"btnClear", "Clear.bmp"},
    {"find", "Search.bmp"},
    {"Search", "Search.bmp"},
    {"btn_Prev", "Up.bmp"},
    {"btn_Next", "Down.bmp"},
    {"btn_Jump", "Pick.bmp"},
    {"btn_Print", "Print.bmp"},
    {"btnEdit", "Edit.bmp"},
    {"btn_Edit", "Edit.bmp"},
    {"btn_Goto", "Edit.bmp"},
    {"btn_Month", "Month.bmp"},
    {"btnSMSEmail", "SMS.bmp"},
    {"btnFixAllNameAndCard", "OK4.bmp"},
    {"btnEnableAllEmp", "OK4.bmp"},
    {"btnDisableAll", "cancel2.bmp"},
    {"btnClearAllEmpCards", "cancel2.bmp"},
    {"btn_Details", "DocList.bmp"},
    {"btnEmplyeeList", "DocList.bmp"},
    {"btnChangeAll", "DocList.bmp"},
}};

// Buttons that keep their designed picture whatever their name says.
const std::array<const char*, 3> kExcluded{
    "btnc_ProgrammingAcroprint", "btnDelivery_Receipt", "btnc_Deleteemployeesphotos"};

// Left-to-right and right-to-left file of each action ordinal (0..12).
struct ActionGlyph {
    // Null on both sides means that the action has no standard glyph.
    const char* ltr;
    const char* rtl;
};
// Indexed directly by the ordinal, so the rows must stay in the order of the actions. Action 8
// gives left.bmp in a left-to-right interface and Next.bmp in an Arabic one.
const std::array<ActionGlyph, 13> kActionGlyphs{{
    {nullptr, nullptr},                 // user click
    {"save.bmp", "save.bmp"},           // save
    {"cancel2.bmp", "cancel2.bmp"},     // cancel
    {"Add.bmp", "Add.bmp"},             // add
    {nullptr, nullptr},                 // edit
    {"delete.bmp", "delete.bmp"},       // delete
    {nullptr, nullptr},                 // close form
    {"First.bmp", "Last.bmp"},          // first
    {"left.bmp", "Next.bmp"},           // prior
    {"Next.bmp", "left.bmp"},           // next
    {"Last.bmp", "First.bmp"},          // last
    {"Refresh2.bmp", "Refresh2.bmp"},   // refresh
    {nullptr, nullptr},                 // apply updates
}};

QString glyphPath(const char* fileName)
{
    // Joined without a separator, so the folder has to end in one.
    return ButtonsFolder() + QString::fromLatin1(fileName);
}

} // namespace

QString FindGlyphFile(const QString& fileName)
{
    if (fileName.isEmpty())
        return {};
    const QString folder = ButtonsFolder();
    const QFileInfo exact(folder + fileName);
    // An exact match avoids listing the folder, and it is preferred where two files differ only in
    // case.
    if (exact.isFile())
        return exact.filePath();
    const QDir dir(folder);
    if (!dir.exists())
        return {};
    // Among several names that differ only in case, the first in the listing is taken.
    for (const QString& entry : dir.entryList(QDir::Files | QDir::Hidden))
        if (entry.compare(fileName, Qt::CaseInsensitive) == 0)
            return folder + entry;
    return {};
}

QString StandardButtonGlyph(int action)
{
    // An ordinal outside 0 to 12 counts as an action without a glyph.
    if (action < 0 || action >= int(kActionGlyphs.size()))
        return {};
    const ActionGlyph& g = kActionGlyphs[size_t(action)];
    const char* file = IsArabicUi() ? g.rtl : g.ltr;
    // A null name must not reach glyphPath, which would return the bare folder, a path that is not
    // empty.
    return file ? glyphPath(file) : QString();
}

TarrButtonImgs BuildButtonGlyphTable()
{
    TarrButtonImgs table;
    table.reserve(int(kNameTable.size()));
    // The record holds path before fragment, the reverse of the name table's pairs. Both are
    // strings, so a swap would still compile.
    for (const auto& [fragment, file] : kNameTable)
        table.append({glyphPath(file), QString::fromLatin1(fragment)});
    return table;
}

QString FindButtonGlyph(const QString& buttonName, int action, bool withAction, const TarrButtonImgs& table)
{
    // A path names a file in the glyph folder; look it up there by its
    // name alone so that letter case does not matter.
    const auto existing = [](const QString& path) { return FindGlyphFile(QFileInfo(path).fileName()); };
    // If the action has no glyph or its file is missing, the search goes on by name.
    if (withAction) {
        const QString standard = StandardButtonGlyph(action);
        if (!standard.isEmpty()) {
            const QString found = existing(standard);
            if (!found.isEmpty())
                return found;
        }
    }
    // Compared with the whole name, and only after the action, so an excluded button can still
    // receive its action's glyph.
    for (const char* excluded : kExcluded)
        if (buttonName.compare(QLatin1String(excluded), Qt::CaseInsensitive) == 0)
            return {};
    // An empty fragment would occur in every name, hence the test. The first matching row ends the
    // search even if its file is missing; later rows are not tried.
    for (const TbuttonImagesRec& row : table)
        if (!row.fragment.isEmpty() && buttonName.contains(row.fragment, Qt::CaseInsensitive))
            return existing(row.path);
    return {};
}

} // namespace prismara
