/*
 * Loads audit log rows from the server and turns their numeric codes into readable text.
 * PrepareUserLogDataSet must run once before the rows are shown: it adds three calculated text
 * fields, which the format functions here fill from the raw columns of each record. OpenUserLog
 * then replaces the rows for each new filter. DateEditText and TodayYMD serve the date edits of
 * the log dialogs.
 */
#include "client/session/userlog/UserLogData.h"

#include "client/session/DataModule.h"
#include "client/session/RemoteData.h"
#include "framework/core/IntDates.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/rpc/RpcError.h"


namespace prismara {

namespace {

// A calculated field takes its value from the handler set in PrepareUserLogDataSet, not from the
// server's rows.
dataset::FieldDef CalculatedText(const char* name, int size)
{
    dataset::FieldDef f;
    f.name = QString::fromLatin1(name);
    f.type = dataset::FieldType::WideString;
    f.size = size;
    f.calculated = true;
    return f;
}

} // namespace

void PrepareUserLogDataSet(dataset::ClientDataSet& ds)
{
    ds.close();
    // The Operation field marks a data set that is already prepared. A second call only closes it
    // and does not add the fields twice.
    if (ds.fieldIndex(QStringLiteral("Operation")) >= 0)
        return;
    ds.addField(CalculatedText("Operation", 30));
    // The sizes fit the formatted text: 10 characters for "2024-03-05" and 11 for "09:05:12:03".
    ds.addField(CalculatedText("LogDateText", 10));
    ds.addField(CalculatedText("LogTimeText", 11));
    ds.setCalcFieldsHandler([](dataset::CalcRecord& r) {
        r.setValue(QStringLiteral("Operation"), OperationName(r.value(QStringLiteral("Op_security")).toInt(),
                                                              r.value(QStringLiteral("Op_Table")).toInt()));
        r.setValue(QStringLiteral("LogDateText"), FormatLogDate(r.value(QStringLiteral("Log_date")).toInt()));
        r.setValue(QStringLiteral("LogTimeText"), FormatLogTime(r.value(QStringLiteral("Log_time")).toLongLong()));
    });
}

void OpenUserLog(dataset::ClientDataSet& ds, const UserLogFilter& filter)
{
    ds.close();
    // The values are passed by position, with the table id before the record number, so their
    // order must stay as the server call expects it.
    LoadPacketCall(ds, QString::fromLatin1(kUserLogOpen),
                   {rpc::Value::int32(filter.userId), rpc::Value::int32(filter.dateFrom),
                    rpc::Value::int32(filter.dateTo), rpc::Value::int32(filter.tableId),
                    rpc::Value::real(filter.autoNo)},
                   QStringLiteral("The server sent no log rows."));
}

// The table code wins: 8 with a security code of 4 gives " Add_Data". The security code is looked
// at only when the table code matches no case, so 0 and 16 give " Edit_permissions". The values
// are compared whole, not bit by bit, so a sum such as 3 matches nothing. Two unknown codes give
// an empty string.
QString OperationName(int opSecurity, int opTable)
{
    switch (opTable) {
    case 1: return QStringLiteral(" Create_Edit_Table");
    case 2: return QStringLiteral(" Delete_Table");
    case 4: return QStringLiteral(" Create_Edit_Report");
    case 8: return QStringLiteral(" Add_Data");
    case 16: return QStringLiteral(" Delete_Data");
    case 32: return QStringLiteral(" Edit_Data");
    case 64: return QStringLiteral(" Print_Report");
    default: break;
    }
    switch (opSecurity) {
    case 1: return QStringLiteral(" Add_edit_group");
    case 2: return QStringLiteral(" Delete_group");
    case 4: return QStringLiteral(" Add_edit_user");
    case 8: return QStringLiteral(" Delete_user");
    case 16: return QStringLiteral(" Edit_permissions");
    case 32: return QStringLiteral(" Log_in_user");
    default: return QString();
    }
}

// Padding to eight digits restores a leading zero lost in the number: 9051203 becomes "09051203"
// and then "09:05:12:03".
QString FormatLogTime(qint64 logTime)
{
    const QString digits = QStringLiteral("%1").arg(logTime, 8, 10, QLatin1Char('0'));
    return digits.mid(0, 2) + QLatin1Char(':') + digits.mid(2, 2) + QLatin1Char(':') + digits.mid(4, 2) +
           QLatin1Char(':') + digits.mid(6);
}

// 20240305 becomes "2024-03-05", whatever the layout direction. 0 means no date and gives an empty
// text.
QString FormatLogDate(int logDate)
{
    if (logDate == 0)
        return QString();
    const QString digits = QStringLiteral("%1").arg(logDate, 8, 10, QLatin1Char('0'));
    return digits.mid(0, 4) + QLatin1Char('-') + digits.mid(4, 2) + QLatin1Char('-') + digits.mid(6);
}

// 20240305 reads "2024/03/05" right to left and "05/03/2024" left to right. The empty text for 0
// is what the log viewer's filter takes as an open end.
QString DateEditText(int ymd, bool rightToLeft)
{
    if (ymd == 0)
        return QString();
    int y = 0, m = 0, d = 0;
    DecodeYMD(ymd, y, m, d);
    const auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    const QString year = QStringLiteral("%1").arg(y, 4, 10, QLatin1Char('0'));
    return rightToLeft ? year + QLatin1Char('/') + two(m) + QLatin1Char('/') + two(d)
                       : two(d) + QLatin1Char('/') + two(m) + QLatin1Char('/') + year;
}

// The date comes from the clock of the machine running the client, not from the server.
int TodayYMD()
{
    return DateToYMD(QDate::currentDate());
}

} // namespace prismara
