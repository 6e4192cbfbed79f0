#pragma once

#include "framework/ui/BiStrings.h"

#include <QObject>
#include <QStringList>

namespace prismara {

// Numbered texts for a data module or form besides (or instead of) its
// Tx11Form.
class Tx11BiDiStrings : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    TxBiStrings& BiStrings() { return biStrings_; }
    const TxBiStrings& BiStrings() const { return biStrings_; }
    void SetBiStrings(const TxBiStrings& source) { biStrings_.Assign(source); }
    // The text of that number in the interface language.
    QString BiString(qint32 id) const { return biStrings_.GetText(id); }

private:
    TxBiStrings biStrings_;
};

// Fixed multi-line texts a form keeps (SQL statements and the like).
class Tx11Strings : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    QStringList& Strings() { return strings_; }
    const QStringList& Strings() const { return strings_; }
    void SetStrings(const QStringList& lines) { strings_ = lines; }

private:
    QStringList strings_;
};

} // namespace prismara
