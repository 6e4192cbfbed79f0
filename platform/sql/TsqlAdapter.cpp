// SqlDialect::adaptSql: token-level rewriting of T-SQL texts.
#include "platform/sql/SqlDialect.h"
#include "platform/sql/SqlLexer.h"

#include <QRegularExpression>

namespace prismara::sql {
namespace {

// True when t is a plain word equal to one of the given words, ignoring case. A bracketed name
// such as [add] therefore never counts as the keyword ADD.
bool IsWordIn(const Token& t, std::initializer_list<const char16_t*> words)
{
    if (t.kind != TokenKind::Word)
        return false;
    for (const char16_t* w : words)
        if (t.text.compare(QStringView(w), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Index of the next token at or after i that is not blank, or -1.
qsizetype NextCode(const QList<Token>& tokens, qsizetype i)
{
    // Callers test for -1 before stepping on: -1 + 1 is 0, so an unchecked result would restart
    // the search at the front of the statement.
    while (i < tokens.size() && tokens[i].isBlank())
        ++i;
    return i < tokens.size() ? i : -1;
}

qsizetype PrevCode(const QList<Token>& tokens, qsizetype i)
{
    while (i >= 0 && tokens[i].isBlank())
        --i;
    return i;
}

// Words that come before a name (not a type) in DDL.
bool IsNameKeyword(const Token& t)
{
    return IsWordIn(t, {u"column", u"table", u"add", u"drop", u"constraint", u"index", u"on", u"exists",
                        u"rename", u"to", u"alter", u"references", u"key", u"unique", u"primary"});
}

// Reads "(a, b)" starting at tokens[i] == "(": the argument texts and the
// index just past ")". Returns false when i is no argument list.
bool ReadTypeArgs(const QList<Token>& tokens, qsizetype i, QStringList& args, qsizetype& end)
{
    // end is written only on success, but args may hold a partial list after a failure: "(1, 'x')"
    // has stored "1" by the time the string makes it return false. Callers therefore use args only
    // when the result is true. Nested parentheses are refused too, and "()" yields one empty
    // argument.
    if (i < 0 || i >= tokens.size() || !tokens[i].isSymbol(u"("))
        return false;
    args.clear();
    QString current;
    for (qsizetype j = i + 1; j < tokens.size(); ++j) {
        const Token& t = tokens[j];
        if (t.isSymbol(u")")) {
            args.append(current.trimmed());
            end = j + 1;
            return true;
        }
        if (t.isSymbol(u",")) {
            args.append(current.trimmed());
            current.clear();
        } else if (t.kind == TokenKind::Number || t.kind == TokenKind::Word || t.kind == TokenKind::Space) {
            current += t.text;
        } else {
            return false;
        }
    }
    return false;
}

} // namespace

QString SqlDialect::adaptSql(const QString& tsql) const
{
    // Statement by statement, so that TOP's LIMIT lands in its own statement.
    QString out;
    // Splitting on tokens rather than characters keeps a semicolon inside a string literal from
    // ending the statement.
    QList<Token> current;
    auto flush = [&] {
        out += adaptStatement(JoinTokens(current));
        current.clear();
    };
    for (const Token& t : TokenizeSql(tsql)) {
        if (t.isSymbol(u";")) {
            flush();
            out += t.text;
        } else {
            current.append(t);
        }
    }
    // The last statement may have no semicolon. After a closing one, only blanks or nothing may be
    // left, and adaptStatement returns such text unchanged.
    flush();
    return out;
}

// Apart from blank text there are three ways out: a column rename through sp_rename and an ALTER
// COLUMN each build a whole new statement, and the rest is copied token by token from in to out
// with replacements. Branches that consume several tokens set i to the last one consumed, since
// the loop's ++i then moves past it.
QString SqlDialect::adaptStatement(const QString& statement) const
{
    QList<Token> in = TokenizeSql(statement);
    const qsizetype first = NextCode(in, 0);
    if (first < 0)
        return statement;

    // sp_RENAME 'T.old', 'new', 'COLUMN'
    {
        // EXEC is optional. Only the form with three strings ending in COLUMN is handled here;
        // other calls go through the token pass below. The last dot parts table from column:
        // 'dbo.T.old' gives "dbo.T", cut to "T", and "old". With 'new' this becomes ALTER TABLE T
        // RENAME COLUMN old TO new, each name passed through quoteIdentifier.
        qsizetype k = first;
        if (IsWordIn(in[k], {u"exec", u"execute"}))
            k = NextCode(in, k + 1);
        if (k >= 0 && in[k].isWord(u"sp_rename")) {
            QStringList args;
            for (qsizetype j = k + 1; j < in.size(); ++j)
                if (in[j].kind == TokenKind::String)
                    args.append(StringValue(in[j]));
            const qsizetype dot = args.isEmpty() ? -1 : args[0].lastIndexOf(u'.');
            if (args.size() == 3 && args[2].compare(u"COLUMN", Qt::CaseInsensitive) == 0 && dot > 0) {
                QString table = args[0].left(dot);
                if (table.startsWith(QStringLiteral("dbo."), Qt::CaseInsensitive))
                    table = table.mid(4);
                const auto unbracket = [](QString n) {
                    n = n.trimmed();
                    if (n.startsWith(u'[') && n.endsWith(u']'))
                        n = n.mid(1, n.size() - 2);
                    return n;
                };
                return QStringLiteral("ALTER TABLE %1 RENAME COLUMN %2 TO %3")
                    .arg(quoteIdentifier(unbracket(table)), quoteIdentifier(unbracket(args[0].mid(dot + 1))),
                         quoteIdentifier(unbracket(args[1])));
            }
        }
    }

    // Type names are replaced only in CREATE TABLE and ALTER TABLE, because elsewhere a word after
    // a name may be an alias, as in SELECT a text.
    const bool isCreateOrAlterTable = IsWordIn(in[first], {u"create", u"alter"})
        && NextCode(in, first + 1) >= 0 && in[NextCode(in, first + 1)].isWord(u"table");
    const bool isUpdate = in[first].isWord(u"update");

    QList<Token> out;
    struct PendingLimit {
        // Parenthesis level where TOP stood; it tells which closing parenthesis ends that SELECT.
        int depth;
        QString count;
    };
    QList<PendingLimit> limits;
    int depth = 0;
    bool inSetList = false;
    // True from SET or a top-level comma until the next name, which is the target column. Names to
    // the right of the equals sign then keep their table prefix.
    bool atAssignmentStart = false;
    // ALTER TABLE t ALTER COLUMN c <type>: index of the type's first token.
    qsizetype alterColumnTypeAt = -1;
    QString alterTable, alterColumn;

    // Last non-blank token already written. It looks at out because dropped tokens must not count:
    // in CREATE TABLE dbo.t the token before t is TABLE in out, but a dot in the input.
    auto lastOutCode = [&]() -> const Token* {
        for (qsizetype j = out.size() - 1; j >= 0; --j)
            if (!out[j].isBlank())
                return &out[j];
        return nullptr;
    };

    for (qsizetype i = 0; i < in.size(); ++i) {
        const Token& t = in[i];

        // The leading ALTER is passed over by i != first; the second one starts the column change.
        // Only the names and the position of the type are noted before the loop ends, as this form
        // is built without out.
        if (isCreateOrAlterTable && t.isWord(u"alter") && i != first) {
            // ALTER TABLE x ALTER COLUMN c ...
            const qsizetype col = NextCode(in, i + 1);
            const qsizetype name = col >= 0 && in[col].isWord(u"column") ? NextCode(in, col + 1) : -1;
            qsizetype tableTok = NextCode(in, NextCode(in, first + 1) + 1);
            if (name >= 0 && in[name].isName() && tableTok >= 0) {
                QString table = TokenName(in[tableTok]);
                qsizetype afterTable = NextCode(in, tableTok + 1);
                if (table.compare(u"dbo", Qt::CaseInsensitive) == 0 && afterTable >= 0 && in[afterTable].isSymbol(u".")) {
                    const qsizetype real = NextCode(in, afterTable + 1);
                    if (real >= 0)
                        table = TokenName(in[real]);
                }
                alterTable = quoteIdentifier(table);
                alterColumn = quoteIdentifier(TokenName(in[name]));
                alterColumnTypeAt = NextCode(in, name + 1);
                break;
            }
        }

        if (inSetList && atAssignmentStart && t.isName() && !t.isWord(u"set")) {
            atAssignmentStart = false;
            // table.column = ...: the engines want the bare column.
            const qsizetype dot = NextCode(in, i + 1);
            if (dot >= 0 && in[dot].isSymbol(u".")) {
                const qsizetype col = NextCode(in, dot + 1);
                if (col >= 0 && in[col].isName()) {
                    // Skips the table and the dot: in SET t.c = 1 the next token read is c, giving
                    // SET c = 1.
                    i = dot;
                    continue;
                }
            }
        }

        switch (t.kind) {
        case TokenKind::BracketName:
        case TokenKind::QuotedName: {
            const qsizetype next = NextCode(in, i + 1);
            if (TokenName(t).compare(u"dbo", Qt::CaseInsensitive) == 0 && next >= 0 && in[next].isSymbol(u".")) {
                i = next;  // drop "dbo."
                continue;
            }
            out.append(Token{TokenKind::QuotedName, quoteIdentifier(TokenName(t))});
            continue;
        }
        case TokenKind::String:
            if (t.text.startsWith(u'N') || t.text.startsWith(u'n'))
                out.append(Token{TokenKind::String, t.text.mid(1)});
            else
                out.append(t);
            continue;
        case TokenKind::Symbol:
            if (t.isSymbol(u"(")) {
                ++depth;
            } else if (t.isSymbol(u")")) {
                // Tested before depth drops, since the SELECT inside still has the current level.
                // In (SELECT TOP 1 a FROM t) TOP is stored at depth 1, depth is 1 here, and LIMIT
                // 1 goes in front of the parenthesis.
                if (!limits.isEmpty() && limits.last().depth == depth) {
                    out.append(Token{TokenKind::Word, QStringLiteral(" LIMIT ") + limits.last().count});
                    limits.removeLast();
                }
                --depth;
            } else if (t.isSymbol(u"+")) {
                // T-SQL joins strings with +. Column types are not known here, so only a string
                // literal right beside the sign makes it ||: a + 'x' becomes a || 'x', while a + b
                // stays as it is.
                const qsizetype prev = PrevCode(in, i - 1);
                const qsizetype next = NextCode(in, i + 1);
                if ((prev >= 0 && in[prev].kind == TokenKind::String) || (next >= 0 && in[next].kind == TokenKind::String)) {
                    out.append(Token{TokenKind::Symbol, QStringLiteral("||")});
                    continue;
                }
            } else if (t.isSymbol(u",") && inSetList && depth == 0) {
                // Only commas outside parentheses part assignments; the one in SET a = f(b, c) is
                // at depth 1 and does not get here.
                atAssignmentStart = true;
                out.append(t);
                continue;
            }
            out.append(t);
            continue;
        case TokenKind::Word:
            break;
        default:
            out.append(t);
            continue;
        }

        // Words.
        const qsizetype next = NextCode(in, i + 1);
        if (t.isWord(u"dbo") && next >= 0 && in[next].isSymbol(u".")) {
            i = next;
            continue;
        }
        if (isUpdate && depth == 0 && t.isWord(u"set")) {
            inSetList = true;
            atAssignmentStart = true;
            out.append(t);
            continue;
        }
        if (inSetList && depth == 0 && IsWordIn(t, {u"where", u"from"}))
            inSetList = false;
        if (next >= 0 && in[next].isSymbol(u"(")) {
            if (t.isWord(u"getdate")) {
                // Only an empty argument list is replaced, and both parentheses go with it, as
                // currentDateTimeSql() stands for the whole call. Neither is counted, so depth
                // stays balanced.
                const qsizetype close = NextCode(in, next + 1);
                if (close >= 0 && in[close].isSymbol(u")")) {
                    out.append(Token{TokenKind::Word, currentDateTimeSql()});
                    i = close;
                    continue;
                }
            }
            if (t.isWord(u"isnull")) {
                out.append(Token{TokenKind::Word, QStringLiteral("coalesce")});
                continue;
            }
            if (t.isWord(u"len")) {
                out.append(Token{TokenKind::Word, QStringLiteral("length")});
                continue;
            }
            if (t.isWord(u"substring")) {
                out.append(Token{TokenKind::Word, QStringLiteral("substr")});
                continue;
            }
        }
        if (t.isWord(u"like") && !likeIgnoresCase()) {
            out.append(Token{TokenKind::Word, QStringLiteral("ILIKE")});
            continue;
        }
        if (t.isWord(u"top")) {
            const Token* before = lastOutCode();
            if (before && IsWordIn(*before, {u"select", u"distinct", u"all"}) && next >= 0) {
                QString count;
                qsizetype end = -1;
                if (in[next].kind == TokenKind::Number) {
                    count = in[next].text;
                    end = next;
                } else {
                    QStringList args;
                    qsizetype after = -1;
                    if (ReadTypeArgs(in, next, args, after) && args.size() == 1) {
                        count = args[0];
                        end = after - 1;
                    }
                }
                if (!count.isEmpty()) {
                    const qsizetype afterCount = NextCode(in, end + 1);
                    // TOP n PERCENT gives no row count for a LIMIT, so that TOP is copied
                    // unchanged.
                    if (afterCount < 0 || !in[afterCount].isWord(u"percent")) {
                        limits.append(PendingLimit{depth, count});
                        // One space after the count goes with it, so SELECT TOP 5 a FROM t becomes
                        // SELECT a FROM t LIMIT 5 without a double blank.
                        i = end + 1 < in.size() && in[end + 1].kind == TokenKind::Space ? end + 1 : end;
                        continue;
                    }
                }
            }
        }
        if (isCreateOrAlterTable) {
            const Token* before = lastOutCode();
            // "double precision" is already the engine's own type name.
            const bool alreadyDoublePrecision =
                t.isWord(u"double") && next >= 0 && in[next].isWord(u"precision");
            // A word right after a name is tried as a type: in "a nvarchar(50)" the name a comes
            // before nvarchar. After ADD or TABLE the word is itself a name and is left alone.
            // Words such as NOT can reach mapTypeName as well; an empty result means the word is
            // copied as it stands.
            if (before && before->isName() && !IsNameKeyword(*before) && !alreadyDoublePrecision) {
                QStringList args;
                qsizetype after = -1;
                const bool hasArgs = next >= 0 && ReadTypeArgs(in, next, args, after);
                const QString mapped = mapTypeName(t.text, hasArgs ? args : QStringList());
                if (!mapped.isEmpty()) {
                    out.append(Token{TokenKind::Word, mapped});
                    if (hasArgs)
                        i = after - 1;
                    continue;
                }
            }
        }
        out.append(t);
    }

    if (alterColumnTypeAt >= 0) {
        // The rest of the statement is the type (with its arguments).
        QList<Token> typeTokens = in.mid(alterColumnTypeAt);
        QString type;
        const qsizetype w = NextCode(typeTokens, 0);
        if (w >= 0 && typeTokens[w].kind == TokenKind::Word) {
            QStringList args;
            qsizetype after = -1;
            const qsizetype n = NextCode(typeTokens, w + 1);
            const bool hasArgs = n >= 0 && ReadTypeArgs(typeTokens, n, args, after);
            type = mapTypeName(typeTokens[w].text, hasArgs ? args : QStringList());
            // A type that mapTypeName gives no text for is kept as written. For foo(5) NOT NULL, w
            // is 0 and after is 4, so the four tokens foo ( 5 ) are joined and the rest is left
            // out.
            if (type.isEmpty())
                type = JoinTokens(typeTokens.mid(w, hasArgs ? after - w : 1)).trimmed();
        }
        // A T-SQL NOT NULL after the type has no place in a type change; the
        // texts the system sends carry none.
        return alterColumnTypeSql(alterTable, alterColumn, type);
    }

    // LIMITs of the outer level go at the end, before trailing blanks.
    if (!limits.isEmpty()) {
        // Stepping back over blanks keeps a line end behind the LIMIT. All insertions use the same
        // position, so going through the list backwards leaves the counts in the order their TOPs
        // were read.
        qsizetype at = out.size();
        while (at > 0 && out[at - 1].isBlank())
            --at;
        for (auto it = limits.crbegin(); it != limits.crend(); ++it)
            out.insert(at, Token{TokenKind::Word, QStringLiteral(" LIMIT ") + it->count});
    }
    return JoinTokens(out);
}

} // namespace prismara::sql
