#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <optional>

namespace prismara::rpc {

// The start line and headers of one HTTP/1.1 message.
struct HttpHead {
    QByteArray first;   // request: method; response: version
    QByteArray second;  // request: target; response: status code
    QByteArray third;   // request: version; response: reason
    QList<QPair<QByteArray, QByteArray>> headers;

    // The first header of a name (letter case ignored), or empty.
    QByteArray header(const QByteArray& name) const;
    bool hasHeader(const QByteArray& name) const;
    // The declared body length; 0 when absent; ProtocolError when invalid or
    // given twice.
    qint64 contentLength() const;
};

inline constexpr qsizetype kMaxHttpHeadBytes = 64 * 1024;

struct ParsedHead {
    HttpHead head;
    qsizetype size = 0;  // bytes of the head, blank line included
};

// The head at the start of the buffer once it is complete; ProtocolError
// when it is malformed or longer than the limit.
std::optional<ParsedHead> parseHttpHead(const QByteArray& buffer, qsizetype maxHeadBytes = kMaxHttpHeadBytes);

// The session id in a Pragma header value ("dssession=<id>", among other
// comma- or semicolon-separated tokens); empty when none.
QByteArray sessionIdFromPragma(const QByteArray& pragma);

} // namespace prismara::rpc
