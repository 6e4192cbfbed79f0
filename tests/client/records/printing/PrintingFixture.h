#pragma once
// What the picture and card print tests share: the real server program with
// a card-holder table "Staff" (names, staff number, a photo in a blob, a
// badge picture kept as a stored file, the print columns), a stored
// two-sided design for it, and the database read back.
#include "client/carddesign/CardDesign.h"
#include "tests/client/app/SecurityTestSupport.h"

#include <QByteArray>
#include <QColor>
#include <QString>
#include <QVariantList>

namespace prismara::testing {

// The PNG bytes of a solid picture.
QByteArray PngBytes(QColor color, QSize size = QSize(40, 50));

// Runs a program and answers its standard output.
QString RunProgram(const QString& program, const QStringList& arguments);

// Decodes the codes on a picture file with zbarimg ("QR-Code:..." lines).
QStringList DecodeCodes(const QString& pngFile);

class PrintingTest : public RealServerTest {
protected:
    void SetUp() override;

    // A record with these values; answers its AutoNo.
    int addRecord(const QString& first, const QString& last, const QString& staffNo);
    // Sets the print columns of a record (count < 0: NULL).
    void setPrintState(int autoNo, int count, qint64 expDate);
    // The print settings rows of the server.
    void setPrintSettings(bool needPassword, int maxCount);
    // The photo, the QR (First_Name|Last_Name|Staff_No), the barcode and the
    // name of the sample design, stored as the table's default design.
    void storeDesign();
    QByteArray designBytes() const { return designBytes_; }

    // Runs one statement on the server's database file.
    void exec(const QString& sql, const QVariantList& values = {});
    int count(const QString& sql) const { return QueryInt(dbFile(), sql); }
    int printCount(int autoNo) const;
    int auditRows(int autoNo) const;
    // Every row a print may change, as text.
    QString fingerprint() const;

    int tableId_ = 0;
    QByteArray designBytes_;
};

} // namespace prismara::testing
