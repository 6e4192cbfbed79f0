// .xlsx workbooks: the zip container through libzip, the XML parts through
// QXmlStreamReader as they are inflated (workbook, relations, styles, shared
// strings, sheets). Names are matched without their namespace prefix.
#include "client/records/migration/SheetNumberFormats.h"
#include "client/records/migration/WorkbookLimits.h"
#include "client/records/migration/WorkbookSource.h"
#include "client/records/migration/XlsxPackage.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QTime>
#include <QXmlStreamReader>
#include <stdexcept>
#include <vector>

namespace prismara {

namespace {

// The reader's atEnd() is also true after an error, so a parsing loop ends the same way for a
// damaged part as for a complete one. Each loop over a part is followed by this check, or the
// damaged part would pass as a short one.
void Check(const QXmlStreamReader& xml, const char* part)
{
    if (xml.hasError())
        throw std::runtime_error(QStringLiteral("The workbook part %1 is damaged: %2")
                                     .arg(QLatin1String(part), xml.errorString())
                                     .toStdString());
}

// Compares local names, so "id" finds r:id. A missing attribute gives an empty view. The view
// borrows from the reader: use or copy it before reading on.
QStringView Attribute(const QXmlStreamReader& xml, QLatin1String name)
{
    for (const QXmlStreamAttribute& a : xml.attributes())
        if (a.name() == name)
            return a.value();
    return {};
}

// The text of the <t> elements below the current element, rich-text runs
// joined; phonetic guides (<rPh>) are not part of the text.
QString InnerText(QXmlStreamReader& xml)
{
    QString text;
    // Counts the open elements, starting with the current one. Reading a text or skipping a guide
    // consumes its end tag as well, so neither changes the depth. For an si holding r holding t it
    // goes 1, 2, 1, 0, and the loop stops just past the end of si.
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == u"t") {
                text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
            } else if (xml.name() == u"rPh") {
                xml.skipCurrentElement();
            } else {
                ++depth;
            }
        } else if (xml.isEndElement()) {
            --depth;
        }
    }
    return text;
}

struct Styles {
    QList<NumberKind> cellKinds;   // by the cell's style index (s)
    NumberKind kind(QStringView s) const
    {
        bool ok = false;
        const int i = s.isEmpty() ? 0 : s.toInt(&ok);
        // A cell without a style index uses style 0. An index that is no number or lies outside
        // the list falls back to a plain number.
        return (s.isEmpty() || ok) && i >= 0 && i < cellKinds.size() ? cellKinds.at(i) : NumberKind::Number;
    }
};

Styles ReadStyles(const XlsxPackage& zip, const QString& part)
{
    Styles styles;
    // Without a styles part the list stays empty, and every cell counts as a plain number.
    if (part.isEmpty() || !zip.contains(part))
        return styles;
    const auto device = zip.open(part);
    QXmlStreamReader xml(device.get());
    QHash<int, NumberKind> custom;
    // Elements named xf also occur in other lists, such as cellStyleXfs. Only those in cellXfs are
    // what a cell's style index counts, so taking in others would shift every index.
    bool inCellXfs = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement() && xml.name() == u"cellXfs")
            inCellXfs = false;
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"numFmt") {
            // The custom formats must be known before the xf entries that refer to them; the
            // format places numFmts ahead of cellXfs.
            custom.insert(Attribute(xml, QLatin1String("numFmtId")).toInt(),
                          FormatCodeKind(Attribute(xml, QLatin1String("formatCode")).toString()));
        } else if (xml.name() == u"cellXfs") {
            inCellXfs = true;
        } else if (inCellXfs && xml.name() == u"xf") {
            const int id = Attribute(xml, QLatin1String("numFmtId")).toInt();
            // A format code given in the workbook takes precedence over the built-in meaning of
            // the same id.
            styles.cellKinds << custom.value(id, BuiltInFormatKind(id));
            xml.skipCurrentElement();
        }
    }
    Check(xml, "styles");
    return styles;
}

constexpr qint64 kMaxSharedStringsBytes = 128LL * 1024 * 1024;

QStringList SharedStrings(const XlsxPackage& zip, const QString& part, const WorkbookLimits& limits)
{
    QStringList out;
    // With no table, any cell that refers to a shared text is later refused by
    // SheetReader::sharedString.
    if (part.isEmpty() || !zip.contains(part))
        return out;
    // Texts are held whole: a few compressed megabytes could inflate to a
    // text of gigabytes.
    const auto device = zip.open(part, kMaxSharedStringsBytes);
    QXmlStreamReader xml(device.get());
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"si") {
            if (out.size() >= limits.cells)
                RefuseTooManyCells();
            // Exactly one entry for each si, even an empty one, since cells refer to texts by
            // position.
            out << InnerText(xml);
        }
    }
    Check(xml, "sharedStrings");
    return out;
}

