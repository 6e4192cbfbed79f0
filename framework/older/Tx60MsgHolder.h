#pragma once
// A numbered table of Arabic/English texts carried by a form or module.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

namespace prismara {

struct MsgHolderItemRec {
    qint32 ID = 0;
    QString Arabic;
    QString English;
    bool operator==(const MsgHolderItemRec&) const = default;
};

class Tx60MsgHolder : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool Encrypt READ Encrypt WRITE setEncrypt)
    Q_PROPERTY(int Count READ Count)
    Q_PROPERTY(QString About READ About WRITE setAbout STORED false)

public:
    explicit Tx60MsgHolder(QObject* owner = nullptr);

    // Appends; an existing ID asks whether to replace its texts (default No).
    void Add(qint32 id, const QString& arabic, const QString& english);
    void Clear();
    int Count() const { return int(items_.size()); }
    // Out of range: error box and silent abort.
    MsgHolderItemRec GetItemRec(int index) const;
    // Unknown ID: error box and silent abort.
    QString GetStrE(qint32 id) const;
    // Clears, then adds every item of source in order; nothing for null.
    void Assign(const Tx60MsgHolder* source);

    bool Encrypt() const { return encrypt_; }
    void setEncrypt(bool on) { encrypt_ = on; }
    QString About() const;
    void setAbout(const QString&) {}

    // The stored form of the items ("Items", in the stored-form value tags of
    // framework/ui/StoredForm.h): a list marker, the count, per
    // item the ID and the Arabic and English texts (Base64-coded when
    // Encrypt), an end marker. Encrypt must be set before reading.
    QByteArray WriteItems() const;
    // Replaces the items with those of a stored form, sorted by ID.
    // Throws EStoredFormError (or Base64Error) and changes nothing on bad input.
    void ReadItems(const QByteArray& stored);

private:
    QList<MsgHolderItemRec> items_;
    bool encrypt_ = false;
};

} // namespace prismara
