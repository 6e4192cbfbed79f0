/*
 * Serves workbook sheets held in memory as a migration source. The file's suffix picks the reader,
 * and the questions about tables, columns and rows are then answered from its sheets without going
 * back to the file. Row 0 of a sheet gives the headings and the width, and the records start at
 * row 1. columns() and readRows() both take names from header(), so a name listed by the first is
 * found by the second.
 */
#include "client/records/migration/WorkbookSource.h"
#include "client/records/migration/MigrationSource.h"
#include "client/records/tabledesign/FieldList.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <stdexcept>

namespace prismara {

namespace {

// The design type of a column from its values: whole numbers, dates, times
// and truth values keep their kind; anything mixed or fractional is text.
SourceColumn InferColumn(const QString& name, const QList<QVariantList>& cells, int column)
{
    SourceColumn c;
    c.name = c.convertedName = name;
    // Negative until the first value is met.
    int kind = -1;
    int longest = 0;
    bool big = false;
    for (qsizetype r = 1; r < cells.size(); ++r) {
        // Rows may be shorter than the header; a missing cell counts as null.
        const QVariant v = column < cells.at(r).size() ? cells.at(r).at(column) : QVariant();
        // Blank cells say nothing about the type, so gaps do not turn a number or date column into
        // text.
        if (v.isNull() || (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty()))
            continue;
        // Measured for every kind of value, as a later one can still turn the column into text.
        longest = std::max(longest, int(v.toString().size()));
        int k = kText;
        switch (v.typeId()) {
        case QMetaType::LongLong: {
            const qlonglong n = v.toLongLong();
            // One value outside the signed 32-bit range, such as 3,000,000,000, is enough to make
            // a number column kBigNumber.
            big = big || n > 2147483647LL || n < -2147483648LL;
            k = kNumber;
            break;
        }
        case QMetaType::QDate: case QMetaType::QDateTime: k = kDate; break;
        case QMetaType::QTime: k = kTime; break;
        case QMetaType::Bool: k = kLogical; break;
        default: k = kText; break;
        }
        // The first value sets the kind and a different one makes it text: a number followed by a
        // date gives kText.
        kind = kind < 0 || kind == k ? k : kText;
    }
    // A column without values becomes text. A text size starts from at least 50 characters even if
    // the longest value is shorter.
    c.typeCode = kind < 0 ? kText : (kind == kNumber && big ? kBigNumber : kind);
    c.size = c.typeCode == kText ? SafeTextSize(std::max(50, longest)) : 0;
    return c;
}

class WorkbookSource : public MigrationSource {
public:
    explicit WorkbookSource(QList<Sheet> sheets) : sheets_(std::move(sheets)) {}

    QStringList tables() override
    {
        QStringList names;
        for (const Sheet& s : sheets_)
            names << s.name;
        return names;
    }

    QList<SourceColumn> columns(const QString& table) override
    {
        const Sheet& sheet = find(table);
        QList<SourceColumn> out;
        for (int i = 0; i < headerCount(sheet); ++i)
            out.append(InferColumn(header(sheet, i), sheet.cells, i));
        return out;
    }

    // The header is not counted; an empty sheet would give -1, hence the floor of 0.
    qint64 rowCount(const QString& table) override { return std::max<qint64>(0, find(table).cells.size() - 1); }

    void readRows(const QString& table, const QStringList& columnNames,
                  const std::function<bool(const QVariantList&)>& row) override
    {
        const Sheet& sheet = find(table);
        // Names are resolved once, before the first row is delivered, so an unknown column throws
        // with nothing handed over. Of two equal headings the first is taken.
        QList<int> indexes;
        for (const QString& name : columnNames) {
            int found = -1;
            for (int i = 0; i < headerCount(sheet) && found < 0; ++i)
                if (header(sheet, i) == name)
                    found = i;
            if (found < 0)
                throw std::runtime_error(QStringLiteral("The column %1 is not in %2.").arg(name, table).toStdString());
            indexes << found;
        }
        QVariantList values;
        for (qsizetype r = 1; r < sheet.cells.size(); ++r) {
            values.clear();
            const QVariantList& cells = sheet.cells.at(r);
            // Values follow the order of columnNames, not of the sheet, with null where the row is
            // too short.
            for (int i : indexes)
                values << (i < cells.size() ? cells.at(i) : QVariant());
            // The callback ends the reading early by returning false.
            if (!row(values))
                break;
        }
    }

private:
    // Names must match exactly, case included. The reference points into sheets_ and is good as
    // long as this source lives.
    const Sheet& find(const QString& table) const
    {
        for (const Sheet& s : sheets_)
            if (s.name == table)
                return s;
        throw std::runtime_error(QStringLiteral("The sheet %1 is not in the workbook.").arg(table).toStdString());
    }
    // The header row alone sets the width: cells of later rows beyond it are not listed as
    // columns.
    static int headerCount(const Sheet& sheet) { return sheet.cells.isEmpty() ? 0 : int(sheet.cells.first().size()); }
    // A column without a heading is called F and its number, as spreadsheet drivers do.
    static QString header(const Sheet& sheet, int i)
    {
        const QString text = sheet.cells.first().at(i).toString().trimmed();
        // A blank heading at index 2 becomes "F3".
        return text.isEmpty() ? QStringLiteral("F%1").arg(i + 1) : text;
    }

    QList<Sheet> sheets_;
};

} // namespace

std::unique_ptr<MigrationSource> OpenWorkbookSource(const QString& fileName,
                                                    const std::function<bool(qint64, qint64)>& progress)
{
    // Lower-cased, so "DATA.XLS" is accepted too.
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == u"xls")
        return std::make_unique<WorkbookSource>(ReadXlsWorkbook(fileName, progress));
    if (suffix == u"xlsx")
        return std::make_unique<WorkbookSource>(ReadXlsxWorkbook(fileName, progress));
    throw std::runtime_error("Only .xls and .xlsx workbooks can be opened.");
}

} // namespace prismara
