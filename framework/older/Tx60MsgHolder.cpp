#include "framework/older/Tx60MsgHolder.h"

#include "framework/older/Q60.h"

#include <QtEndian>
#include <algorithm>

namespace prismara {

namespace {

// Value tags of the component stream encoding.
enum : quint8 {
    kNull = 0, kList = 1, kInt8 = 2, kInt16 = 3, kInt32 = 4,
    kString = 6, kLString = 12, kWString = 18, kUtf8String = 20,
};

void WriteInt(QByteArray& out, qint32 v)
{
    if (v >= -128 && v <= 127) {
        out += char(kInt8);
        out += char(qint8(v));
    } else if (v >= -32768 && v <= 32767) {
        out += char(kInt16);
        char b[2];
        qToLittleEndian<qint16>(qint16(v), b);
        out.append(b, 2);
    } else {
        out += char(kInt32);
        char b[4];
        qToLittleEndian<qint32>(v, b);
        out.append(b, 4);
    }
}

void WriteText(QByteArray& out, const QString& s)
{
    const QByteArray utf8 = s.toUtf8();
    out += char(kUtf8String);
    char b[4];
    qToLittleEndian<qint32>(qint32(utf8.size()), b);
    out.append(b, 4);
    out += utf8;
}

class Reader {
public:
    explicit Reader(const QByteArray& data) : data_(data) {}

    quint8 tag() { return quint8(take(1)[0]); }
    bool atEnd() const { return pos_ == data_.size(); }

    qint32 readInt()
    {
        switch (tag()) {
        case kInt8: return qint8(take(1)[0]);
        case kInt16: return qFromLittleEndian<qint16>(take(2).constData());
        case kInt32: return qFromLittleEndian<qint32>(take(4).constData());
        default: fail();
        }
    }

    QString readText()
    {
        switch (tag()) {
        case kString: return QString::fromLatin1(take(quint8(take(1)[0])));
        case kLString: return QString::fromLatin1(take(length()));
        case kUtf8String: return QString::fromUtf8(take(length()));
        case kWString: {
            const qint64 chars = length();
            const QByteArray raw = take(chars * 2);
            QString s(chars, Qt::Uninitialized);
            for (qint64 i = 0; i < chars; ++i)
                s[i] = QChar(qFromLittleEndian<quint16>(raw.constData() + 2 * i));
            return s;
        }
        default: fail();
        }
    }

    [[noreturn]] static void fail()
    {
        throw Tx60StreamError("Tx60MsgHolder.Items: the stored form is damaged.");
    }

private:
    qint64 length()
    {
        const qint32 n = qFromLittleEndian<qint32>(take(4).constData());
        if (n < 0) fail();
        return n;
    }
    QByteArray take(qint64 n)
    {
        if (n < 0 || n > data_.size() - pos_) fail();
        const QByteArray part = data_.mid(pos_, n);
        pos_ += n;
        return part;
    }

    const QByteArray& data_;
    qsizetype pos_ = 0;
};

} // namespace

Tx60MsgHolder::Tx60MsgHolder(QObject* owner) : QObject(owner) {}

QString Tx60MsgHolder::About() const
{
    return QString::fromLatin1(kQ60About);
}

void Tx60MsgHolder::Add(qint32 id, const QString& arabic, const QString& english)
{
    for (MsgHolderItemRec& item : items_) {
        if (item.ID != id) continue;
        if (ConfirmMsgPlain(QStringLiteral("Item number %1 already exists. Do you want to replace ?").arg(id), false)) {
            item.Arabic = arabic;
            item.English = english;
        }
        return;
    }
    items_.append({id, arabic, english});
}

void Tx60MsgHolder::Clear()
{
    items_.clear();
}

MsgHolderItemRec Tx60MsgHolder::GetItemRec(int index) const
{
    if (index < 0 || index >= items_.size())
        ShowErrorMsgAbort(objectName() + QStringLiteral(".GetItemRec\nIndex (%1) out of range.").arg(index));
    return items_[index];
}

QString Tx60MsgHolder::GetStrE(qint32 id) const
{
    for (const MsgHolderItemRec& item : items_)
        if (item.ID == id) return item.English;
    const QString owner = parent() ? parent()->objectName() : QString();
    ShowErrorMsgAbort(owner + '.' + objectName() + QStringLiteral(".GetStrE\nItem ID (%1) not found.").arg(id));
}

void Tx60MsgHolder::Assign(const Tx60MsgHolder* source)
{
    if (!source || source == this) return;
    Clear();
    for (const MsgHolderItemRec& item : source->items_) Add(item.ID, item.Arabic, item.English);
}

QByteArray Tx60MsgHolder::WriteItems() const
{
    QByteArray out;
    out += char(kList);
    WriteInt(out, qint32(items_.size()));
    for (const MsgHolderItemRec& item : items_) {
        WriteInt(out, item.ID);
        WriteText(out, encrypt_ ? Base64Encode(item.Arabic) : item.Arabic);
        WriteText(out, encrypt_ ? Base64Encode(item.English) : item.English);
    }
    out += char(kNull);
    return out;
}

void Tx60MsgHolder::ReadItems(const QByteArray& stored)
{
    // Read everything first, so a damaged form leaves the holder untouched.
    Reader in(stored);
    if (in.tag() != kList) Reader::fail();
    const qint32 count = in.readInt();
    if (count < 0) Reader::fail();
    QList<MsgHolderItemRec> read;
    for (qint32 i = 0; i < count; ++i) {
        MsgHolderItemRec item;
        item.ID = in.readInt();
        item.Arabic = in.readText();
        item.English = in.readText();
        if (encrypt_) {
            item.Arabic = Base64Decode(item.Arabic);
            item.English = Base64Decode(item.English);
        }
        read.append(item);
    }
    if (in.tag() != kNull || !in.atEnd()) Reader::fail();

    Clear();
    for (const MsgHolderItemRec& item : read) Add(item.ID, item.Arabic, item.English);
    // IDs are unique after Add, so any sort gives the exchange sort's order.
    std::sort(items_.begin(), items_.end(),
              [](const MsgHolderItemRec& a, const MsgHolderItemRec& b) { return a.ID < b.ID; });
}

} // namespace prismara
