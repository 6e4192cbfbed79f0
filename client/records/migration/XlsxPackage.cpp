/*
 * Opens a zip archive through libzip and hands out its parts as sequential devices that inflate
 * only as far as they are read. The package owns the archive, while each device owns and closes
 * its own part handle. The declared size is held to the caller's bound before a part is opened,
 * and reading then holds the part to that size. Devices read through the archive, so they must not
 * be used after the package is gone.
 */
#include "client/records/migration/XlsxPackage.h"

#include <QFile>
#include <algorithm>
#include <stdexcept>
#include <zip.h>

namespace prismara {

namespace {

// One compressed part, inflated as it is read.
class ZipPartDevice : public QIODevice {
public:
    ZipPartDevice(zip_file_t* file, qint64 size) : file_(file), size_(size) { QIODevice::open(ReadOnly); }
    ~ZipPartDevice() override { zip_fclose(file_); }
    bool isSequential() const override { return true; }
    // The declared inflated size, not what is left to read; callers use it to measure progress.
    qint64 size() const override { return size_; }
    qint64 bytesRead() const { return read_; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        // Never more than the size the archive declares (and the caller
        // checked): a part that inflates further is damaged or hostile.
        if (read_ > size_) {
            setErrorString(QStringLiteral("the part inflates beyond its declared size"));
            return -1;
        }
        // Asks for at most one byte past the declared size. A part of 100 bytes with 100 read is
        // asked for 1 more: a sound part gives 0, while an overlong one brings read_ to 101 and
        // the next call fails.
        const zip_int64_t got = zip_fread(file_, data, zip_uint64_t(std::min(maxSize, size_ - read_ + 1)));
        if (got < 0) {
            setErrorString(QString::fromUtf8(zip_file_strerror(file_)));
            return -1;
        }
        read_ += got;
        return got;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    zip_file_t* file_;
    qint64 size_;
    qint64 read_ = 0;
};

} // namespace

XlsxPackage::XlsxPackage(const QString& fileName)
{
    int error = 0;
    archive_ = zip_open(QFile::encodeName(fileName).constData(), ZIP_RDONLY, &error);
    if (!archive_)
        throw std::runtime_error("The file is not an Excel workbook (.xlsx) that can be read.");
}

XlsxPackage::~XlsxPackage()
{
    // Closes the archive without writing anything back.
    zip_discard(archive_);
}

bool XlsxPackage::contains(const QString& part) const
{
    return zip_name_locate(archive_, part.toUtf8().constData(), 0) >= 0;
}

std::unique_ptr<QIODevice> XlsxPackage::open(const QString& part, qint64 maxBytes) const
{
    const QByteArray name = part.toUtf8();
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat(archive_, name.constData(), 0, &stat) != 0)
        throw std::runtime_error(("The workbook lacks its part " + name + ".").toStdString());
    // An entry whose size libzip does not know is refused too, as it could not be held to the
    // bound.
    if (!(stat.valid & ZIP_STAT_SIZE) || stat.size > zip_uint64_t(maxBytes))
        throw std::runtime_error(QStringLiteral("The workbook part %1 inflates to more than %2 MB and is not read.")
                                     .arg(part)
                                     .arg(maxBytes / (1024 * 1024))
                                     .toStdString());
    zip_file_t* file = zip_fopen(archive_, name.constData(), 0);
    if (!file)
        throw std::runtime_error(("The workbook part " + name + " cannot be opened.").toStdString());
    return std::make_unique<ZipPartDevice>(file, qint64(stat.size));
}

} // namespace prismara
