#include "platform/sql/ClientText.h"

#include "platform/sql/SqlLexer.h"

#include <QSet>

namespace prismara::sql {

ClientEngine ClientEngineForDriver(const QString& driverName)
{
    return driverName.startsWith(QLatin1String("QPSQL"), Qt::CaseInsensitive) ? ClientEngine::Postgres
                                                                                : ClientEngine::Sqlite;
}

namespace {

// Both engines take every character past ASCII into a name, letters or not
// ("x\u20ac$a$" is one name to PostgreSQL, not a name and a dollar quote).
bool IsNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c.unicode() >= 0x80;
}

// Index just past the literal or comment starting at i, or -1 when it never
// closes. Engine rules differ: PostgreSQL nests block comments, knows E''
// strings with backslash escapes and $tag$ quotes, and has no [names];
// SQLite has [names] and `names`.
qsizetype SkipQuoted(const QString& s, qsizetype i, bool escapes)
{
    const QChar open = s[i];
    const QChar close = open == u'[' ? QChar(u']') : open;
    for (qsizetype j = i + 1; j < s.size(); ++j) {
        if (escapes && s[j] == u'\\') {
            ++j;
            continue;
        }
        if (s[j] != close)
            continue;
        if (close != u']' && j + 1 < s.size() && s[j + 1] == close) {
            ++j;
            continue;
        }
        return j + 1;
    }
    return -1;
}

qsizetype SkipBlockComment(const QString& s, qsizetype i, ClientEngine engine)
{
    int depth = 0;
    for (qsizetype j = i; j + 1 < s.size(); ++j) {
        if (s[j] == u'/' && s[j + 1] == u'*') {
            if (depth == 0 || engine == ClientEngine::Postgres)
                ++depth;
            ++j;
        } else if (s[j] == u'*' && s[j + 1] == u'/') {
            --depth;
            ++j;
            if (depth == 0)
                return j + 1;
        }
    }
    return -1;
}

// A PostgreSQL $tag$ opening at i: the index past its closing tag, -1 when
// unclosed, -2 when i does not open one.
qsizetype SkipDollarQuote(const QString& s, qsizetype i)
{
    qsizetype j = i + 1;
    while (j < s.size() && s[j] != u'$' && (s[j].isLetterOrNumber() || s[j] == u'_' || s[j].unicode() >= 0x80))
        ++j;
    if (j >= s.size() || s[j] != u'$' || (j > i + 1 && s[i + 1].isDigit()))
        return -2;
    const QString tag = s.mid(i, j - i + 1);
    const qsizetype end = s.indexOf(tag, j + 1);
    return end < 0 ? -1 : end + tag.size();
}

} // namespace

