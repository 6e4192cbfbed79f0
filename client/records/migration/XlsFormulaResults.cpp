/*
 * Collects the stored results of formula cells from the raw bytes of an .xls file. CompoundFile
 * unpacks the "Workbook" stream, and RecordAt() then steps through its BIFF8 records. The first
 * part of the stream supplies formats, styles, the date system and sheet offsets, which the walk
 * through each sheet needs to turn a number into a value. Broken structure throws Malformed, which
 * ReadXlsFormulaResults() turns into an error text.
 */
#include "client/records/migration/XlsFormulaResults.h"
#include "client/records/migration/SheetNumberFormats.h"

#include <QtEndian>
#include <cstring>
#include <stdexcept>

namespace prismara {

namespace {

// Thrown by the helpers below and caught within ReadXlsFormulaResults(), so it does not reach the
// caller.
struct Malformed : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Offsets and lengths come from the file itself, so each read is checked against the array; the
// bytes are little-endian whatever the machine.
quint16 U16(const QByteArray& b, qsizetype at)
{
    if (at < 0 || at + 2 > b.size())
        throw Malformed("short record");
    return qFromLittleEndian<quint16>(b.constData() + at);
}

quint32 U32(const QByteArray& b, qsizetype at)
{
    if (at < 0 || at + 4 > b.size())
        throw Malformed("short record");
    return qFromLittleEndian<quint32>(b.constData() + at);
}

// A compound file (the container of .xls): sectors chained through the
// allocation table; streams below the cut-off live in the mini stream.
class CompoundFile {
public:
    // The order matters: the allocation table is gathered first, as the directory, the mini stream
    // and its table are all found by following chains in it. The file's bytes are kept by
    // reference and must outlive this object.
    explicit CompoundFile(const QByteArray& file) : file_(file)
    {
        static const char magic[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
        if (file.size() < 512 || std::memcmp(file.constData(), magic, 8) != 0)
            throw Malformed("not a compound file");
        const int shift = U16(file, 0x1E);
        const int miniShift = U16(file, 0x20);
        // A shift of 9 gives sectors of 512 bytes, 12 gives 4096. The mini shift must be 6 because
        // miniChain() works in fixed steps of 64 bytes.
        if ((shift != 9 && shift != 12) || miniShift != 6)
            throw Malformed("unknown sector size");
        sectorSize_ = 1 << shift;
        miniCutoff_ = U32(file, 0x38);
        const qint64 sectors = (file.size() - 512) / sectorSize_ + 1;
        // The allocation table's sectors: 109 in the header, then a chain.
        QList<quint32> fatSectors;
        for (int i = 0; i < 109; ++i)
            fatSectors << U32(file, 0x4C + 4 * i);
        quint32 difat = U32(file, 0x44);
        // Values from 0xFFFFFFFA up are markers, not sector numbers, and end the chain. The guard
        // ends one that loops, since a file cannot hold more table sectors than sectors.
        for (qint64 guard = 0; difat < 0xFFFFFFFA && guard < sectors; ++guard) {
            const QByteArray s = sector(difat);
            // The last entry of such a sector is the link to the next, so a 512-byte sector lists
            // 127 table sectors, not 128.
            for (int i = 0; i < sectorSize_ / 4 - 1; ++i)
                fatSectors << U32(s, 4 * i);
            difat = U32(s, sectorSize_ - 4);
        }
        for (quint32 f : fatSectors) {
            if (f >= 0xFFFFFFFA)
                continue;
            const QByteArray s = sector(f);
            for (int i = 0; i < sectorSize_ / 4; ++i)
                fat_ << U32(s, 4 * i);
        }
        directory_ = chain(U32(file, 0x30), fat_, -1);
        // The first directory entry is the root; its start and size describe the mini stream.
        const QByteArray root = directory_.left(128);
        if (root.size() < 128)
            throw Malformed("no directory");
        miniStream_ = chain(U32(root, 116), fat_, qint64(U32(root, 120)));
        const QByteArray miniFat = chain(U32(file, 0x3C), fat_, -1);
        for (qsizetype i = 0; i + 4 <= miniFat.size(); i += 4)
            miniFat_ << U32(miniFat, i);
    }

    // The named stream of the root storage, empty when there is none.
    QByteArray stream(const QString& name) const
    {
        for (qsizetype at = 0; at + 128 <= directory_.size(); at += 128) {
            // The length is in bytes and includes the closing null: "Workbook" is stored as 18,
            // and 18 / 2 - 1 gives its 8 characters. Type 2 marks a stream, so storages and empty
            // entries are passed over.
            const int bytes = U16(directory_, at + 64);
            if (directory_.at(at + 66) != 2 || bytes < 2 || bytes > 64)
                continue;
            const QString entry = QString::fromUtf16(reinterpret_cast<const char16_t*>(directory_.constData() + at),
                                                     bytes / 2 - 1);
            if (entry.compare(name, Qt::CaseInsensitive) != 0)
                continue;
            const quint32 start = U32(directory_, at + 116);
            const qint64 size = U32(directory_, at + 120);
            return size < miniCutoff_ ? miniChain(start, size) : chain(start, fat_, size);
        }
        return {};
    }

private:
    QByteArray sector(quint32 n) const
    {
        // The header takes the place of one sector, so sector 0 of a 512-byte file starts at byte
        // 512. The result is a view into the file, not a copy.
        const qint64 at = (qint64(n) + 1) * sectorSize_;
        if (at + sectorSize_ > file_.size())
            throw Malformed("sector beyond the file");
        return QByteArray::fromRawData(file_.constData() + at, sectorSize_);
    }

    // Follows a chain from start and joins its sectors. With a size, it stops once that much is
    // gathered and cuts off the rest of the last sector; a negative size takes the chain to its
    // end marker.
    QByteArray chain(quint32 start, const QList<quint32>& table, qint64 size) const
    {
        QByteArray out;
        for (quint32 s = start; s < 0xFFFFFFFA; s = table.at(s)) {
            // A chain that has gathered more than the whole file must be looping. The index is
            // checked here, before the loop's step looks it up in the table.
            if (s >= quint32(table.size()) || out.size() > file_.size())
                throw Malformed("broken sector chain");
            out += sector(s);
            if (size >= 0 && out.size() >= size)
                break;
        }
        if (size >= 0) {
            if (out.size() < size)
                throw Malformed("stream shorter than declared");
            out.truncate(size);
        }
        return out;
    }

    // The same walk in 64-byte pieces of the mini stream: 100 bytes take two pieces, 128 bytes,
    // cut back to 100. Stopping at the size also ends a looping chain.
    QByteArray miniChain(quint32 start, qint64 size) const
    {
        QByteArray out;
        for (quint32 s = start; s < 0xFFFFFFFA && out.size() < size; s = miniFat_.at(s)) {
            if (s >= quint32(miniFat_.size()) || (qint64(s) + 1) * 64 > miniStream_.size())
                throw Malformed("broken mini stream chain");
            out += miniStream_.mid(qint64(s) * 64, 64);
        }
        if (out.size() < size)
            throw Malformed("stream shorter than declared");
        out.truncate(size);
        return out;
    }

    const QByteArray& file_;
    int sectorSize_ = 512;
    qint64 miniCutoff_ = 4096;
    QList<quint32> fat_;
    QList<quint32> miniFat_;
    QByteArray directory_;
    QByteArray miniStream_;
};

// The data is a view into the stream, so a record must not outlive it.
struct Record {
    quint16 type = 0;
    QByteArray data;
    qsizetype next = 0;
};

// A record is a type and a length of two bytes each, then the data: one at 10 with length 20 has
// its data at 14 and the next record at 34.
Record RecordAt(const QByteArray& stream, qsizetype at)
{
    Record r;
    r.type = U16(stream, at);
    const quint16 length = U16(stream, at + 2);
    if (at + 4 + length > stream.size())
        throw Malformed("record beyond the stream");
    r.data = QByteArray::fromRawData(stream.constData() + at + 4, length);
    r.next = at + 4 + length;
    return r;
}

// A BIFF8 text of cch characters starting with its option byte at `at`;
// CONTINUE records (each with an option byte of its own) carry the rest.
QString Biff8Text(const QByteArray& stream, Record record, qsizetype at, int cch)
{
    QString out;
    while (true) {
        if (at >= record.data.size())
            throw Malformed("text without its characters");
        // Read anew for each record, because a text can change between one and two bytes per
        // character where it continues.
        const bool wide = record.data.at(at) & 1;
        const bool rich = record.data.at(at) & 8;
        const bool phonetic = record.data.at(at) & 4;
        ++at;
        // Rich text and phonetic data put their counts, 2 and 4 bytes, between the option byte and
        // the characters, in the first record only.
        if (out.isEmpty() && (rich || phonetic))
            at += (rich ? 2 : 0) + (phonetic ? 4 : 0);
        while (out.size() < cch && at + (wide ? 2 : 1) <= record.data.size()) {
            out += wide ? QChar(U16(record.data, at)) : QChar(uchar(record.data.at(at)));
            at += wide ? 2 : 1;
        }
        if (out.size() >= cch)
            return out;
        record = RecordAt(stream, record.next);
        // The text still lacks characters, so any other record type here means it was cut off.
        if (record.type != 0x003C)
            throw Malformed("text cut off");
        at = 0;
    }
}

} // namespace

XlsFormulaResults ReadXlsFormulaResults(const QByteArray& file)
{
    XlsFormulaResults out;
    try {
        const CompoundFile container(file);
        const QByteArray stream = container.stream(QStringLiteral("Workbook"));
        if (stream.isEmpty())
            throw Malformed("no BIFF8 workbook stream");
        // Globals: formats, cell styles, the date system and where each sheet starts.
        QHash<int, NumberKind> formats;
        // Filled in the order of the style records, as a cell refers to its style by position.
        QList<NumberKind> xfKinds;
        QList<QPair<QString, quint32>> sheets;
        bool date1904 = false;
        qsizetype at = 0;
        for (bool first = true; at < stream.size(); first = false) {
            const Record r = RecordAt(stream, at);
            at = r.next;
            // The stream must open with a BOF record of version 0x0600; the layouts read below
            // hold for that version.
            if (first && (r.type != 0x0809 || U16(r.data, 0) != 0x0600))
                throw Malformed("not a BIFF8 workbook");
            if (r.type == 0x000A)
                break;
            if (r.type == 0x041E)
                formats.insert(U16(r.data, 0), FormatCodeKind(Biff8Text(stream, r, 4, U16(r.data, 2))));
            else if (r.type == 0x00E0) {
                // A format defined in the file wins over the built-in one of the same number. The
                // lookup happens at once, so it sees the formats read before this style.
                const int id = U16(r.data, 2);
                xfKinds << formats.value(id, BuiltInFormatKind(id));
            } else if (r.type == 0x0022)
                date1904 = U16(r.data, 0) == 1;
            else if (r.type == 0x0085) {
                if (r.data.size() < 8)
                    throw Malformed("short sheet record");
                // The name's length is a single byte at 6, its option byte follows at 7, and the
                // first four bytes give where the sheet starts in the stream.
                sheets.append({Biff8Text(stream, r, 7, uchar(r.data.at(6))), U32(r.data, 0)});
            }
        }
        for (const auto& [name, offset] : sheets) {
            // Creates the sheet's entry even if it turns out to hold no formula.
            QHash<quint64, QVariant>& cells = out.bySheet[name];
            qsizetype p = offset;
            for (int steps = 0; p < stream.size(); ++steps) {
                const Record r = RecordAt(stream, p);
                p = r.next;
                // The sheet's own BOF is step 0 and is passed; a later one opens another substream
                // and ends the walk, as the EOF record does.
                if (r.type == 0x000A || (steps > 0 && r.type == 0x0809))
                    break;
                if (r.type == 0x0200) {   // DIMENSIONS: first row, last row + 1, first column, last column + 1
                    out.declaredSize.insert(name, {U32(r.data, 4), U16(r.data, 10)});
                    continue;
                }
                if (r.type != 0x0006)
                    continue;
                const quint32 row = U16(r.data, 0);
                const quint16 column = U16(r.data, 2);
                const int xf = U16(r.data, 4);
                if (r.data.size() < 14)
                    throw Malformed("short formula");
                const quint64 key = XlsFormulaResults::key(row, column);
                // Bytes 6 to 13 hold the result. 0xFFFF in the last two marks one that is not a
                // number; otherwise all eight are a double.
                if (U16(r.data, 12) != 0xFFFF) {
                    double number;
                    std::memcpy(&number, r.data.constData() + 6, 8);
                    number = qFromLittleEndian(number);
                    // The cell's style decides whether the number is a date, a time or plain; a
                    // style index beyond the list counts as a plain number.
                    cells.insert(key, SerialToValue(number, xf < xfKinds.size() ? xfKinds.at(xf) : NumberKind::Number,
                                                     date1904));
                    continue;
                }
                switch (uchar(r.data.at(6))) {
                case 0: {   // text: the STRING record that follows (after a shared formula's own)
                    Record text = RecordAt(stream, p);
                    // p moves along with the skipped records, so if no STRING record follows, the
                    // walk resumes at the record that stood in its place.
                    while (text.type == 0x04BC || text.type == 0x0221 || text.type == 0x0236)
                        text = RecordAt(stream, p = text.next);
                    if (text.type != 0x0207) {
                        out.unreadable[name] << key;
                        break;
                    }
                    p = text.next;
                    // A broken text costs this one cell, listed as unreadable, and the walk goes
                    // on; without the inner catch it would end the whole reading.
                    try {
                        cells.insert(key, Biff8Text(stream, text, 2, U16(text.data, 0)));
                    } catch (const Malformed&) {
                        out.unreadable[name] << key;
                    }
                    break;
                }
                case 1: cells.insert(key, r.data.at(8) != 0); break;
                default: cells.insert(key, QVariant()); break;   // an error or empty text
                }
            }
        }
    } catch (const Malformed& e) {
        // Results gathered before the failure stay in out beside the error.
        out.error = QString::fromUtf8(e.what());
    }
    return out;
}

} // namespace prismara
