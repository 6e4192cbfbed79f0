#pragma once
// A small T-SQL tokenizer: enough to split scripts and rewrite statements
// without touching the inside of literals, quoted names or comments.
#include <QList>
#include <QString>
#include <QStringList>

namespace prismara::sql {

enum class TokenKind {
    Space,
    Comment,      // -- to end of line, or /* ... */
    String,       // '...' with '' inside; N'...' keeps its prefix in text
    BracketName,  // [name] with ]] inside
    QuotedName,   // "name" with "" inside
    Word,         // identifier or keyword
    Number,
    Symbol,       // any other single character (two for <=, >=, <>, !=, ||)
};

struct Token {
    TokenKind kind;
    QString text;

    bool isWord(QStringView word) const
    {
        return kind == TokenKind::Word && text.compare(word, Qt::CaseInsensitive) == 0;
    }
    bool isSymbol(QStringView symbol) const { return kind == TokenKind::Symbol && text == symbol; }
    bool isName() const
    {
        return kind == TokenKind::Word || kind == TokenKind::BracketName || kind == TokenKind::QuotedName;
    }
    bool isBlank() const { return kind == TokenKind::Space || kind == TokenKind::Comment; }
};

QList<Token> TokenizeSql(const QString& text);
QString JoinTokens(const QList<Token>& tokens);

// The name inside a BracketName or QuotedName token (escapes undone), or a
// word's text.
QString TokenName(const Token& token);
// The value of a String token (quotes removed, '' undone, N prefix dropped).
QString StringValue(const Token& token);

// Splits a script into statements at ';' outside string literals, quoted
// names and comments. Statements are trimmed; blank ones are left out.
QStringList SplitSqlScript(const QString& script);

} // namespace prismara::sql