ClientTextShape ReadClientText(const QString& s, ClientEngine engine)
{
    ClientTextShape shape;
    const bool pg = engine == ClientEngine::Postgres;
    int depth = 0;
    bool minDepthOk = true;
    bool statementHasText = false;
    QString lastName;
    qsizetype i = 0;
    while (i < s.size()) {
        const QChar c = s[i];
        qsizetype next = -2;
        if (c == u'\'') {
            // E'...' (PostgreSQL) reads backslashes as escapes.
            const bool escaped = pg && i > 0 && (s[i - 1] == u'E' || s[i - 1] == u'e')
                                 && (i < 2 || !IsNameChar(s[i - 2]));
            next = SkipQuoted(s, i, escaped);
        } else if (c == u'"' || (!pg && (c == u'[' || c == u'`'))) {
            next = SkipQuoted(s, i, false);
        } else if (c == u'-' && i + 1 < s.size() && s[i + 1] == u'-') {
            const qsizetype end = s.indexOf(u'\n', i);
            next = end < 0 ? s.size() : end + 1;
            lastName.clear();
            i = next;
            continue;
        } else if (c == u'/' && i + 1 < s.size() && s[i + 1] == u'*') {
            next = SkipBlockComment(s, i, engine);
            if (next < 0)
                return shape;
            i = next;
            continue;
        } else if (pg && c == u'$' && (i == 0 || !IsNameChar(s[i - 1]))) {
            next = SkipDollarQuote(s, i);
        }
        if (next == -1)
            return shape;  // unclosed: unreadable
        if (next >= 0) {
            // A quoted name may be a called function too ("set_config"(...)).
            lastName = c == u'"' ? s.mid(i + 1, next - i - 2).toLower() : QString();
            statementHasText = true;
            i = next;
            continue;
        }
        if (IsNameChar(c)) {
            qsizetype j = i;
            while (j < s.size() && IsNameChar(s[j]))
                ++j;
            lastName = s.mid(i, j - i).toLower();
            statementHasText = true;
            i = j;
            continue;
        }
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if (c == u'(') {
            if (!lastName.isEmpty())
                shape.calledNames << lastName;
            ++depth;
        } else if (c == u')') {
            if (--depth < 0)
                minDepthOk = false;
        } else if (c == u';') {
            ++shape.separators;
            if (statementHasText)
                ++shape.statements;
            statementHasText = false;
            lastName.clear();
            ++i;
            // A ';' that ends the text is a terminator; any other separates.
            if (depth != 0)
                minDepthOk = false;
            continue;
        }
        if (c != u'.')
            lastName.clear();
        statementHasText = true;
        ++i;
    }
    if (statementHasText)
        ++shape.statements;
    shape.readable = true;
    shape.balanced = minDepthOk && depth == 0;
    return shape;
}

namespace {

QString ForbiddenCallRefusal(const ClientTextShape& shape)
{
    for (const QString& name : shape.calledNames)
        if (IsForbiddenClientFunction(name))
            return QStringLiteral("The function %1 cannot be used here.").arg(name);
    return {};
}

} // namespace

QString SingleStatementRefusal(const QString& text, ClientEngine engine)
{
    const ClientTextShape shape = ReadClientText(text, engine);
    if (!shape.readable)
        return QStringLiteral("The SQL text has an unclosed quote or comment.");
    if (shape.statements != 1)
        return QStringLiteral("The SQL text must be exactly one statement.");
    if (!shape.balanced)
        return QStringLiteral("The SQL text has unbalanced parentheses.");
    return engine == ClientEngine::Postgres ? ForbiddenCallRefusal(shape) : QString();
}

QString ConditionRefusal(const QString& text, ClientEngine engine)
{
    if (text.trimmed().isEmpty())
        return {};
    const ClientTextShape shape = ReadClientText(text, engine);
    if (!shape.readable)
        return QStringLiteral("The condition has an unclosed quote or comment.");
    if (shape.separators > 0)
        return QStringLiteral("The condition must not hold a ';'.");
    if (!shape.balanced)
        return QStringLiteral("The condition has unbalanced parentheses.");
    return engine == ClientEngine::Postgres ? ForbiddenCallRefusal(shape) : QString();
}

bool IsForbiddenClientFunction(const QString& lowerName)
{
    static const QSet<QString> names = {
        QStringLiteral("set_config"), QStringLiteral("query_to_xml"), QStringLiteral("query_to_xmlschema"),
        QStringLiteral("query_to_xml_and_xmlschema"), QStringLiteral("cursor_to_xml"),
        QStringLiteral("cursor_to_xmlschema"), QStringLiteral("dblink"), QStringLiteral("dblink_exec"),
        QStringLiteral("dblink_connect"), QStringLiteral("lo_import"), QStringLiteral("lo_export"),
        QStringLiteral("lo_from_bytea"), QStringLiteral("lo_put"), QStringLiteral("lo_unlink"),
        QStringLiteral("lo_create"), QStringLiteral("pg_read_file"), QStringLiteral("pg_read_binary_file"),
        QStringLiteral("pg_ls_dir"), QStringLiteral("pg_stat_file"), QStringLiteral("pg_file_write"),
        QStringLiteral("pg_terminate_backend"), QStringLiteral("pg_cancel_backend"),
        QStringLiteral("pg_reload_conf"), QStringLiteral("pg_rotate_logfile"), QStringLiteral("pg_sleep"),
        QStringLiteral("pg_sleep_for"), QStringLiteral("pg_sleep_until"), QStringLiteral("pg_advisory_lock"),
        QStringLiteral("pg_advisory_xact_lock"), QStringLiteral("pg_notify"), QStringLiteral("txid_current"),
        QStringLiteral("pg_logical_emit_message"), QStringLiteral("pg_switch_wal"),
        QStringLiteral("pg_create_restore_point"), QStringLiteral("setval"),
        QStringLiteral("pg_export_snapshot"),
    };
    return names.contains(lowerName);
}

