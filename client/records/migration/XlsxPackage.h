#pragma once
// The zip container of an .xlsx workbook (libzip), its parts read as streams
// so that a sheet is parsed as it is inflated and a read that stops early
// inflates no more.
#include <QIODevice>
#include <QString>
#include <memory>

typedef struct zip zip_t;

namespace prismara {

class XlsxPackage {
public:
    // Throws std::runtime_error when the file is no zip archive.
    explicit XlsxPackage(const QString& fileName);
    ~XlsxPackage();
    XlsxPackage(const XlsxPackage&) = delete;
    XlsxPackage& operator=(const XlsxPackage&) = delete;

    bool contains(const QString& part) const;
    // The part as an open read-only device; throws when it is missing, cannot
    // be opened or inflates to more than maxBytes. size() is the part's
    // inflated size.
    std::unique_ptr<QIODevice> open(const QString& part, qint64 maxBytes = kMaxPartBytes) const;

    // A sheet part of 512 MB holds far more cells than any bound lets in.
    static constexpr qint64 kMaxPartBytes = 512LL * 1024 * 1024;

private:
    zip_t* archive_ = nullptr;
};

} // namespace prismara
