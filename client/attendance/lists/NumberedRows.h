#pragma once
// Adding rows whose key is the table's next free number: two clients may ask
// for the same number, so the one whose apply clashes asks again.
#include <QString>
#include <functional>

namespace prismara {

namespace dataset { class ClientDataSet; }

// Appends a row keyed by Get_Next_ID(table, keyField, scope), lets fill set
// the other columns, applies it through the provider and re-reads the rows.
// Answers the key; throws with the server's text when the apply fails for
// another reason than a taken key (nothing stays pending then).
int AddNumberedRow(dataset::ClientDataSet& dataSet, const QString& provider, const QString& table,
                   const QString& keyField, const QString& scope, const std::function<void()>& fill);

// Sets the current row's columns and applies them; on failure the change is
// undone and the error raised.
void UpdateCurrentRow(dataset::ClientDataSet& dataSet, const QString& provider,
                      const std::function<void()>& change);

} // namespace prismara
