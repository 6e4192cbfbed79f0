#pragma once
// The Amano employee and finger files the setup exchanges with a terminal,
// as text: the employee list wdda.wts, the user file's decoded text and the
// finger templates <ID>_<finger>.s10. Identifiers and finger numbers taken
// from these files are digits only, so no name from a terminal becomes a
// path; a comma in a name never adds a field.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace prismara::amano {

// One spelling of each file name, on the terminal and in Clock-Data.
inline constexpr const char kEmployeeFile[] = "wdda.wts";
inline constexpr const char kUserFile[] = "wdgl.wds";
inline constexpr const char kUserText[] = "wdgl.Txt"; // the decoded user file
inline constexpr const char kFingerExt[] = ".s10";
inline constexpr const char kHeader[] = "#WDDA$,xh,bh-NO,xm-Name,mm,gl,sr,zp,kh,zw,mj-1";

struct Employee {
    QString id;
    QString name;
};

// The decoded name of a fetched file: its extension becomes ".Txt".
QString DecodedName(const QString& fileName);

// The employee list: the header and one line per employee whose ID is
// digits only (the others are returned in `skipped`), CR LF line ends.
QString EmployeeFileText(const QList<Employee>& employees, QStringList* skipped = nullptr);
// A name fit for a comma-separated field: commas and line breaks become blanks.
QString FieldText(const QString& name);

// Finger records of the decoded user file: (ID, finger) of each line whose
// third field is "af" (any case), ID digits only and finger 0..9.
QList<QPair<QString, int>> FingerRecords(const QString& userText);
QString FingerFileName(const QString& id, int finger);

// Field 9 of every employee line: character n is "1" when the finger file
// <ID>_<n>.s10 is in `folder`.
QString MarkFingerFlags(const QString& employeeText, const QString& folder);
// Field 4 of every employee line: field 4 of the last "um" line of the user
// text for that ID, empty when none.
QString MergeUmValues(const QString& employeeText, const QString& userText);

// Lines of a text, CR LF or LF, empty lines dropped.
QStringList TextLines(const QString& text);

} // namespace prismara::amano
