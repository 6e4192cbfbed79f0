// TMethodAdmin's card print calls: the print rules decided on the server,
// and a print that reached the printer counted with its audit row.
#include "framework/data/Tx11AdoConnection.h"
#include "platform/rpc/RpcError.h"
#include "platform/rpc/Session.h"
#include "platform/sql/SqlError.h"
#include "server/core/DataModule.h"
#include "server/core/SessionUser.h"
#include "server/methods/ExceptionText.h"
#include "server/methods/MethodAdmin.h"
#include "server/printing/CardPrintStore.h"
#include "server/security/BoundSql.h"
#include "server/security/LoginThrottle.h"
#include "server/security/PasswordHash.h"
#include "server/security/RecordAudit.h"
#include "server/security/SecLog.h"
#include "common/wire/WireText.h"

#include <QSqlDatabase>

namespace prismara {

namespace {

// The message of every print refusal.
QString PrintRefusedText()
{
    return QStringLiteral("You don't have permision to act this task");
}

QString PrintPasswordThrottleName(const QString& userName);

// The verdicts of one call share one settings read and at most one check of
// the typed password (a hash check takes a noticeable time).
class PrintJudge {
public:
    PrintJudge(Tx11AdoConnection& conn, const TzSecUserInfo& user, const QString& typedPassword, const QString& address)
        : settings_(ReadCardPrintSettings(conn)), user_(user), typed_(typedPassword), address_(address),
          today_(TodayNumber())
    {
    }

    // A wrong admin password was typed: the caller writes its audit row
    // once its own transaction is over, so a refusal cannot roll it back.
    bool wrongPasswordTyped() const { return guessedWrong_; }

    PrintVerdict verdict(const PrintTable& table, const CardPrintRecord& record)
    {
        if (table.employees)
            return EmployeePrintVerdict(user_.Print_Report, record, today_);
        AdminPassword password = AdminPassword::NotTyped;
        if (NeedsAdminPassword(settings_, record))
            password = checkedPassword();
        return CardPrintVerdict(user_.Print_Report, settings_, record, today_, password);
    }

private:
    AdminPassword checkedPassword()
    {
        if (password_)
            return *password_;
        // Nothing typed, or no password set: nothing is being guessed.
        if (typed_.isEmpty() || !IsPasswordHash(settings_.passwordHash)) {
            password_ = CheckAdminPassword(typed_, settings_.passwordHash);
            return *password_;
        }
        // Guesses of the admin password wait like wrong logins: per user,
        // per address (across sessions) and under the process-wide cap.
        const QString throttleName = PrintPasswordThrottleName(user_.User_name);
        if (!WaitBeforeLoginAttempt(throttleName, address_))
            throw rpc::RpcError(QStringLiteral("Too many print password attempts; please wait a moment and try again."));
        password_ = CheckAdminPassword(typed_, settings_.passwordHash);
        guessedWrong_ = *password_ == AdminPassword::Wrong;
        if (guessedWrong_)
            RecordLoginFailure(throttleName, address_);
        else
            RecordLoginSuccess(throttleName, address_);
        return *password_;
    }

