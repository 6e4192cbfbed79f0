/*
 * Cuts one HTTP head out of a growing byte buffer and looks up its headers, for requests and
 * answers alike. parseHttpHead() leaves the buffer as it is: callers add bytes and ask again until
 * a head comes back, then remove `size` bytes themselves. The body length is checked only when
 * contentLength() is called.
 */
#include "platform/rpc/HttpHead.h"

#include "platform/rpc/RpcError.h"

#include <algorithm>

namespace prismara::rpc {

QByteArray HttpHead::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

bool HttpHead::hasHeader(const QByteArray& name) const
{
    for (const auto& h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

qint64 HttpHead::contentLength() const
{
    const auto isLength = [](const auto& h) { return h.first.compare("Content-Length", Qt::CaseInsensitive) == 0; };
    const auto count = std::count_if(headers.cbegin(), headers.cend(), isLength);
    if (count == 0)
        return 0;
    // Two lengths could be read differently by a proxy and by us.
    if (count > 1)
        throw ProtocolError(QStringLiteral("More than one Content-Length"));
    const QByteArray text = header("Content-Length").trimmed();
    bool ok = false;
    const qint64 length = text.toLongLong(&ok);
    // toLongLong() accepts a leading plus sign, so "+5" would pass as 5 without the last test.
    if (!ok || length < 0 || text.startsWith('+'))
        throw ProtocolError(QStringLiteral("Invalid Content-Length"));
    return length;
}

std::optional<ParsedHead> parseHttpHead(const QByteArray& buffer, qsizetype maxHeadBytes)
{
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0) {
        // Bounds what a peer can make the caller hold without ever ending its head.
        if (buffer.size() > maxHeadBytes)
            throw ProtocolError(QStringLiteral("HTTP head too long"));
        return std::nullopt;
    }
    if (end + 4 > maxHeadBytes)
        throw ProtocolError(QStringLiteral("HTTP head too long"));

    ParsedHead parsed;
    parsed.size = end + 4;
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    const QByteArray startLine = lines.first().trimmed();
    // Only the first two spaces split: "HTTP/1.1 404 Not Found" gives "404" and "Not Found".
    // Without a second space `third` stays empty.
    const qsizetype a = startLine.indexOf(' ');
    const qsizetype b = a < 0 ? -1 : startLine.indexOf(' ', a + 1);
    if (a <= 0)
        throw ProtocolError(QStringLiteral("Malformed HTTP start line"));
    parsed.head.first = startLine.left(a);
    if (b < 0) {
        parsed.head.second = startLine.mid(a + 1);
    } else {
        parsed.head.second = startLine.mid(a + 1, b - a - 1);
        parsed.head.third = startLine.mid(b + 1);
    }
    if (parsed.head.second.isEmpty())
        throw ProtocolError(QStringLiteral("Malformed HTTP start line"));
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // Splitting at the line feed leaves a carriage return on each line but the last, which was
        // cut before its own.
        const QByteArray line = lines[i].endsWith('\r') ? lines[i].chopped(1) : lines[i];
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            throw ProtocolError(QStringLiteral("Malformed HTTP header"));
        parsed.head.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    return parsed;
}

QByteArray sessionIdFromPragma(const QByteArray& pragma)
{
    // "no-cache; dssession=ab12" becomes two tokens and yields "ab12". The first matching token
    // wins, and its value may itself contain an equals sign.
    QByteArray normal = pragma;
    normal.replace(';', ',');
    for (const QByteArray& token : normal.split(',')) {
        const QByteArray t = token.trimmed();
        const qsizetype eq = t.indexOf('=');
        if (eq > 0 && t.left(eq).trimmed().compare("dssession", Qt::CaseInsensitive) == 0)
            return t.mid(eq + 1).trimmed();
    }
    return {};
}

} // namespace prismara::rpc
