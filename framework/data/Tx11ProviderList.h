#pragma once
// Named dataset providers of one server session. Each item owns a dataset
// whose SQL is a template: ":P1", ":P2" ... are filled from one ';'-separated
// text (SetParams), or from DefaultValues when the dataset opens unfilled.
// Names match without regard to case. Serving the datasets to clients is the
// remote-method layer's job; this is the registry.
#include "framework/data/Tx11AdoDataSet.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace prismara {

class Tx11AdoConnection;
class Tx11ProviderCollection;
class Tx11ProviderList;

class Tx11ProviderItem {
public:
    explicit Tx11ProviderItem(Tx11ProviderCollection* collection);

    QString Name() const { return name_; }
    void setName(const QString& name) { name_ = name; }
    QString DisplayName() const { return name_.trimmed().isEmpty() ? QStringLiteral("Tx11ProviderItem") : name_; }
    // Writing keeps the text as the template and as the dataset's SQL.
    QString CommandText() const { return dataSet_->commandText(); }
    void setCommandText(const QString& sql);
    QString SqlTemplate() const { return template_; }
    QString DefaultValues() const { return defaultValues_; }
    void setDefaultValues(const QString& values) { defaultValues_ = values; }

    void SetConnection(Tx11AdoConnection* connection) { dataSet_->setConnection(connection); }
    Tx11AdoDataSet* GetDataSet() const { return dataSet_.get(); }

    // Fills the template and reopens the dataset. A failure goes to the
    // trace and the answer is false; the dataset stays closed.
    bool SetParams(const QString& values);
    // Opens the dataset, filling an unfilled template from DefaultValues.
    // Throws sql::SqlError when the database refuses the text.
    void Open();

private:
    Tx11ProviderCollection* collection_;
    QString name_;
    QString template_;
    QString defaultValues_;
    std::unique_ptr<Tx11AdoDataSet> dataSet_;
};

class Tx11ProviderCollection {
public:
    explicit Tx11ProviderCollection(Tx11ProviderList* list) : list_(list) {}
    Tx11ProviderItem* Add();
    int IndexOf(const QString& name) const;
    int Count() const { return static_cast<int>(items_.size()); }
    Tx11ProviderItem* Item(int index) const { return items_.at(static_cast<size_t>(index)).get(); }
    Tx11ProviderList* List() const { return list_; }

private:
    Tx11ProviderList* list_;
    std::vector<std::unique_ptr<Tx11ProviderItem>> items_;
};

class Tx11ProviderList {
public:
    Tx11ProviderList();

    Tx11ProviderCollection& Providers() { return providers_; }
    const Tx11ProviderCollection& Providers() const { return providers_; }
    Tx11AdoConnection* Connection() const { return connection_; }
    // Binds every item's dataset to the connection (items added later are
    // bound by Find-or-add callers through SetConnection).
    void setConnection(Tx11AdoConnection* connection);

    Tx11ProviderItem* Find(const QString& name) const;
    bool SetParams(const QString& name, const QString& values);
    void RequeryProvider(const QString& name);

    // Where trace lines go; the program's .LOG by default.
    std::function<void(const QString&)> trace;
    void Trace(const QString& text) const;

private:
    Tx11ProviderCollection providers_;
    Tx11AdoConnection* connection_ = nullptr;
};

// The template with ":P<n>" replaced, for each n, by the n-th value of the
// ';'-separated text: the first marker of that number only, and never the
// start of a longer number (":P1" leaves ":P10" alone). Markers match in any
// letter case; the rest of the text is kept as written.
QString FillProviderTemplate(const QString& sqlTemplate, const QString& values);
bool HasProviderMarkers(const QString& sql);

} // namespace prismara