// A cell of type "d": ISO 8601 text.
QVariant IsoDateValue(const QString& raw, NumberKind kind)
{
    // Text that parses as neither date nor time is returned as it stands, so the content is not
    // lost.
    QString text = raw.trimmed();
    // Without the Z the text is parsed as plain clock time; it is labelled UTC below.
    if (text.endsWith(u'Z'))
        text.chop(1);
    // Without a T the text is a date or a time alone: "2024-03-05" gives a date, "13:30:00" a
    // time.
    if (!text.contains(u'T')) {
        const QDate date = QDate::fromString(text, Qt::ISODate);
        if (date.isValid())
            return date;
        const QTime time = QTime::fromString(text, Qt::ISODateWithMs);
        return time.isValid() ? QVariant(time) : QVariant(raw);
    }
    const QDateTime stamp = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!stamp.isValid())
        return raw;
    const QDateTime utc(stamp.date(), stamp.time(), Qt::UTC);
    if (kind == NumberKind::Time || kind == NumberKind::Elapsed)
        return utc.time();
    // Midnight counts as a date whatever the remaining formats say: "2024-03-05T00:00:00" becomes
    // 5 March 2024 without a time.
    if (kind == NumberKind::Date || utc.time() == QTime(0, 0))
        return utc.date();
    return utc;
}

struct WorkbookParts {
    // In workbook order. The part is empty when the sheet's relation id was not found, and
    // ReadXlsxWorkbook then leaves the sheet out.
    QList<QPair<QString, QString>> sheets;   // name, part
    QString sharedStrings;
    QString styles;
    bool date1904 = false;
};

QString PartOf(QStringView target)
{
    const QString t = target.toString();
    // Zip entries have no leading slash: "/xl/worksheets/sheet1.xml" loses it, while
    // "worksheets/sheet1.xml" is relative to the workbook and gains "xl/".
    return t.startsWith(u'/') ? t.mid(1) : QStringLiteral("xl/") + t;
}

WorkbookParts ReadWorkbookParts(const XlsxPackage& zip)
{
    WorkbookParts parts;
    QHash<QString, QString> targets;
    {
        // The relations come first because each sheet below is resolved to its part through
        // targets as it is met.
        const auto device = zip.open(QStringLiteral("xl/_rels/workbook.xml.rels"));
        QXmlStreamReader xml(device.get());
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement() || xml.name() != u"Relationship")
                continue;
            const QString part = PartOf(Attribute(xml, QLatin1String("Target")));
            targets.insert(Attribute(xml, QLatin1String("Id")).toString(), part);
            const QStringView type = Attribute(xml, QLatin1String("Type"));
            // Only the end of the type is compared, as the address before it differs between the
            // variants of the format.
            if (type.endsWith(u"/sharedStrings"))
                parts.sharedStrings = part;
            else if (type.endsWith(u"/styles"))
                parts.styles = part;
        }
        Check(xml, "workbook.xml.rels");
    }
    // Writers that leave the relation types out still use the usual names.
    if (parts.sharedStrings.isEmpty())
        parts.sharedStrings = QStringLiteral("xl/sharedStrings.xml");
    // These names are only guesses; ReadStyles and SharedStrings check that the part exists.
    if (parts.styles.isEmpty())
        parts.styles = QStringLiteral("xl/styles.xml");
    const auto device = zip.open(QStringLiteral("xl/workbook.xml"));
    QXmlStreamReader xml(device.get());
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"workbookPr") {
            const QStringView v = Attribute(xml, QLatin1String("date1904"));
            parts.date1904 = v == u"1" || v.compare(u"true", Qt::CaseInsensitive) == 0;
        } else if (xml.name() == u"sheet") {
            // The id is the relation id, not sheetId, which has a different local name.
            parts.sheets.append({Attribute(xml, QLatin1String("name")).toString(),
                                 targets.value(Attribute(xml, QLatin1String("id")).toString())});
        }
    }
    Check(xml, "workbook.xml");
    return parts;
}

// Reads one sheet; cells only as wide as the header row (nothing beyond it
// can be chosen) and never padded past the last value of a row.
class SheetReader {
public:
    // The references are kept, so their objects must outlive the reader. cellsLeft is drawn down
    // in place, which lets successive sheets share one budget.
    SheetReader(const QString& name, const QStringList& shared, const Styles& styles, bool date1904,
                const WorkbookLimits& limits, qint64& cellsLeft)
        : shared_(shared), styles_(styles), date1904_(date1904), limits_(limits), cellsLeft_(cellsLeft)
    {
        sheet_.name = name;
    }

