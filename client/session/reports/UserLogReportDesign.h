#pragma once
// The design of the shipped audit log reports ("UserLog.fr3" right to left,
// "eUserLog.fr3" left to right). The files in resources/reports are saved
// from this design; a test keeps the two in step.
namespace prismara {

namespace report { class TfrxReport; }

// The report's dataset user name, bound to the viewer's list.
inline constexpr char kUserLogDataSet[] = "frxDBDataset1";

// A title, one title line of column captions per page, one line per row and
// a page number; Arabic captions and mirrored columns when arabic.
void BuildUserLogReport(report::TfrxReport& report, bool arabic);

} // namespace prismara
