/*
 * Runs named queries whose SQL is a template: the values are put into the text, then the item's
 * dataset is closed, given the new text and opened again. The list hands a call to the item found
 * by name, and the item reaches back through its collection for the connection and the trace. The
 * template is kept apart from the dataset's current text, so a second fill starts from the markers
 * again and not from the earlier values.
 */
#include "framework/data/Tx11ProviderList.h"
#include "framework/core/Log.h"
#include "framework/data/Tx11AdoConnection.h"
#include "platform/sql/SqlError.h"

#include <QRegularExpression>

namespace prismara {

QString FillProviderTemplate(const QString& sqlTemplate, const QString& values)
{
    QString s = sqlTemplate;
    if (values.isEmpty())
        return s;
    const QStringList parts = values.split(u';');
    // Values are numbered from 1. One without a marker is dropped and a marker without a value
    // stays: "7;8" on "a=:P1 and b=:P3" gives "a=7 and b=:P3".
    for (int n = 1; n <= parts.size(); ++n) {
        const QRegularExpression marker(QStringLiteral(":P%1(?!\\d)").arg(n),
                                        QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = marker.match(s);
        if (m.hasMatch())
            s.replace(m.capturedStart(), m.capturedLength(), parts[n - 1]);
    }
    return s;
}

bool HasProviderMarkers(const QString& sql)
{
    static const QRegularExpression marker(QStringLiteral(":P\\d"), QRegularExpression::CaseInsensitiveOption);
    return marker.match(sql).hasMatch();
}

Tx11ProviderItem::Tx11ProviderItem(Tx11ProviderCollection* collection)
    : collection_(collection), dataSet_(std::make_unique<Tx11AdoDataSet>())
{
    if (collection_ && collection_->List())
        dataSet_->setConnection(collection_->List()->Connection());
}

void Tx11ProviderItem::setCommandText(const QString& sql)
{
    template_ = sql;
    dataSet_->setCommandText(sql);
}

bool Tx11ProviderItem::SetParams(const QString& values)
{
    try {
        dataSet_->close();
        dataSet_->setCommandText(FillProviderTemplate(template_, values));
        dataSet_->open();
        return true;
    } catch (const std::exception& e) {
        dataSet_->close();
        if (collection_ && collection_->List())
            collection_->List()->Trace(QStringLiteral("\r\nSetParams ('") + name_ + QStringLiteral("', '") + values
                                       + QStringLiteral("')\r\n") + QString::fromStdString(e.what()));
        return false;
    }
}

void Tx11ProviderItem::Open()
{
    if (dataSet_->active())
        return;
    // Text equal to the template means no values were put in yet. Once SetParams has filled it the
    // two differ, and the defaults leave its values alone.
    if (HasProviderMarkers(template_) && dataSet_->commandText() == template_)
        dataSet_->setCommandText(FillProviderTemplate(template_, defaultValues_));
    // A leftover marker is only reported; the open below still goes ahead.
    if (HasProviderMarkers(dataSet_->commandText()) && collection_ && collection_->List())
        collection_->List()->Trace(
            QStringLiteral("DataSetBeforeOpen: Incorrect parameters values.\r\nPlease check [DefaultValues] property."));
    dataSet_->open();
}

Tx11ProviderItem* Tx11ProviderCollection::Add()
{
    // Items live behind unique_ptr, so the returned pointer stays valid when the vector grows; the
    // collection keeps ownership.
    items_.push_back(std::make_unique<Tx11ProviderItem>(this));
    return items_.back().get();
}

int Tx11ProviderCollection::IndexOf(const QString& name) const
{
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i]->Name().compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

Tx11ProviderList::Tx11ProviderList()
    : providers_(this)
{
}

void Tx11ProviderList::setConnection(Tx11AdoConnection* connection)
{
    connection_ = connection;
    for (int i = 0; i < providers_.Count(); ++i)
        providers_.Item(i)->SetConnection(connection);
}

Tx11ProviderItem* Tx11ProviderList::Find(const QString& name) const
{
    const int i = providers_.IndexOf(name);
    return i < 0 ? nullptr : providers_.Item(i);
}

bool Tx11ProviderList::SetParams(const QString& name, const QString& values)
{
    Tx11ProviderItem* item = Find(name);
    if (!item) {
        Trace(QStringLiteral("\r\nSetParams: Provider name (") + name + QStringLiteral(") not found."));
        return false;
    }
    return item->SetParams(values);
}

void Tx11ProviderList::RequeryProvider(const QString& name)
{
    // Every item of that name is visited, unlike Find, which stops at the first. Closed datasets
    // are skipped.
    for (int i = 0; i < providers_.Count(); ++i) {
        Tx11ProviderItem* item = providers_.Item(i);
        if (item->Name().compare(name, Qt::CaseInsensitive) == 0 && item->GetDataSet()->active())
            item->GetDataSet()->requery();
    }
}

void Tx11ProviderList::Trace(const QString& text) const
{
    if (trace)
        trace(text);
    else
        WriteLogLine(text);
}

} // namespace prismara
