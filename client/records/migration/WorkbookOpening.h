#pragma once
// Opening a workbook for the "Migrate Data" page. The whole file is read
// before its sheets are listed, which takes a while for a large one: the
// read runs on a worker thread, and when it lasts more than a moment a
// progress box with Cancel stands over the window, which stays live.
#include "client/records/migration/MigrationSource.h"

#include <memory>

class QWidget;

namespace prismara {

// As OpenWorkbookSource; throws WorkbookCancelled when the operator cancels.
std::unique_ptr<MigrationSource> OpenWorkbookInBackground(QWidget* owner, const QString& fileName);

} // namespace prismara
