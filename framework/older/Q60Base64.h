#pragma once
// Base64 coding of the older component set (RFC 4648 alphabet, '=' fill).
// Texts travel as their UTF-8 bytes, so no character is lost.
#include <QByteArray>
#include <QString>
#include <stdexcept>

namespace prismara {

// Raised for a string that is not well-formed Base64.
class Base64Error : public std::runtime_error {
public:
    Base64Error() : std::runtime_error("Base64: Incorrect string format") {}
};

QByteArray Base64EncodeBytes(const QByteArray& bytes);
// Strict: the length must be a multiple of 4, only alphabet characters are
// allowed, and '=' only as one or two fill characters at the very end.
QByteArray Base64DecodeBytes(const QByteArray& text);

QString Base64Encode(const QString& s);
QString Base64Decode(const QString& s);

} // namespace prismara
