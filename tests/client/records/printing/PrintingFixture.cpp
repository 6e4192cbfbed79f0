/*
 * Sets up a server-side Staff table for the card printing tests and gives them direct access to
 * the server's SQLite file. SetUp logs in and creates the table through the server's own call,
 * then keeps the table's id, which storeDesign needs to attach a design. The other helpers go past
 * the server: they write rows, print counts and settings with SQL, and read back what a print
 * changed. Each access opens a named connection and removes it afterwards.
 */
#include "PrintingFixture.h"

#include "../../carddesign/DesignSamples.h"
#include "client/carddesign/DesignFormat.h"
#include "client/session/DataModule.h"
#include "framework/core/LetterPairs.h"
#include "framework/core/UserInfo.h"
#include "platform/report/ReportFile.h"
#include "tests/client/session/DesignedFields.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace prismara::testing {

namespace {

// The field list the table designer uploads for the printing tests' Staff table.
rpc::StreamPtr PrintingStaffFields()
{
    // Photo holds the picture's bytes, while Badge holds the name of a stored file and is the one
    // entry with a sixth value.
    return FieldList({{"AutoNo", 7, 0, true, 0},     {"User_ID", 1, 0, false, 0},     {"Card_Date", 2, 0, false, 0},
                      {"Print_Card_Before_Expire", 4, 0, false, 0},                   {"Exp_date", 2, 0, false, 0},
                      {"Print_count", 1, 0, false, 0}, {"First_Name", 0, 50, false, 0}, {"Last_Name", 0, 50, false, 0},
                      {"Staff_No", 0, 20, false, 0},   {"Photo", 6, 0, false, 0},
                      {"Badge", 0, 2048, false, 0, true}});
}

// Runs one statement on the server's SQLite file with bound values.
void Exec(const QString& file, const QString& sql, const QVariantList& values = {})
{
    const QString name = QStringLiteral("printing-test-exec");
    {
        // The inner block ends the life of db and q before removeDatabase, because Qt wants no
        // open handle or query left on a connection being removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        // A failed ASSERT returns from this function alone, so the test is marked failed but the
        // caller carries on.
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.prepare(sql)) << sql.toStdString();
        // Values bind by position, so their order must match the question marks.
        for (const QVariant& v : values)
            q.addBindValue(v);
        ASSERT_TRUE(q.exec()) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    }
    QSqlDatabase::removeDatabase(name);
}

} // namespace

QByteArray PngBytes(QColor color, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QString RunProgram(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    // Waits up to 60 seconds. The exit code is not looked at: a program that cannot start gives an
    // empty string.
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

QStringList DecodeCodes(const QString& pngFile)
{
    // Each code is one output line, and skipping empty parts drops the piece after the last
    // newline. A picture without codes gives an empty list.
    return RunProgram(QStringLiteral("zbarimg"), {QStringLiteral("-q"), pngFile}).split(u'\n', Qt::SkipEmptyParts);
}

void PrintingTest::SetUp()
{
    RealServerTest::SetUp();
    ASSERT_TRUE(loginAs(QStringLiteral("Admin"), QStringLiteral("123")));
    ASSERT_TRUE(MethodAdminClient().CreateTableSchema(QStringLiteral("Staff"), PrintingStaffFields(), nullptr,
                                                      CurrentUser.User_id))
        << MethodAdminClient().ErrorMessage().toStdString();
    tableId_ = QueryInt(dbFile(), QStringLiteral("SELECT Table_id FROM Table_List WHERE Table_Name = 'Staff'"));
    ASSERT_GT(tableId_, 0);
}

int PrintingTest::addRecord(const QString& first, const QString& last, const QString& staffNo)
{
    // Takes the highest number plus one: 3 after records 1 and 2, and 1 in an empty table, where
    // MAX is NULL.
    const int autoNo = count(QStringLiteral("SELECT COALESCE(MAX(AutoNo), 0) + 1 FROM Staff"));
    Exec(dbFile(), QStringLiteral("INSERT INTO Staff (AutoNo, First_Name, Last_Name, Staff_No) VALUES (?, ?, ?, ?)"),
         {autoNo, first, last, staffNo});
    return autoNo;
}

void PrintingTest::setPrintState(int autoNo, int printCount, qint64 expDate)
{
    // An empty QVariant is bound as NULL, so a count of -1 clears the column and printCount then
    // reads it back as -1.
    Exec(dbFile(), QStringLiteral("UPDATE Staff SET Print_count = ?, Exp_date = ? WHERE AutoNo = ?"),
         {printCount < 0 ? QVariant() : QVariant(printCount), expDate, autoNo});
}

void PrintingTest::setPrintSettings(bool needPassword, int maxCount)
{
    // Old rows go first, so a test can call this repeatedly and still have one row per setting.
    Exec(dbFile(), QStringLiteral("DELETE FROM Settings WHERE Setting_id IN (136, 137)"));
    Exec(dbFile(),
         QStringLiteral("INSERT INTO Settings (Setting_id, Setting_name, Setting_value) VALUES (136, "
                        "'PrintNeedAdminPassword', ?), (137, 'maxPrint_count', ?)"),
         {needPassword ? QStringLiteral("True") : QStringLiteral("False"), QString::number(maxCount)});
}

void PrintingTest::storeDesign()
{
    const CardDesign design = EightKindDesign(dir_.path());
    designBytes_ = report::saveReport(BuildDesignReport(design, DesignPageChoices{}));
    const QString file = dir_.filePath(QStringLiteral("design.fr3"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(designBytes_);
    // The file must be closed before FileCrc32 reads it by name, or buffered bytes could be left
    // out of the checksum.
    out.close();
    Exec(dbFile(),
         QStringLiteral("INSERT INTO Table_Reports (Table_id, Rep_ID, Report_Name, Report, Report_CRC, ISDefualtRep) "
                        "VALUES (?, 1, 'Staff card', ?, ?, 1)"),
         {tableId_, designBytes_, FileCrc32(file)});
}

void PrintingTest::exec(const QString& sql, const QVariantList& values)
{
    Exec(dbFile(), sql, values);
}

int PrintingTest::printCount(int autoNo) const
{
    // -1 stands for NULL, which keeps a record with no count apart from one with a count of 0.
    return count(QStringLiteral("SELECT COALESCE(Print_count, -1) FROM Staff WHERE AutoNo = %1").arg(autoNo));
}

int PrintingTest::auditRows(int autoNo) const
{
    return count(QStringLiteral("SELECT COUNT(*) FROM secLog WHERE Op_Table = 64 AND Auto_No = %1").arg(autoNo));
}

QString PrintingTest::fingerprint() const
{
    QString text;
    const QString name = QStringLiteral("printing-test-read");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(dbFile());
        if (db.open()) {
            for (const char* table : {"Staff", "secLog"}) {
                QSqlQuery q(db);
                // Sorting by the first column keeps the text stable, so two fingerprints can be
                // compared. A NULL field adds just its separator.
                q.exec(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(QLatin1String(table)));
                while (q.next())
                    for (int i = 0; i < q.record().count(); ++i)
                        text += q.value(i).toString() + u'|';
                text += u'\n';
            }
        }
    }
    QSqlDatabase::removeDatabase(name);
    return text;
}

} // namespace prismara::testing