    // Rows and cells are handled as their start tags arrive: startRow appends the row, and
    // readCell fills the last one. The sheet is moved out at the end, so a reader serves for one
    // call.
    Sheet read(QIODevice& device, const std::function<void(qint64)>& progress)
    {
        QXmlStreamReader xml(&device);
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            if (xml.name() == u"row") {
                startRow(xml);
                // True at 1, 257, 513 rows. A gap in the row numbers can jump over such a count,
                // so the reports are not evenly spaced.
                if (progress && sheet_.cells.size() % 256 == 1)
                    progress(xml.characterOffset());
            } else if (xml.name() == u"c" && !sheet_.cells.isEmpty()) {
                readCell(xml);
            }
        }
        Check(xml, "sheet");
        return std::move(sheet_);
    }

private:
    void startRow(QXmlStreamReader& xml)
    {
        // Rows may skip numbers: the missing ones are empty rows.
        bool ok = false;
        const qint64 r = Attribute(xml, QLatin1String("r")).toLongLong(&ok);
        // The r attribute counts from 1. With 3 rows held, r=7 gives index 6 and appends four
        // rows. A missing, repeated or backward number is taken as the next row, so rows already
        // read are never reopened.
        const qint64 row = ok && r > sheet_.cells.size() ? r - 1 : sheet_.cells.size();
        // Judged before the padding, so a huge row number is refused without memory being taken
        // for the gap.
        if (row >= limits_.rows)
            RefuseTooManyRows(sheet_.name, row);
        while (sheet_.cells.size() <= row)
            sheet_.cells.append(QVariantList());
        nextColumn_ = 0;
    }

    void readCell(QXmlStreamReader& xml)
    {
        const qint64 row = sheet_.cells.size() - 1;
        const QStringView ref = Attribute(xml, QLatin1String("r"));
        // A cell without a reference follows the one before it.
        const int column = ref.isEmpty() ? nextColumn_ : XlsxColumnIndex(ref.toString());
        // Also catches the -1 that XlsxColumnIndex returns for a reference it cannot read.
        if (column < 0 || column >= kWorkbookFormatColumns)
            RefuseTooManyColumns(sheet_.name, row, kWorkbookFormatColumns);
        nextColumn_ = column + 1;
        const QString type = Attribute(xml, QLatin1String("t")).toString();
        const NumberKind kind = styles_.kind(Attribute(xml, QLatin1String("s")));
        QString raw;
        bool hasValue = false, inlineText = false;
        // Every child is consumed with its end tag, so the first end of a c met here is that of
        // this cell, and read() goes on after it.
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == u"v") {
                raw = xml.readElementText();
                hasValue = true;
            } else if (xml.isStartElement() && xml.name() == u"is") {
                raw = InnerText(xml);
                hasValue = inlineText = true;
            } else if (xml.isStartElement()) {
                xml.skipCurrentElement();   // a formula, an extension
            } else if (xml.isEndElement() && xml.name() == u"c") {
                break;
            }
        }
        QVariant value;
        // Tested before the missing-value case: a shared text without its number is damage to
        // report, not an empty cell.
        if (type == u"s") {
            value = sharedString(raw, hasValue, row, column);
        } else if (!hasValue || type == u"e") {
            // Errors and cells without a value leave no entry; nextColumn_ has already moved past
            // them.
            return;
        } else if (type == u"b") {
            value = raw.trimmed() == u"1" || raw.trimmed().compare(u"true", Qt::CaseInsensitive) == 0;
        } else if (type == u"d") {
            value = IsoDateValue(raw, kind);
        } else if (type == u"str" || type == u"inlineStr" || inlineText) {
            // The last test covers inline text in a cell that does not declare its type.
            value = raw;
        } else if (!raw.isEmpty()) {
            bool ok = false;
            const double number = raw.toDouble(&ok);
            // Dates and times are stored as serial numbers, so the cell's format kind and the
            // workbook's date system decide what the number becomes. Text that is no number is
            // kept as text.
            value = ok ? SerialToValue(number, kind, date1904_) : QVariant(raw);
        }
        if (!value.isNull())
            store(row, column, value);
    }

    QString sharedString(const QString& raw, bool hasValue, qint64 row, int column) const
    {
        bool ok = false;
        const qint64 i = raw.trimmed().toLongLong(&ok);
        // Valid indexes run from 0 to size - 1. Anything else throws, since an empty cell would
        // hide the loss.
        if (hasValue && ok && i >= 0 && i < shared_.size())
            return shared_.at(i);
        const QString cell = CellName(row, column);
        throw std::runtime_error(
            (hasValue ? QStringLiteral("The workbook is damaged: cell %1 of the sheet \"%2\" refers to shared text "
                                       "\"%3\", and the workbook has %4 shared texts.")
                            .arg(cell, sheet_.name, raw.left(20))
                            .arg(shared_.size())
                      : QStringLiteral("The workbook is damaged: cell %1 of the sheet \"%2\" is a shared text without "
                                       "its number.")
                            .arg(cell, sheet_.name))
                .toStdString());
    }

    void store(qint64 row, int column, const QVariant& value)
    {
        // The first row fixes the width of the sheet, so it must be complete before later rows are
        // stored. If its last heading is in column 3, a value in column 4 of a later row is
        // dropped and costs no budget.
        if (row > 0 && column >= sheet_.cells.first().size())
            return;   // no heading: not a column that can be chosen
        // Takes effect in the first row only, as later rows are already held to its width.
        if (column >= limits_.columns)
            RefuseTooManyColumns(sheet_.name, row, column);
        QVariantList& cells = sheet_.cells.last();
        // Padding counts too: column 4 in a row of 2 cells adds 3. It is zero or less when cells
        // arrive out of order or twice; the slot then exists, and the later value replaces it.
        const qint64 added = column + 1 - cells.size();
        if (added > 0) {
            if (added > cellsLeft_)
                RefuseTooManyCells();
            cellsLeft_ -= added;
            while (cells.size() <= column)
                cells << QVariant();
        }
        cells[column] = value;
    }

    Sheet sheet_;
    const QStringList& shared_;
    const Styles& styles_;
    bool date1904_;
    const WorkbookLimits& limits_;
    qint64& cellsLeft_;
    int nextColumn_ = 0;
};

} // namespace

