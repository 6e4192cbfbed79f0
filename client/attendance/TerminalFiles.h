#pragma once
// The terminal folders under the program folder and the transaction-file
// operations the readers use, named in the program folder.

#include "platform/terminals/TransFiles.h"

#include <QString>

namespace prismara {

using terminals::TEmp_Trans_Rec;
using terminals::CountFileLines;
using terminals::IsDigitsOnly;
using terminals::WriteTransLine;

QString TransFolder();     // AppFolder() + "Trans/"
QString ProgTransFolder(); // AppFolder() + "ProgTrans/"
QString PhotoFolder();     // AppFolder() + "Photo/"
QString ClockDataFolder(); // AppFolder() + "Clock-Data/"

// Creates the four folders when missing; false when one cannot be made.
bool EnsureTerminalFolders();

// A new transaction file name in the Trans folder (see NewTransFileNameIn);
// the file is created, so no other reader or monitor gets the same name.
QString NewTransFileName(const QString& base);

// Trans/<YYYYMMDD>_<HHMM without leading zeros> for the current minute.
QString TransStem();

// A transaction file of its own (created, empty) for one terminal's read in
// one poll cycle: readers that clear their output file first clear only
// this one, never the file another terminal's punches wait in.
QString NewTerminalReadFile();
// Removes a file that holds nothing; a file with lines stays.
void RemoveIfEmpty(const QString& fileName);

} // namespace prismara
