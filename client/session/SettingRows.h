#pragma once
#include <QString>
#include <functional>
#include <vector>

namespace prismara {

// One client row of the Settings table and the record field it fills.
struct SettingRow {
    int id;
    QString name;                               // Setting_name when the loader creates the row
    QString saveName;                           // Setting_name when the saver creates it
    QString defaultText;
    std::function<void(const QString&)> load;   // text as stored -> field
    std::function<QString()> save;              // field -> text as stored
};

// Rows 109..141 over GeneralSetup.
std::vector<SettingRow> GeneralSettingRows();
// Rows 517..531 over the theme record; derived values are fixed up by
// ThemeRowsLoaded() after a load.
std::vector<SettingRow> ThemeSettingRows();
void ThemeRowsLoaded();

} // namespace prismara
