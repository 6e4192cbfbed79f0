#pragma once
// Dates in the data-entry form: the date editors show and take a day as
// dd/mm/yyyy whatever column keeps it (a date, or a date-time at midnight),
// through a data source that converts for those editors only.
#include "framework/controls/db/ClientDataSetSource.h"
#include "platform/dataset/FieldDef.h"

#include <QString>
#include <QVariant>

namespace prismara {

// What an empty date editor shows under its mask.
inline const QString kEmptyDateMask = QStringLiteral("  /  /    ");

// dd/mm/yyyy of a date or date-time value; empty for null.
QString EntryDateText(const QVariant& value);
// The value a date editor's text stores in a field of that type: null for a
// text without digits (an emptied editor); throws std::invalid_argument
// with a message for a text that is no day.
QVariant EntryDateValue(const QString& text, dataset::FieldType type);

// The form's record source: fields shown by date editors read and take
// dd/mm/yyyy; every other field is the plain client dataset source.
class EntryDataSource : public ClientDataSetSource {
public:
    using ClientDataSetSource::ClientDataSetSource;
    void setDateFields(const QStringList& names) { dateFields_ = names; }
    QString displayText(const QString& name) const override;
    void setValue(const QString& name, const QVariant& value) override;

private:
    bool isDateField(const QString& name) const;
    QStringList dateFields_;
};

} // namespace prismara
