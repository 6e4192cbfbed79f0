#pragma once
// The employee's card: the shipped "Employees.fr3" filled with the
// employee's row (names of the six codes and both photos) and put out
// through the client's one card print sequence, so the server judges the
// print, counts it and writes its audit row.
#include "client/records/printing/CardPrintService.h"

#include <QString>

namespace prismara {

// The joined employee row with both photos, for the card.
QString EmployeeCardSelect(qlonglong empId);

// Prints employee empId's card through port. A missing report file or
// employee comes back as the outcome's error, nothing printed or counted.
CardPrintOutcome PrintEmployeeCard(qlonglong empId, CardPrintPort& port);

} // namespace prismara