    CardPrintSettings settings_;
    TzSecUserInfo user_;
    QString typed_;
    QString address_;
    qint64 today_;
    std::optional<AdminPassword> password_;
    bool guessedWrong_ = false;
};

// The throttle's name for a user's guesses of the print password; no user
// name starts with a control character.
QString PrintPasswordThrottleName(const QString& userName)
{
    return QStringLiteral("\x02print:") + userName;
}

void AuditWrongPrintPassword(Tx11AdoConnection& conn, const TzSecUserInfo& user, const PrintTable& table)
{
    WriteSecLog(conn, user.User_id, 0, TableOp::Print_Report,
                QStringLiteral("Wrong admin print password : ") + table.plainName, table.tableId);
}

QChar VerdictLetter(PrintVerdict v)
{
    switch (v) {
    case PrintVerdict::Allowed: return u'1';
    case PrintVerdict::NeedsAdminPassword: return u'P';
    case PrintVerdict::Refused: break;
    }
    return u'0';
}

double KeyOf(const QString& text)
{
    bool ok = false;
    const double key = text.trimmed().toDouble(&ok);
    if (!ok)
        throw rpc::RpcError(QStringLiteral("'%1' is not a record key.").arg(text.trimmed().left(40)));
    return key;
}

} // namespace

QString TMethodAdmin::CheckCardPrint(const QString& pTableName, const QString& pKeys, const QString& pAdminPassword)
{
    EnsureConnected();
    errorText_.clear();
    const TzSecUserInfo user = RequireSessionUser(session_);
    const PrintTable table = PrintTable::Of(DM().Conn, pTableName);
    QList<double> keys;
    for (const QString& part : pKeys.split(u',', Qt::SkipEmptyParts))
        keys << KeyOf(part);
    QString verdicts;
    try {
        PrintJudge judge(DM().Conn, user, DecodeWireText(pAdminPassword), session_.peerAddress());
        for (double key : keys) {
            const auto record = ReadPrintRecord(DM().Conn, table, key);
            const PrintVerdict v = record ? judge.verdict(table, *record) : PrintVerdict::Refused;
            if (v == PrintVerdict::Refused && errorText_.isEmpty())
                errorText_ = record ? PrintRefusedText()
                                    : QStringLiteral("There is no record %1 in %2.").arg(key).arg(table.plainName);
            verdicts += VerdictLetter(v);
        }
        if (judge.wrongPasswordTyped())
            AuditWrongPrintPassword(DM().Conn, user, table);
    } catch (const std::exception& e) {
        fail(QStringLiteral("CheckCardPrint"), ExceptionText(e));
        return {};
    }
    return verdicts;
}

bool TMethodAdmin::RecordCardPrint(const QString& pTableName, double pKey, const QString& pAdminPassword)
{
    EnsureConnected();
    errorText_.clear();
    const TzSecUserInfo user = RequireSessionUser(session_);
    const PrintTable table = PrintTable::Of(DM().Conn, pTableName);
    Tx11AdoConnection& conn = DM().Conn;
    QSqlDatabase db = conn.database();
    if (!db.transaction()) {
        errorText_ = QStringLiteral("Could not start a transaction.");
        return false;
    }
    try {
        // The rules again, on the record as it is inside the transaction: a
        // client that skipped the check, or a count raised meanwhile, cannot
        // get past them.
        const auto record = ReadPrintRecord(conn, table, pKey);
        if (!record)
            throw sql::SqlError(QStringLiteral("There is no record %1 in %2.").arg(pKey).arg(table.plainName));
        PrintJudge judge(conn, user, DecodeWireText(pAdminPassword), session_.peerAddress());
        if (judge.verdict(table, *record) != PrintVerdict::Allowed) {
            db.rollback();
            if (judge.wrongPasswordTyped())
                AuditWrongPrintPassword(conn, user, table);
            errorText_ = PrintRefusedText();
            return false;
        }
        RunBound(conn,
                 QStringLiteral("UPDATE %1 SET Print_count = COALESCE(Print_count, 0) + 1 WHERE %2 = ?")
                     .arg(table.quotedName, table.keyColumn),
                 {pKey});
        RecordChangeRow row;
        row.opTable = TableOp::Print_Report;
        row.tableId = table.tableId;
        row.autoNo = pKey;
        row.remark = table.employees ? QStringLiteral("Employee Printed") : table.plainName;
        WriteRecordAudit(conn, user.User_id, {row});
        if (!db.commit())
            throw sql::SqlError(QStringLiteral("The print could not be recorded."));
        return true;
    } catch (const std::exception& e) {
        db.rollback();
        fail(QStringLiteral("RecordCardPrint"), ExceptionText(e));
        return false;
    }
}

} // namespace prismara
