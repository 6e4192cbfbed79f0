// .xlsx workbooks: the zip container through libzip, the sheet XML through
// QXmlStreamReader (workbook, relations, shared strings, sheets).
#include "client/records/migration/WorkbookSource.h"

#include <QFile>
#include <QHash>
#include <QXmlStreamReader>
#include <cmath>
#include <stdexcept>
#include <zip.h>

namespace prismara {

namespace {

class ZipArchive {
public:
    explicit ZipArchive(const QString& fileName)
    {
        int error = 0;
        archive_ = zip_open(QFile::encodeName(fileName).constData(), ZIP_RDONLY, &error);
        if (!archive_)
            throw std::runtime_error("The file is not an Excel workbook (.xlsx) that can be read.");
    }
    ~ZipArchive() { zip_discard(archive_); }
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    bool contains(const QString& name) const { return zip_name_locate(archive_, name.toUtf8().constData(), 0) >= 0; }

    QByteArray read(const QString& name) const
    {
        zip_stat_t stat;
        zip_stat_init(&stat);
        const QByteArray n = name.toUtf8();
        if (zip_stat(archive_, n.constData(), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
            throw std::runtime_error(("The workbook lacks " + n).toStdString());
        if (stat.size > 512ull * 1024 * 1024)
            throw std::runtime_error("A part of the workbook is too large.");
        zip_file_t* file = zip_fopen(archive_, n.constData(), 0);
        if (!file)
            throw std::runtime_error(("The workbook part " + n + " cannot be opened").toStdString());
        QByteArray data(qsizetype(stat.size), Qt::Uninitialized);
        const zip_int64_t got = zip_fread(file, data.data(), stat.size);
        zip_fclose(file);
        if (got != zip_int64_t(stat.size))
            throw std::runtime_error(("The workbook part " + n + " cannot be read").toStdString());
        return data;
    }

private:
    zip_t* archive_ = nullptr;
};

void Check(const QXmlStreamReader& xml, const char* part)
{
    if (xml.hasError())
        throw std::runtime_error(QStringLiteral("%1: %2").arg(QLatin1String(part), xml.errorString()).toStdString());
}

// Text of <t> elements below the current element (rich text runs joined).
QString InnerText(QXmlStreamReader& xml)
{
    QString text;
    const QStringView end = xml.name();
    const QString endName = end.toString();
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"t")
            text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
        else if (xml.isEndElement() && xml.name() == endName)
            break;
    }
    return text;
}

QStringList SharedStrings(const ZipArchive& zip)
{
    QStringList out;
    if (!zip.contains(QStringLiteral("xl/sharedStrings.xml")))
        return out;
    QXmlStreamReader xml(zip.read(QStringLiteral("xl/sharedStrings.xml")));
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"si")
            out << InnerText(xml);
    }
    Check(xml, "sharedStrings.xml");
    return out;
}

QVariant NumberValue(const QString& text)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok)
        return text;
    if (std::floor(v) == v && std::fabs(v) < 9.0e15)
        return qlonglong(v);
    return v;
}

Sheet ReadSheet(const QString& name, const QByteArray& data, const QStringList& shared)
{
    Sheet sheet;
    sheet.name = name;
    QXmlStreamReader xml(data);
    QVariantList row;
    int rowNumber = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"row") {
            // Rows may skip numbers: the missing ones are empty rows.
            const int r = xml.attributes().value(QLatin1String("r")).toInt();
            const int number = r > 0 ? r : rowNumber + 1;
            while (rowNumber + 1 < number) {
                sheet.cells.append(QVariantList());
                ++rowNumber;
            }
            sheet.cells.append(QVariantList());
            rowNumber = number;
        } else if (xml.name() == u"c" && !sheet.cells.isEmpty()) {
            const QString ref = xml.attributes().value(QLatin1String("r")).toString();
            const QString type = xml.attributes().value(QLatin1String("t")).toString();
            QString raw;
            bool inline_ = false;
            while (!xml.atEnd()) {
                xml.readNext();
                if (xml.isStartElement() && xml.name() == u"v")
                    raw = xml.readElementText();
                else if (xml.isStartElement() && xml.name() == u"is") {
                    raw = InnerText(xml);
                    inline_ = true;
                } else if (xml.isEndElement() && xml.name() == u"c")
                    break;
            }
            QVariant value;
            if (type == u"s") {
                const int i = raw.toInt();
                value = i >= 0 && i < shared.size() ? QVariant(shared.at(i)) : QVariant();
            } else if (type == u"b") {
                value = raw == u"1";
            } else if (type == u"str" || type == u"inlineStr" || inline_) {
                value = raw;
            } else if (type == u"e") {
                value = QVariant();
            } else if (!raw.isEmpty()) {
                value = NumberValue(raw);
            }
            QVariantList& cells = sheet.cells.last();
            const int column = ref.isEmpty() ? int(cells.size()) : XlsxColumnIndex(ref);
            if (column < 0 || column > 16383)
                continue;
            while (cells.size() <= column)
                cells << QVariant();
            cells[column] = value;
        }
    }
    Check(xml, "sheet");
    return sheet;
}

} // namespace

int XlsxColumnIndex(const QString& reference)
{
    int column = 0, letters = 0;
    for (const QChar c : reference) {
        const char16_t u = c.toUpper().unicode();
        if (u < u'A' || u > u'Z')
            break;
        column = column * 26 + (u - u'A' + 1);
        if (++letters > 3)
            return -1;
    }
    return letters == 0 ? -1 : column - 1;
}

QList<Sheet> ReadXlsxWorkbook(const QString& fileName)
{
    ZipArchive zip(fileName);
    // Relation id -> part, then the sheets in the workbook's order.
    QHash<QString, QString> targets;
    {
        QXmlStreamReader xml(zip.read(QStringLiteral("xl/_rels/workbook.xml.rels")));
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == u"Relationship") {
                QString target = xml.attributes().value(QLatin1String("Target")).toString();
                target = target.startsWith(u'/') ? target.mid(1) : QStringLiteral("xl/") + target;
                targets.insert(xml.attributes().value(QLatin1String("Id")).toString(), target);
            }
        }
        Check(xml, "workbook.xml.rels");
    }
    QList<QPair<QString, QString>> sheets;
    {
        QXmlStreamReader xml(zip.read(QStringLiteral("xl/workbook.xml")));
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == u"sheet") {
                QString id;
                for (const QXmlStreamAttribute& a : xml.attributes())
                    if (a.name() == u"id")
                        id = a.value().toString();
                sheets.append({xml.attributes().value(QLatin1String("name")).toString(), targets.value(id)});
            }
        }
        Check(xml, "workbook.xml");
    }
    const QStringList shared = SharedStrings(zip);
    QList<Sheet> out;
    for (const auto& [name, part] : sheets) {
        if (part.isEmpty() || part.contains(QStringLiteral("..")))
            continue;
        out.append(ReadSheet(name, zip.read(part), shared));
    }
    return out;
}

} // namespace prismara
