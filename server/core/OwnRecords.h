#pragma once
// The card print report lists the card-holder rows one user added. Its two
// providers answer a user without GViewUserLog (the right to look at other
// users' work) only his own rows: the server puts the User_ID condition into
// the text itself, so a client that drops or changes its own condition still
// reads nothing else there. Every other reader of card-holder tables (data
// entry, card printing) reads every row, as before.
#include "framework/core/UserInfo.h"

#include <QString>

namespace prismara {

class TableKinds;

inline const QString kCardListRowsProvider = QStringLiteral("Rep_User_Tabletable");
inline const QString kCardListColumnsProvider = QStringLiteral("Rep_User_Tabledb");

bool IsCardListProvider(const QString& providerName);

// A plain "SELECT columns FROM table [WHERE condition]" of one card-holder
// table, rewritten to read only the rows whose User_ID is userId. Any other
// shape (a second table, a subquery, a second statement) throws
// sql::SqlError, so nothing is read.
QString ConfineToOwnRecords(const QString& tsqlText, int userId, const TableKinds& kinds);

// The text a provider runs for the user: the card list providers' texts
// confined as above unless the user holds GViewUserLog; others unchanged.
QString OwnRecordsRule(const QString& providerName, const QString& tsqlText, const TzSecUserInfo& user,
                       const TableKinds& kinds);

} // namespace prismara