int XlsxColumnIndex(const QString& reference)
{
    int column = 0, letters = 0;
    for (const QChar c : reference) {
        const char16_t u = c.toUpper().unicode();
        if (u < u'A' || u > u'Z')
            break;
        // Base 26 with digits 1 to 26 and no zero: for "AB12", A gives 1 and B gives 1 * 26 + 2 =
        // 28, so the index is 27. The row digits end the loop.
        column = column * 26 + (u - u'A' + 1);
        // Three letters are the most accepted, which also keeps the sum small: ZZZ is index 18277.
        // The caller checks the format's own width.
        if (++letters > 3)
            return -1;
    }
    return letters == 0 ? -1 : column - 1;
}

QList<Sheet> ReadXlsxWorkbook(const QString& fileName, const WorkbookProgress& progress)
{
    const WorkbookLimits limits = CurrentWorkbookLimits();
    XlsxPackage zip(fileName);
    const WorkbookParts parts = ReadWorkbookParts(zip);
    const Styles styles = ReadStyles(zip, parts.styles);
    const QStringList shared = SharedStrings(zip, parts.sharedStrings, limits);

    // All sheets are opened before any is parsed, so the total for progress is known from the
    // start and a missing part fails early. Declared after zip, the devices are destroyed before
    // the archive they read from.
    std::vector<std::unique_ptr<QIODevice>> devices;
    QStringList names;
    qint64 total = 0;
    for (const auto& [name, part] : parts.sheets) {
        // Such a sheet is left out without an error. Its name is skipped as well, which keeps
        // names and devices parallel.
        if (part.isEmpty() || part.contains(QStringLiteral("..")))
            continue;
        devices.push_back(zip.open(part));
        names << name;
        total += devices.back()->size();
    }
    qint64 cellsLeft = limits.cells;
    qint64 done = 0;
    QList<Sheet> out;
    for (std::size_t i = 0; i < devices.size(); ++i) {
        SheetReader reader(names.at(qsizetype(i)), shared, styles, parts.date1904, limits, cellsLeft);
        const auto step = [&](qint64 offset) {
            // The offset counts characters, not bytes, so it is only an estimate within the sheet;
            // the cap keeps it from passing the total.
            if (progress && !progress(std::min(total, done + offset), total))
                throw WorkbookCancelled();
        };
        out.append(reader.read(*devices.at(i), progress ? std::function<void(qint64)>(step) : nullptr));
        // Adds the sheet's declared size, which corrects the estimate before the next sheet
        // starts.
        done += devices.at(i)->size();
    }
    // The answer is ignored, as everything has been read and there is nothing left to cancel.
    if (progress)
        progress(total, total);
    return out;
}

} // namespace prismara
