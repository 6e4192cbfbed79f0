#pragma once

class QString;

namespace prismara {

// Deletes every file and link in the folder. Links are removed as links,
// never followed, so nothing outside the folder is touched; sub-folders stay.
// Entries that cannot be deleted (in use elsewhere) are skipped. On the main
// thread, pending events are processed after each entry so a large folder
// does not freeze the window. Never throws. An empty name (which would mean
// the current folder) and the root folder are refused with a log line:
// false then, else true.
bool ClearFolder(const QString& folder) noexcept;
// ClearFolder(TempFolder()).
void ClearTempFolder() noexcept;

} // namespace prismara
