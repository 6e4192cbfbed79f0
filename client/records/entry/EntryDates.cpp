/*
 * Converts stored dates to day/month/year text and back. EntryDataSource sends the fields listed
 * in dateFields_ through the two conversion functions and leaves the rest to its base class.
 */
#include "client/records/entry/EntryDates.h"

#include "framework/core/Language.h"
#include "platform/dataset/ClientDataSet.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <stdexcept>

namespace prismara {

using dataset::FieldType;

QString EntryDateText(const QVariant& value)
{
    if (value.isNull())
        return {};
    const QDate day = value.typeId() == QMetaType::QDateTime ? value.toDateTime().date() : value.toDate();
    // A value that gives no valid day is shown as its own text instead of disappearing.
    return day.isValid() ? day.toString(QStringLiteral("dd/MM/yyyy")) : value.toString();
}

QVariant EntryDateValue(const QString& text, FieldType type)
{
    const QString typed = text.trimmed();
    // An untouched mask still holds its slashes, so the test looks for digits, not for an empty
    // string.
    if (!typed.contains(QRegularExpression(QStringLiteral("[0-9]"))))
        return QVariant();
    QDate day = QDate::fromString(typed, QStringLiteral("d/M/yyyy"));
    // Blanks inside the text are dropped for a second try, so "5 /3 /2024" is read as 5 March
    // 2024.
    if (!day.isValid())
        day = QDate::fromString(QString(typed).remove(u' '), QStringLiteral("d/M/yyyy"));
    if (!day.isValid())
        throw std::invalid_argument(LangText(QStringLiteral("'%1' ليس تاريخاً صحيحاً (يوم/شهر/سنة)"),
                                             QStringLiteral("'%1' is not a valid date (dd/mm/yyyy)"))
                                        .arg(typed)
                                        .toStdString());
    if (type == FieldType::DateTime)
        return QDateTime(day, QTime(0, 0));
    if (type == FieldType::Date)
        return day;
    return day.toString(Qt::ISODate);  // a text column keeps the day as text
}

bool EntryDataSource::isDateField(const QString& name) const
{
    return dateFields_.contains(name, Qt::CaseInsensitive);
}

QString EntryDataSource::displayText(const QString& name) const
{
    if (isDateField(name))
        return EntryDateText(value(name));
    return ClientDataSetSource::displayText(name);
}

void EntryDataSource::setValue(const QString& name, const QVariant& value)
{
    // Only text is parsed; a value that is already a date passes through unchanged. The dataset is
    // needed for the column's type, and when the text is no day the exception leaves before
    // anything is stored.
    if (isDateField(name) && value.typeId() == QMetaType::QString && DataSet())
        ClientDataSetSource::setValue(name, EntryDateValue(value.toString(), DataSet()->fieldDef(name).type));
    else
        ClientDataSetSource::setValue(name, value);
}

} // namespace prismara
