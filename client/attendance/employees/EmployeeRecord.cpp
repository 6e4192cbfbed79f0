/*
 * Loads one employee into a dataset owned by the caller and writes changes back through the
 * record's provider. Open has to come first: it decides between a new and a stored employee, and
 * Save then inserts or updates accordingly. After an insert the record turns into a stored one, so
 * the next Save updates it.
 */
#include "client/attendance/employees/EmployeeRecord.h"

#include "client/attendance/employees/EmployeeQuery.h"
#include "client/attendance/lists/NumberedRows.h"
#include "client/session/DataModule.h"
#include "client/session/RemoteData.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/imaging/PictureCodec.h"

#include <QFile>
#include <QFileInfo>
#include <stdexcept>

namespace prismara {

namespace {
const QString kTable = QStringLiteral("Employees");
const QString kKey = QStringLiteral("Emp_id");

QString EmployeeSelect(const QString& condition)
{
    return QStringLiteral("Select * From [Employees] where ") + condition;
}

// Sets only the columns given; the others in the row keep their values.
void Fill(dataset::ClientDataSet& data, const QMap<QString, QVariant>& columns)
{
    for (auto it = columns.cbegin(); it != columns.cend(); ++it)
        data.setValue(it.key(), it.value());
}
} // namespace

// The dataset is held by reference and must outlive this record.
EmployeeRecord::EmployeeRecord(dataset::ClientDataSet& data, QString provider)
    : data_(data), provider_(std::move(provider))
{
}

void EmployeeRecord::Open(qlonglong id)
{
    isNew_ = id == 0;
    // A new employee reads no row: an existing employee may well have id 0.
    OpenRemoteDataSet(data_, provider_,
                      EmployeeSelect(isNew_ ? QStringLiteral("1=0") : QStringLiteral("Emp_ID=") + EmployeeIdSql(id)),
                      true);
    // The read may fail without an exception and leave the dataset closed, so that is checked
    // before anything relies on it.
    if (!data_.isActive())
        throw std::runtime_error("The employee could not be read");
    if (isNew_) {
        // This number is only for show until the first save, when AddNumberedRow returns the one
        // really used.
        const int next = MethodAdminClient().Get_Next_ID(kTable, kKey, QString());
        if (next <= 0)
            throw std::runtime_error(MethodAdminClient().ErrorMessage().toStdString());
        id_ = next;
        return;
    }
    if (data_.isEmpty())
        throw std::runtime_error(QStringLiteral("Employee %1 does not exist").arg(id).toStdString());
    data_.first();
    id_ = id;
}

QVariant EmployeeRecord::Value(const QString& column) const
{
    if (!data_.isActive() || data_.isEmpty())
        return {};
    return data_.value(column);
}

void EmployeeRecord::Save(const QMap<QString, QVariant>& columns)
{
    if (!isNew_) {
        UpdateCurrentRow(data_, provider_, [&] { Fill(data_, columns); });
        return;
    }
    // The number may differ from the one shown since Open, so id_ is replaced by the returned
    // value.
    const int id = AddNumberedRow(data_, provider_, kTable, kKey, QString(), [&] { Fill(data_, columns); });
    // From now on the window holds that stored row.
    isNew_ = false;
    id_ = id;
    // Reads the row back so that the dataset holds what the server stored. isNew_ is already
    // false, so a failure here cannot make the next Save insert the employee again.
    OpenRemoteDataSet(data_, provider_, EmployeeSelect(QStringLiteral("Emp_ID=") + QString::number(id)), true);
    if (!data_.isActive() || data_.isEmpty())
        throw std::runtime_error("The saved employee could not be read again");
    data_.first();
}

QImage EmployeeRecord::Photo(int index, QString* error) const
{
    // The index picks from the two photo columns and must be 0 or 1; it is not checked.
    const QVariant stored = Value(QLatin1String(kEmployeePhotoColumns[index]));
    const QByteArray bytes = stored.toByteArray();
    // A missing photo is not an error: the result is a null image and error stays untouched.
    if (stored.isNull() || bytes.isEmpty())
        return {};
    return imaging::decodePicture(bytes, error);
}

QByteArray EmployeePhotoBytes(const QString& pictureFile)
{
    QFile file(pictureFile);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("\"%1\" cannot be read: %2")
                                     .arg(QFileInfo(pictureFile).fileName(), file.errorString())
                                     .toStdString());
    const QByteArray bytes = file.readAll();
    QString why;
    // The picture is decoded only as a check. The file's original bytes are returned, so nothing
    // is lost by encoding it again.
    if (imaging::decodePicture(bytes, &why).isNull())
        throw std::runtime_error(QStringLiteral("\"%1\" %2").arg(QFileInfo(pictureFile).fileName(), why).toStdString());
    return bytes;
}

bool MayChangeEmployee(bool isNew)
{
    return isNew || CurrentUser.Edit_Data;
}

} // namespace prismara
