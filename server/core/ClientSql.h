#pragma once
// Running SQL texts that came from a client: every method that runs one goes
// through here, so the per-table rules (TableRights.h), the hidden columns
// and the shape checks apply on every path alike.
#include "framework/core/UserInfo.h"

#include <QString>
#include <functional>

namespace prismara {

class Tx11AdoConnection;

// The most bytes one client statement's result may take on the server, from
// INI "[Limits] MaxResultMB" (256 by default; 0 for no bound): rows read on
// PostgreSQL (SetResultLimit) and provider packets on both engines.
qint64 ClientResultLimitBytes();

// Refuses (sql::SqlError) a text that is not exactly one statement. The text
// is checked as the engine will read it, after adaptation.
void RequireSingleStatement(Tx11AdoConnection& conn, const QString& engineText);
// Refuses a criteria or expression that could leave the parentheses it is
// put in, or append a statement.
void RequireCondition(Tx11AdoConnection& conn, const QString& text);

// Runs work (which runs client texts on conn's connection of this thread)
// so that nothing it runs can write, nor read the hidden columns. A refusal
// becomes an sql::SqlError with a clear text; nothing changed.
void RunClientRead(Tx11AdoConnection& conn, const TzSecUserInfo& user, const std::function<void()>& work);

// Runs work so that every table it writes passes the user's table rules, in
// one transaction: kept when work returns and the account rules still hold
// (the caller's own account and an administrator remain, no group with
// members or user with stored files went), else rolled back and refused.
void RunClientWrite(Tx11AdoConnection& conn, const TzSecUserInfo& user, const std::function<void()>& work);
// The same, with serverWork run by the server itself (not under the
// client's rules) after work, in the same transaction: the audit of what
// work changed is kept exactly when the changes are.
void RunClientWrite(Tx11AdoConnection& conn, const TzSecUserInfo& user, const std::function<void()>& work,
                    const std::function<void()>& serverWork);

// Runs one statement exactly as given (already adapted and checked) on the
// connection of this thread; throws sql::SqlError. For use inside
// RunClientRead/RunClientWrite.
void ExecClientStatement(Tx11AdoConnection& conn, const QString& engineText);

// One statement of a client's script: it must insert, update or delete rows
// (sql::ScriptStatementTarget; table definitions go through the table
// designer's calls), and the user's table rule must allow it. It runs under
// the client's authority (RunClientWrite).
void RunScriptStatement(Tx11AdoConnection& conn, const TzSecUserInfo& user, const QString& statement);

// The account rules of RunClientWrite, for paths that write secUsers
// themselves inside their own transaction: a snapshot taken before and
// compared after. Compare throws sql::SqlError with the refusal.
struct AccountInvariants {
    static AccountInvariants Take(Tx11AdoConnection& conn, int actingUserId);
    void compare(const AccountInvariants& after) const;

    bool actorExists = false;
    int administrators = 0;  // users holding GEditPerm
    int users = 0;
    int orphans = 0;         // users whose group row is missing
    int orphanFiles = 0;     // stored files of users that are missing
};

} // namespace prismara
