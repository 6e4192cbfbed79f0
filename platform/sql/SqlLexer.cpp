/*
 * Cuts SQL text into tokens that keep their exact source text, so joining them unchanged gives the
 * input back. TokenizeSql picks a branch by the next one or two characters, and a fallback takes
 * whatever is left as a symbol, so no input is refused. Quotes and escapes stay in the token until
 * TokenName or StringValue undoes them. SplitSqlScript works on the tokens, which keeps a
 * semicolon inside a literal or comment from ending a statement.
 */
#include "platform/sql/SqlLexer.h"

namespace prismara::sql {
namespace {

bool IsWordStart(QChar c) { return c.isLetter() || c == u'_' || c == u'@' || c == u'#'; }
// A '$' may continue a word but not start one: a$1 is one word, while $1 is a symbol and a number.
bool IsWordPart(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'@' || c == u'#' || c == u'$'; }

// Index just past a quoted run that starts at `start` with `open` and ends
// with `close`; a doubled `close` stays inside. An unterminated run takes the
// rest of the text.
qsizetype QuotedEnd(const QString& s, qsizetype start, QChar close)
{
    qsizetype i = start + 1;
    while (i < s.size()) {
        if (s[i] == close) {
            // In 'it''s' the quotes at 3 and 4 are skipped as a pair and the one at 6 ends the
            // run, giving 7.
            if (i + 1 < s.size() && s[i + 1] == close) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return s.size();
}

} // namespace

QList<Token> TokenizeSql(const QString& s)
{
    QList<Token> out;
    qsizetype i = 0;
    const qsizetype n = s.size();
    // Only push moves i on, so each branch must pass an end beyond i or the loop would never
    // finish.
    auto push = [&](TokenKind kind, qsizetype end) {
        out.append(Token{kind, s.mid(i, end - i)});
        i = end;
    };
    while (i < n) {
        const QChar c = s[i];
        const QChar next = i + 1 < n ? s[i + 1] : QChar();
        if (c.isSpace()) {
            qsizetype j = i;
            while (j < n && s[j].isSpace())
                ++j;
            push(TokenKind::Space, j);
        } else if (c == u'-' && next == u'-') {
            qsizetype j = i;
            while (j < n && s[j] != u'\n' && s[j] != u'\r')
                ++j;
            push(TokenKind::Comment, j);
        } else if (c == u'/' && next == u'*') {
            // Searching from i + 2 keeps the opening star from also serving as the closing one.
            const qsizetype close = s.indexOf(QStringLiteral("*/"), i + 2);
            push(TokenKind::Comment, close < 0 ? n : close + 2);
        } else if (c == u'\'') {
            push(TokenKind::String, QuotedEnd(s, i, u'\''));
        } else if ((c == u'N' || c == u'n') && next == u'\'') {
            // Tested before words, or N'abc' would fall apart into the word N and a string. The
            // scan starts at the quote, while push still cuts from the N.
            push(TokenKind::String, QuotedEnd(s, i + 1, u'\''));
        } else if (c == u'[') {
            push(TokenKind::BracketName, QuotedEnd(s, i, u']'));
        } else if (c == u'"') {
            push(TokenKind::QuotedName, QuotedEnd(s, i, u'"'));
        } else if (IsWordStart(c)) {
            qsizetype j = i + 1;
            while (j < n && IsWordPart(s[j]))
                ++j;
            push(TokenKind::Word, j);
        } else if (c.isDigit() || (c == u'.' && next.isDigit())) {
            qsizetype j = i + 1;
            while (j < n && (s[j].isDigit() || s[j] == u'.'))
                ++j;
            if (j < n && (s[j] == u'e' || s[j] == u'E')) {
                qsizetype k = j + 1;
                if (k < n && (s[k] == u'+' || s[k] == u'-'))
                    ++k;
                // The exponent joins only when a digit follows: 1e+5 is one number, but 1e+ gives
                // the number 1, the word e and the symbol +.
                if (k < n && s[k].isDigit()) {
                    while (k < n && s[k].isDigit())
                        ++k;
                    j = k;
                }
            }
            push(TokenKind::Number, j);
        } else {
            static const QStringList pairs = {QStringLiteral("<="), QStringLiteral(">="), QStringLiteral("<>"),
                                              QStringLiteral("!="), QStringLiteral("||")};
            const QString two = s.mid(i, 2);
            push(TokenKind::Symbol, pairs.contains(two) ? i + 2 : i + 1);
        }
    }
    return out;
}

QString JoinTokens(const QList<Token>& tokens)
{
    QString out;
    for (const Token& t : tokens)
        out += t.text;
    return out;
}

QString TokenName(const Token& token)
{
    const QString& t = token.text;
    switch (token.kind) {
    case TokenKind::BracketName: {
        // An unterminated name has no closing bracket to drop: [ab gives ab, and a lone [ gives an
        // empty name.
        QString inner = t.mid(1, t.endsWith(u']') && t.size() > 1 ? t.size() - 2 : t.size() - 1);
        return inner.replace(QStringLiteral("]]"), QStringLiteral("]"));
    }
    case TokenKind::QuotedName: {
        QString inner = t.mid(1, t.endsWith(u'"') && t.size() > 1 ? t.size() - 2 : t.size() - 1);
        return inner.replace(QStringLiteral("\"\""), QStringLiteral("\""));
    }
    default:
        return t;
    }
}

QString StringValue(const Token& token)
{
    QString t = token.text;
    if (t.startsWith(u'N') || t.startsWith(u'n'))
        t.remove(0, 1);
    QString inner = t.mid(1, t.endsWith(u'\'') && t.size() > 1 ? t.size() - 2 : t.size() - 1);
    return inner.replace(QStringLiteral("''"), QStringLiteral("'"));
}

QStringList SplitSqlScript(const QString& script)
{
    QStringList statements;
    QList<Token> current;
    auto flush = [&] {
        bool hasCode = false;
        // A piece made of blanks and comments alone is dropped; comments beside code stay in the
        // statement.
        for (const Token& t : current)
            hasCode = hasCode || !t.isBlank();
        if (hasCode)
            statements.append(JoinTokens(current).trimmed());
        current.clear();
    };
    for (const Token& t : TokenizeSql(script)) {
        if (t.isSymbol(u";"))
            flush();
        else
            current.append(t);
    }
    // The last statement needs no ';' after it: "a; ;b" gives a and b.
    flush();
    return statements;
}

} // namespace prismara::sql
