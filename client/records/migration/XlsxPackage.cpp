#include "client/records/migration/XlsxPackage.h"

#include <QFile>
#include <algorithm>
#include <cstdint>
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
    qint64 size() const override { return size_; }
    qint64 bytesRead() const { return read_; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const zip_int64_t got = zip_fread(file_, data, zip_uint64_t(maxSize));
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
    zip_discard(archive_);
}

bool XlsxPackage::contains(const QString& part) const
{
    return zip_name_locate(archive_, part.toUtf8().constData(), 0) >= 0;
}

std::unique_ptr<QIODevice> XlsxPackage::open(const QString& part) const
{
    const QByteArray name = part.toUtf8();
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat(archive_, name.constData(), 0, &stat) != 0)
        throw std::runtime_error(("The workbook lacks its part " + name + ".").toStdString());
    zip_file_t* file = zip_fopen(archive_, name.constData(), 0);
    if (!file)
        throw std::runtime_error(("The workbook part " + name + " cannot be opened.").toStdString());
    const qint64 size = (stat.valid & ZIP_STAT_SIZE) ? qint64(std::min<zip_uint64_t>(stat.size, INT64_MAX)) : 0;
    return std::make_unique<ZipPartDevice>(file, size);
}

} // namespace prismara