std::optional<StatementTarget> ScriptStatementTarget(const QString& statement)
{
    QList<Token> tokens;
    for (const Token& t : TokenizeSql(statement))
        if (!t.isBlank())
            tokens << t;
    qsizetype at = 0;
    const auto word = [&](QStringView w) {
        if (at < tokens.size() && tokens[at].isWord(w)) {
            ++at;
            return true;
        }
        return false;
    };
    // The target: one plain name, not followed by '.' (no other schema).
    const auto target = [&](WriteAction action) -> std::optional<StatementTarget> {
        if (at >= tokens.size() || !tokens[at].isName())
            return std::nullopt;
        const QString table = TokenName(tokens[at]);
        if (at + 1 < tokens.size() && tokens[at + 1].isSymbol(u"."))
            return std::nullopt;
        return StatementTarget{action, table};
    };
    const auto hasWord = [&](QStringView w) {
        return std::any_of(tokens.begin(), tokens.end(), [&](const Token& t) { return t.isWord(w); });
    };
    if (word(u"INSERT"))
        return word(u"INTO") ? target(WriteAction::Insert) : std::nullopt;
    if (word(u"UPDATE")) {
        word(u"ONLY");
        return target(WriteAction::Update);
    }
    if (word(u"DELETE")) {
        if (!word(u"FROM"))
            return std::nullopt;
        word(u"ONLY");
        return target(WriteAction::Delete);
    }
    if (word(u"ALTER")) {
        // A table's owner and schema stay the server's.
        if (!word(u"TABLE") || hasWord(u"OWNER") || hasWord(u"SCHEMA"))
            return std::nullopt;
        if (word(u"IF") && !word(u"EXISTS"))
            return std::nullopt;
        word(u"ONLY");
        return target(WriteAction::AlterTable);
    }
    if (word(u"DROP")) {
        if (!word(u"TABLE"))
            return std::nullopt;
        if (word(u"IF") && !word(u"EXISTS"))
            return std::nullopt;
        if (std::any_of(tokens.begin(), tokens.end(), [](const Token& t) { return t.isSymbol(u","); }))
            return std::nullopt;
        return target(WriteAction::DropTable);
    }
    if (word(u"CREATE")) {
        if (word(u"TABLE")) {
            // A table made from a query (AS SELECT) copies data: refused.
            if (hasWord(u"AS") || hasWord(u"SELECT") || hasWord(u"INHERITS") || hasWord(u"PARTITION"))
                return std::nullopt;
            if (word(u"IF") && !(word(u"NOT") && word(u"EXISTS")))
                return std::nullopt;
            return target(WriteAction::CreateTable);
        }
        word(u"UNIQUE");
        if (!word(u"INDEX"))
            return std::nullopt;
        while (at < tokens.size() && !tokens[at].isWord(u"ON"))
            ++at;
        if (!word(u"ON"))
            return std::nullopt;
        word(u"ONLY");
        return target(WriteAction::AlterTable);
    }
    return std::nullopt;
}

} // namespace prismara::sql
