/*
 * Rewrites a card list statement so that it reads one user's rows. Tokens splits the text and
 * blanks its comments, ConfineToOwnRecords walks the non-blank tokens as select, columns, from,
 * table and optional where, and RequirePlain checks the two free parts, columns and condition. The
 * text is then put together anew from those parts with the User_ID test in front. Any other shape
 * throws before a text is returned.
 */
#include "server/core/OwnRecords.h"

#include "platform/sql/SqlError.h"
#include "platform/sql/SqlLexer.h"
#include "server/core/TableRights.h"

namespace prismara {
namespace {

using sql::Token;
using sql::TokenKind;

[[noreturn]] void Refuse()
{
    throw sql::SqlError(QStringLiteral(
        "Access denied: the card list reads one card-holder table with a plain condition only"));
}

// The statement's tokens with comments turned into blanks (so that none can
// hide what follows it once parts are put together), and where its
// non-blank ones are.
struct Tokens {
    QList<Token> all;
    QList<qsizetype> at;   // indexes of the non-blank tokens in all

    explicit Tokens(const QString& text)
    {
        for (Token t : sql::TokenizeSql(text)) {
            if (t.kind == TokenKind::Comment)
                t = Token{TokenKind::Space, QStringLiteral(" ")};
            if (!t.isBlank())
                at << all.size();
            all << t;
        }
        // One closing semicolon is left out of at, so "SELECT a FROM t;" counts 4 tokens; a
        // semicolon elsewhere stays and leads to a refusal.
        if (!at.isEmpty() && all[at.last()].isSymbol(u";"))
            at.removeLast();
    }
    qsizetype size() const { return at.size(); }
    const Token& operator[](qsizetype i) const { return all[at[i]]; }
    // The text of the non-blank tokens from..to-1 as written.
    QString text(qsizetype from, qsizetype to) const
    {
        // Needs from < to; blanks between the tokens are kept, those outside are not.
        return sql::JoinTokens(all.mid(at[from], at[to - 1] - at[from] + 1));
    }
};

// Only plain expressions: no subquery, no second statement, and brackets that
// never close more than they opened.
void RequirePlain(const Tokens& tokens, qsizetype from, qsizetype to)
{
    // A final count of 0 is not enough: in "a) OR (b" the first bracket takes depth to -1, and it
    // would close the parenthesis put round the condition.
    int depth = 0;
    for (qsizetype i = from; i < to; ++i) {
        const Token& t = tokens[i];
        if (t.isWord(u"select") || t.isWord(u"from") || t.isWord(u"union") || t.isWord(u"with") || t.isSymbol(u";"))
            Refuse();
        if (t.isSymbol(u"("))
            ++depth;
        else if (t.isSymbol(u")") && --depth < 0)
            Refuse();
    }
    if (depth != 0)
        Refuse();
}

} // namespace

bool IsCardListProvider(const QString& providerName)
{
    return providerName.compare(kCardListRowsProvider, Qt::CaseInsensitive) == 0
           || providerName.compare(kCardListColumnsProvider, Qt::CaseInsensitive) == 0;
}

QString ConfineToOwnRecords(const QString& tsqlText, int userId, const TableKinds& kinds)
{
    const Tokens tokens(tsqlText);
    const qsizetype n = tokens.size();
    if (n < 4 || !tokens[0].isWord(u"select"))
        Refuse();
    qsizetype from = 1;
    while (from < n && !tokens[from].isWord(u"from"))
        ++from;
    if (from == 1 || from + 1 >= n)
        Refuse();
    RequirePlain(tokens, 1, from);
    const Token& table = tokens[from + 1];
    if (!table.isName() || kinds.kindOf(sql::TokenName(table)) != TableKind::CardHolder)
        Refuse();
    // After the table only where may follow, so a comma, join, alias or ORDER BY is refused here.
    const qsizetype where = from + 2;
    QString condition;
    if (where < n) {
        if (!tokens[where].isWord(u"where") || where + 1 >= n)
            Refuse();
        RequirePlain(tokens, where + 1, n);
        condition = tokens.text(where + 1, n);
    }
    // For user 7, "SELECT a FROM t WHERE b = 1 OR c = 2" becomes "SELECT a FROM t WHERE ([User_ID]
    // = 7) AND (b = 1 OR c = 2)"; without the parentheses round the condition, the OR would let in
    // other users' rows.
    QString text = QStringLiteral("SELECT %1 FROM %2 WHERE ([User_ID] = %3)")
                       .arg(tokens.text(1, from), table.text)
                       .arg(userId);
    if (!condition.isEmpty())
        text += QStringLiteral(" AND (%1)").arg(condition);
    return text;
}

QString OwnRecordsRule(const QString& providerName, const QString& tsqlText, const TzSecUserInfo& user,
                       const TableKinds& kinds)
{
    if (!IsCardListProvider(providerName) || user.GViewUserLog)
        return tsqlText;
    return ConfineToOwnRecords(tsqlText, user.User_id, kinds);
}

} // namespace prismara
