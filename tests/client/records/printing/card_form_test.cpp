// The data-entry form's pictures and card printing as an operator uses
// them, against the real server program: a PNG goes into a record's photo
// and comes back from the server, a file that is not a picture stores
// nothing and says so, and the card printed through the chooser reaches the
// private CUPS PDF queue, counted once with one audit row.
#include "PrintingFixture.h"

#include "client/records/entry/GeneralTableForm.h"
#include "framework/controls/Tx11Buttons.h"
#include "client/records/entry/RecordStore.h"
#include "client/records/pictures/EntryPictures.h"
#include "client/records/printing/AskForPassword.h"
#include "client/session/DataModule.h"
#include "client/session/ServerProxies.h"
#include "client/session/reports/ReportWindow.h"
#include "common/wire/WireText.h"
#include "framework/grid/TsDBGridMod.h"
#include "platform/report/ReportPreview.h"
#include "client/records/printing/EntryCardPrinting.h"
#include "framework/core/IniSettings.h"
#include "framework/core/AppPaths.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/imaging/PictureCodec.h"
#include "platform/report/ReportRender.h"
#include "tests/support/cups/CupsTestQueue.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QFile>
#include <QCheckBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QComboBox>
#include <QRegularExpression>
#include <QTableWidget>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QStyle>
#include <QTimer>

namespace prismara::testing {
namespace {

// Before anything asks CUPS for printers.
[[maybe_unused]] const bool kCupsEnvironment = UseCupsTestScheduler();

// Acts on the first modal dialog of class Dialog that shows (the print may
// pump events and open other boxes first); gives up after ten seconds.
template <class Dialog>
void WhenDialogShows(std::function<void(Dialog&)> work)
{
    auto* timer = new QTimer;
    auto* tries = new int(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, work] {
        if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            delete tries;
            work(*dialog);
            if (dialog->isVisible())
                dialog->reject();
        } else if (++*tries > 500) {
            timer->stop();
            timer->deleteLater();
            delete tries;
        }
    });
    timer->start(20);
}

class CardForm : public PrintingTest {
protected:
    void SetUp() override
    {
        PrintingTest::SetUp();
        storeDesign();
        omar_ = addRecord(QStringLiteral("Omar"), QStringLiteral("Saleh"), QStringLiteral("A-77"));
    }
    std::unique_ptr<TGeneralTableForm> openForm()
    {
        std::unique_ptr<TGeneralTableForm> form(
            TGeneralTableForm::CreateForTable(tableId_, QStringLiteral("Staff"), QString(), QString()));
        form->resize(1300, 820);
        form->show();
        form->LoadTableData();
        form->Store().search(QString());
        EXPECT_TRUE(form->Store().data().locate(QStringLiteral("AutoNo"), {omar_}));
        form->ShowRecordCard();
        QApplication::processEvents();
        return form;
    }
    QByteArray storedPhoto() const
    {
        QByteArray bytes;
        const QString name = QStringLiteral("card-form-read");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(dbFile());
            if (db.open()) {
                QSqlQuery q(db);
                if (q.exec(QStringLiteral("SELECT Photo FROM Staff WHERE AutoNo = %1").arg(omar_)) && q.next())
                    bytes = q.value(0).toByteArray();
            }
        }
        QSqlDatabase::removeDatabase(name);
        return bytes;
    }
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir_.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }
    // The server's copy of a stored file (under its program folder).
    QString storedFilePath(const QString& name) const
    {
        QDirIterator it(QFileInfo(dbFile()).absolutePath() + QStringLiteral("/.."), {name}, QDir::Files, QDirIterator::Subdirectories);
        return it.hasNext() ? it.next() : QString();
    }
    QString clientLog() const
    {
        QString text;
        for (const QString& name : QDir(dir_.path()).entryList({QStringLiteral("*.LOG")}, QDir::Files)) {
            QFile f(dir_.filePath(name));
            if (f.open(QIODevice::ReadOnly))
                text += QString::fromUtf8(f.readAll());
        }
        return text;
    }
    int omar_ = 0;
};

TEST_F(CardForm, APhotoIsStoredAndShownAgainAndANonPictureIsRefused)
{
    auto form = openForm();
    form->PictureBoxes()->UploadFile(QStringLiteral("Photo"), writeFile(QStringLiteral("photo.png"), PngBytes(Qt::darkGreen)),
                                     PictureSource::Other);
    EXPECT_TRUE(takeBoxes().isEmpty());
    const QImage stored = imaging::decodePicture(storedPhoto());
    ASSERT_FALSE(stored.isNull()) << storedPhoto().left(80).toStdString() << clientLog().toStdString();
    EXPECT_EQ(stored.size(), QSize(40, 50));
    EXPECT_TRUE(storedPhoto().startsWith("GIF8"));
    EXPECT_NE(form->PictureBoxes()->PictureOf(QStringLiteral("Photo"))->pixmap().toImage().isNull(), true);

    // A second form reads the picture back from the server.
    form.reset();
    form = openForm();
    EXPECT_FALSE(form->PictureBoxes()->Pictures().Picture(QStringLiteral("Photo")).isNull()) << clientLog().toStdString();

    // A text file stores nothing and says so.
    const QByteArray before = storedPhoto();
    form->PictureBoxes()->UploadFile(QStringLiteral("Photo"), writeFile(QStringLiteral("notes.png"), "just words"),
                                     PictureSource::Other);
    const QStringList boxes = takeBoxes();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes.first().contains(QStringLiteral("is not a picture"))) << boxes.first().toStdString();
    EXPECT_EQ(storedPhoto(), before);

    // With resizing on, a picked file is stretched to the configured size.
    WriteIniSetting(QStringLiteral("GenSetting"), QStringLiteral("ResizeImageBeforeSave"), true);
    WriteIniSetting(QStringLiteral("GenSetting"), QStringLiteral("ImageWidth"), 120);
    WriteIniSetting(QStringLiteral("GenSetting"), QStringLiteral("ImageHeight"), 90);
    WriteIniSetting(QStringLiteral("GenSetting"), QStringLiteral("ImageType"), QStringLiteral("PNG"));
    form->PictureBoxes()->UploadFile(QStringLiteral("Photo"), writeFile(QStringLiteral("big.png"), PngBytes(Qt::red)),
                                     PictureSource::Other);
    EXPECT_EQ(imaging::decodePicture(storedPhoto()).size(), QSize(120, 90));
    EXPECT_TRUE(storedPhoto().startsWith("\x89PNG"));
    // A type the form does not know keeps the one read before.
    WriteIniSetting(QStringLiteral("GenSetting"), QStringLiteral("ImageType"), QStringLiteral("TIFF"));
    form->PictureBoxes()->UploadFile(QStringLiteral("Photo"), writeFile(QStringLiteral("tiff.png"), PngBytes(Qt::yellow)),
                                     PictureSource::Other);
    EXPECT_TRUE(storedPhoto().startsWith("\x89PNG"));
    // A camera-program picture keeps its own size.
    form->PictureBoxes()->UploadFile(QStringLiteral("Photo"), writeFile(QStringLiteral("cam.png"), PngBytes(Qt::blue)),
                                     PictureSource::Camera);
    EXPECT_EQ(imaging::decodePicture(storedPhoto()).size(), QSize(40, 50));
}

// Pictures as phones and other programs leave them: a photo with an
// orientation tag is stored upright; a cut-off JPEG and a PostScript file
// named .jpg store nothing and leave the record's photo as it was.
TEST_F(CardForm, APhonePhotoIsStoredUprightAndDamagedFilesAreRefused)
{
    const auto fixture = [](const char* name) { return QStringLiteral(PRISMARA_PICTURE_TEST_DATA "/") + QLatin1String(name); };
    auto form = openForm();
    form->PictureBoxes()->UploadFile(QStringLiteral("Photo"), fixture("exif-6.jpg"), PictureSource::Other);
    EXPECT_TRUE(takeBoxes().isEmpty());
    const QImage stored = imaging::decodePicture(storedPhoto());
    ASSERT_EQ(stored.size(), QSize(64, 32)) << clientLog().toStdString();   // stored 32 x 64, turned by its tag
    // Red top left, blue bottom left, as the phone's owner saw it.
    EXPECT_GT(qRed(stored.pixel(8, 4)), 200);
    EXPECT_LT(qBlue(stored.pixel(8, 4)), 60);
    EXPECT_GT(qBlue(stored.pixel(8, 28)), 200);
    EXPECT_LT(qRed(stored.pixel(8, 28)), 60);

    const QByteArray before = storedPhoto();
    const struct {
        const char* file;
        const char* message;
    } refused[] = {
        {"truncated.jpg", "the picture file is damaged; the picture was not replaced"},
        {"postscript.jpg", "is not a picture"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.file);
        form->PictureBoxes()->UploadFile(QStringLiteral("Photo"), fixture(c.file), PictureSource::Other);
        const QStringList boxes = takeBoxes();
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_TRUE(boxes.first().contains(QLatin1String(c.message))) << boxes.first().toStdString();
        EXPECT_EQ(storedPhoto(), before);
    }
}

TEST_F(CardForm, ClosingTheFormEmptiesTheTempFolder)
{
    auto form = openForm();
    form->PictureBoxes()->UploadFile(QStringLiteral("Badge"), writeFile(QStringLiteral("badge.png"), PngBytes(Qt::blue)),
                                     PictureSource::Other);
    ASSERT_TRUE(takeBoxes().isEmpty());
    const QString stored = form->Store().data().value(QStringLiteral("Badge")).toString();
    form.reset();
    // A new form fetches the stored picture into the Temp folder...
    form = openForm();
    const QString local = form->PictureBoxes()->Cache().FindPictureCacheEntry(QString(), 0, omar_, stored);
    ASSERT_FALSE(local.isEmpty());
    ASSERT_TRUE(QFile::exists(local));
    // ...and closing it empties the folder.
    form->close();
    EXPECT_FALSE(QFile::exists(local));
    EXPECT_EQ(QDir(TempFolder()).entryList(QDir::Files), QStringList());
    form.reset();
}

TEST_F(CardForm, ClosingOnARecordBeingAddedIsRefusedUntilItIsSavedOrCancelled)
{
    auto form = openForm();
    form->Button(QStringLiteral("btnAdd"))->click();
    ASSERT_NE(form->Store().data().state(), dataset::DataSetState::Browse);
    takeBoxes();
    form->close();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(takeBoxes(), QStringList{QStringLiteral("Staff\r\nPlease save or cancel changes first.")});
    form->Button(QStringLiteral("btnCancel"))->click();
    form->close();
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(takeBoxes().isEmpty());
    form.reset();
}

TEST_F(CardForm, F10PrintsAndF11Previews)
{
    auto form = openForm();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QWidget* chooser = form->CardPrinting()->Chooser();
    const struct {
        QKeyCombination key;
        bool chooserShown;
    } keys[] = {{Qt::Key_F10, true}, {Qt::Key_F11, false}, {Qt::CTRL | Qt::Key_P, true}, {Qt::Key_F11, false}};
    for (const auto& k : keys) {
        QTest::keyClick(form->RecordGrid(), k.key.key(), k.key.keyboardModifiers());
        EXPECT_EQ(chooser->isVisible(), k.chooserShown) << QKeySequence(k.key).toString().toStdString();
    }
}

TEST_F(CardForm, DesignWithoutTheRightIsRefused)
{
    auto form = openForm();
    const TzSecUserInfo user = CurrentUser;
    CurrentUser.Create_Edit_Report = false;
    form->Button(QStringLiteral("btnDesign"))->click();
    CurrentUser = user;
    EXPECT_EQ(takeBoxes(), QStringList{QStringLiteral("You do not have permission to do this task")});
}

// The picture box shows the whole picture with its buttons in a column
// beside it: after the picture in a left-to-right form, before it in Arabic.
TEST_F(CardForm, ThePictureBoxButtonsSitBesideThePicture)
{
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "ar" : "en");
        QApplication::setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
        auto form = openForm();
        form->PictureBoxes()->UploadFile(QStringLiteral("Photo"),
                                         writeFile(QStringLiteral("wide.png"), PngBytes(Qt::darkGreen, QSize(800, 600))),
                                         PictureSource::Other);
        ASSERT_TRUE(takeBoxes().isEmpty());
        QApplication::processEvents();
        QLabel* picture = form->PictureBoxes()->PictureOf(QStringLiteral("Photo"));
        ASSERT_NE(picture, nullptr);
        const QRect shown = picture->geometry();
        // The picture keeps the field's place (120 pixels wide on this form);
        // the buttons do not take half of it.
        EXPECT_GE(shown.width(), 110);
        const QSize pixmap = picture->pixmap().size();
        EXPECT_LE(pixmap.width(), picture->contentsRect().width());
        EXPECT_LE(pixmap.height(), picture->contentsRect().height());
        EXPECT_GE(pixmap.width(), picture->contentsRect().width() - 1);  // 4:3 fills the width
        for (const char* name : {"Photo_Camera", "Photo_Browse", "Photo_Scanner", "Photo_Clear"}) {
            auto* button = form->findChild<QWidget*>(QString::fromLatin1(name));
            ASSERT_NE(button, nullptr) << name;
            EXPECT_EQ(button->parentWidget(), picture->parentWidget()) << name;
            EXPECT_FALSE(button->geometry().intersects(shown)) << name;
            EXPECT_TRUE(picture->parentWidget()->rect().contains(button->geometry())) << name;
            if (arabic)
                EXPECT_LT(button->geometry().right(), shown.left()) << name;
            else
                EXPECT_GT(button->geometry().left(), shown.right()) << name;
        }
    }
    QApplication::setLayoutDirection(Qt::LeftToRight);
}

TEST_F(CardForm, AStoredPictureForANewRecordSavesTheRecordFirst)
{
    auto form = openForm();
    form->AddRecord();
    form->Store().data().setValue(QStringLiteral("First_Name"), QStringLiteral("Lina"));
    form->PictureBoxes()->UploadFile(QStringLiteral("Badge"), writeFile(QStringLiteral("new.png"), PngBytes(Qt::red)),
                                     PictureSource::Other);
    EXPECT_TRUE(takeBoxes().isEmpty());
    EXPECT_EQ(form->Store().data().state(), dataset::DataSetState::Browse);
    const int autoNo = form->Store().data().value(QStringLiteral("AutoNo")).toInt();
    ASSERT_GT(autoNo, omar_);
    const QString stored = form->Store().data().value(QStringLiteral("Badge")).toString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Staff WHERE AutoNo = %1 AND First_Name = 'Lina' AND Badge = '%2'")
                        .arg(autoNo)
                        .arg(stored)),
              1);
}

// A badge the server refuses to save leaves no uploaded file behind and the
// record keeps its previous badge.
TEST_F(CardForm, AFailedSaveRemovesTheUploadedPicture)
{
    auto form = openForm();
    form->PictureBoxes()->UploadFile(QStringLiteral("Badge"), writeFile(QStringLiteral("kept.png"), PngBytes(Qt::blue)),
                                     PictureSource::Other);
    ASSERT_TRUE(takeBoxes().isEmpty());
    const QString kept = form->Store().data().value(QStringLiteral("Badge")).toString();
    const QString keptFile = storedFilePath(kept);
    ASSERT_FALSE(keptFile.isEmpty());
    const QString folder = QFileInfo(keptFile).absolutePath();
    const auto storedCount = [&] { return QDir(folder).entryList(QDir::Files).size(); };
    const int before = storedCount();

    exec(QStringLiteral("CREATE TRIGGER refuse_badge BEFORE UPDATE OF Badge ON Staff "
                        "BEGIN SELECT RAISE(ABORT, 'badges are locked'); END"));
    form->PictureBoxes()->UploadFile(QStringLiteral("Badge"), writeFile(QStringLiteral("new.png"), PngBytes(Qt::red)),
                                     PictureSource::Other);
    const QStringList boxes = takeBoxes();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes.first().contains(QStringLiteral("badges are locked"))) << boxes.first().toStdString();
    EXPECT_EQ(form->Store().data().state(), dataset::DataSetState::Browse);
    EXPECT_EQ(form->Store().data().value(QStringLiteral("Badge")).toString(), kept);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Staff WHERE Badge = '%1'").arg(kept)), 1);
    EXPECT_EQ(storedCount(), before) << clientLog().toStdString();
    EXPECT_TRUE(QFile::exists(keptFile));
}

TEST_F(CardForm, AStoredFilePictureIsFetchedOncePerForm)
{
    auto form = openForm();
    form->PictureBoxes()->UploadFile(QStringLiteral("Badge"), writeFile(QStringLiteral("badge.png"), PngBytes(Qt::blue)),
                                     PictureSource::Other);
    EXPECT_TRUE(takeBoxes().isEmpty()) << clientLog().toStdString();
    const QString stored = form->Store().data().value(QStringLiteral("Badge")).toString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{32}$")).match(stored).hasMatch()) << stored.toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Staff WHERE Badge = '%1'").arg(stored)), 1);

    // Another form fetches it from the server once, then uses its copy.
    form.reset();
    form = openForm();
    EXPECT_FALSE(form->PictureBoxes()->PictureOf(QStringLiteral("Badge"))->pixmap().isNull());
    EXPECT_EQ(form->PictureBoxes()->Cache().size(), 1);
    form->ShowRecordCard();
    EXPECT_EQ(form->PictureBoxes()->Cache().size(), 1);
    const QString local = form->PictureBoxes()->Cache().FindPictureCacheEntry(QString(), 0, omar_, stored);
    ASSERT_FALSE(local.isEmpty());
    EXPECT_EQ(imaging::decodePicture([&] {
                  QFile f(local);
                  f.open(QIODevice::ReadOnly);
                  return f.readAll();
              }()).pixelColor(5, 5),
              QColor(Qt::blue));

    // A new badge replaces the old one: once saved, the old file is gone from
    // the server's storage; clearing the badge removes the new one too.
    const QString oldFile = storedFilePath(stored);
    ASSERT_FALSE(oldFile.isEmpty());
    form->PictureBoxes()->UploadFile(QStringLiteral("Badge"), writeFile(QStringLiteral("badge2.png"), PngBytes(Qt::blue)),
                                     PictureSource::Other);
    const QString renewed = form->Store().data().value(QStringLiteral("Badge")).toString();
    EXPECT_NE(renewed, stored);
    EXPECT_FALSE(QFile::exists(oldFile));
    const QString newFile = storedFilePath(renewed);
    ASSERT_FALSE(newFile.isEmpty());

    // Copy on a record without the picture copies nothing.
    form->PictureBoxes()->CopyPicture(QStringLiteral("Photo"));
    EXPECT_FALSE(form->PictureBoxes()->HasCopy());
    // Copy and paste the badge into the photo.
    form->PictureBoxes()->CopyPicture(QStringLiteral("Badge"));
    ASSERT_TRUE(form->PictureBoxes()->HasCopy());
    form->PictureBoxes()->PastePicture(QStringLiteral("Photo"));
    EXPECT_FALSE(form->PictureBoxes()->HasCopy());
    EXPECT_EQ(imaging::decodePicture(storedPhoto()).pixelColor(5, 5), QColor(Qt::blue));

    // Clearing asks first and empties the field on the server.
    answerYes_ = true;
    form->PictureBoxes()->ClearPicture(QStringLiteral("Photo"));
    EXPECT_EQ(takeBoxes().size(), 1);  // the question
    EXPECT_TRUE(storedPhoto().isEmpty());
    form->PictureBoxes()->ClearPicture(QStringLiteral("Badge"));
    takeBoxes();
    EXPECT_TRUE(form->Store().data().isNull(QStringLiteral("Badge")));
    EXPECT_FALSE(QFile::exists(newFile));
}

// Two selected records with "Preview before print": both cards show in the
// report window and both are counted; with the second one refused by the
// server, only the first is shown and counted, and the refusal is said once.
TEST_F(CardForm, SelectedRecordsPreviewAndARefusalEndsThePrint)
{
    const int sara = addRecord(QStringLiteral("Sara"), QStringLiteral("Nour"), QStringLiteral("B-12"));
    ASSERT_TRUE(MethodAdminClient().SetPrintPassword(EncodeSqlText(QStringLiteral("s3cret"))));
    for (const bool refuseSecond : {false, true}) {
        SCOPED_TRACE(refuseSecond ? "second refused" : "both allowed");
        exec(QStringLiteral("DELETE FROM secLog"));
        setPrintState(omar_, 0, 0);
        setPrintState(sara, refuseSecond ? 3 : 0, 0);
        setPrintSettings(refuseSecond, 1);
        auto form = openForm();
        form->CardPrinting()->PreviewBeforePrint()->setChecked(true);
        auto* grid = form->RecordGrid();
        grid->selectionModel()->clearSelection();
        grid->selectRow(0);
        grid->selectionModel()->select(grid->model()->index(1, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
        ASSERT_EQ(form->selectedKeys().size(), 2);
        form->PrintClick();
        int shownPages = -1;
        const QString shots = qEnvironmentVariable("PRISMARA_SCREENSHOTS");
        const QString lang = refuseSecond ? QStringLiteral("ar") : QStringLiteral("en");
        QApplication::setLayoutDirection(refuseSecond ? Qt::RightToLeft : Qt::LeftToRight);
        WhenDialogShows<TReportWindow>([&](TReportWindow& window) {
            shownPages = window.Preview()->pageCount();
            if (!shots.isEmpty()) {
                QApplication::processEvents();
                window.grab().save(shots + QStringLiteral("/card-preview-") + lang + QStringLiteral(".png"));
            }
            window.accept();
        });
        if (refuseSecond)  // the password box comes first and is cancelled
            WhenDialogShows<TAskForPasswordF>([&](TAskForPasswordF& box) {
                if (!shots.isEmpty())
                    for (const bool arabic : {false, true}) {
                        QApplication::setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
                        TAskForPasswordF shown;
                        shown.XPassword()->setText(QStringLiteral("secret"));
                        shown.show();
                        QApplication::processEvents();
                        shown.grab().save(shots + QStringLiteral("/card-password-")
                                          + (arabic ? QStringLiteral("ar") : QStringLiteral("en")) + QStringLiteral(".png"));
                    }
                box.reject();
            });
        form->CardPrinting()->PrintChosen(form->selectedKeys());
        const QStringList boxes = takeBoxes();
        if (refuseSecond) {
            ASSERT_EQ(boxes.size(), 1);
            EXPECT_EQ(boxes.first(), RecordNoPermissionText());  // in the interface's language
        } else {
            EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'|').toStdString();
        }
        EXPECT_EQ(shownPages, refuseSecond ? 2 : 4);
        EXPECT_EQ(printCount(omar_), 1);
        EXPECT_EQ(auditRows(omar_), 1);
        EXPECT_EQ(printCount(sara), refuseSecond ? 3 : 1);
        EXPECT_EQ(auditRows(sara), refuseSecond ? 0 : 1);
        // The form shows the counts the server raised.
        EXPECT_EQ(form->Store().data().value(QStringLiteral("Print_count")).toInt(), 1);
    }
    QApplication::setLayoutDirection(Qt::LeftToRight);
}

// Two people with different photos: whatever moves the form to another
// record (search, a search that finds nobody, scrolling, reset, add,
// cancel, delete, print), the photo box and the card preview show that
// record's and nothing of the record shown before.
TEST_F(CardForm, EveryMoveShowsTheCurrentRecordsPhotoAndCard)
{
    const int sara = addRecord(QStringLiteral("Sara"), QStringLiteral("Nour"), QStringLiteral("B-12"));
    exec(QStringLiteral("UPDATE Staff SET Photo = ? WHERE AutoNo = ?"), {PngBytes(Qt::darkGreen), omar_});
    exec(QStringLiteral("UPDATE Staff SET Photo = ? WHERE AutoNo = ?"), {PngBytes(Qt::red), sara});
    auto form = openForm();
    auto& data = form->Store().data();
    const auto photo = [&]() -> QColor {
        const QPixmap shown = form->PictureBoxes()->PictureOf(QStringLiteral("Photo"))->pixmap();
        if (shown.isNull())
            return {};
        const QImage image = shown.toImage();
        return image.pixelColor(image.width() / 2, image.height() / 2);
    };
    const auto card = [&] { return form->CardPrinting()->PreviewPane()->pixmap().toImage(); };
    const auto search = [&](const QString& firstName) {
        form->ShowSearchPanel();
        form->SearchField()->setCurrentText(QStringLiteral("First_Name"));
        form->SearchValue()->setText(firstName);
        form->RunSearch();
        QApplication::processEvents();
    };
    const auto current = [&] { return data.isEmpty() ? 0 : data.value(QStringLiteral("AutoNo")).toInt(); };

    search(QStringLiteral("Omar"));
    ASSERT_EQ(current(), omar_);
    EXPECT_EQ(photo(), QColor(Qt::darkGreen));
    const QImage omarCard = card();
    ASSERT_FALSE(omarCard.isNull());

    search(QStringLiteral("Sara"));
    ASSERT_EQ(current(), sara);
    EXPECT_EQ(photo(), QColor(Qt::red));
    const QImage saraCard = card();
    ASSERT_FALSE(saraCard.isNull());
    EXPECT_NE(saraCard, omarCard);

    search(QStringLiteral("Nobody"));
    EXPECT_EQ(takeBoxes().size(), 1);  // "This record does not exist "
    EXPECT_EQ(current(), 0);
    EXPECT_FALSE(photo().isValid());
    EXPECT_TRUE(card().isNull());

    // Reset runs the last search again and shows the server's photo now.
    search(QStringLiteral("Sara"));
    exec(QStringLiteral("UPDATE Staff SET Photo = ? WHERE AutoNo = ?"), {PngBytes(Qt::blue), sara});
    form->ResetRecords();
    ASSERT_EQ(current(), sara);
    EXPECT_EQ(photo(), QColor(Qt::blue));
    EXPECT_NE(card(), saraCard);

    // A new record starts with empty boxes and an empty card; cancelling
    // it shows the record before again.
    form->AddRecord();
    EXPECT_FALSE(photo().isValid());
    EXPECT_TRUE(card().isNull());
    form->CancelRecord();
    ASSERT_EQ(current(), sara);
    EXPECT_EQ(photo(), QColor(Qt::blue));

    // Scrolling and deleting.
    search(QString());
    ASSERT_EQ(current(), omar_);
    EXPECT_EQ(photo(), QColor(Qt::darkGreen));
    EXPECT_EQ(card(), omarCard);
    data.next();
    ASSERT_EQ(current(), sara);
    EXPECT_EQ(photo(), QColor(Qt::blue));
    data.first();
    answerYes_ = true;
    form->DeleteRecord();
    takeBoxes();
    ASSERT_EQ(current(), sara);
    EXPECT_EQ(photo(), QColor(Qt::blue));

    // A record added to a list that found nobody has no photo, and stays
    // the current record after its card is printed.
    search(QStringLiteral("Nobody"));
    takeBoxes();
    form->AddRecord();
    data.setValue(QStringLiteral("First_Name"), QStringLiteral("Lina"));
    form->SaveRecord();
    const int lina = current();
    ASSERT_GT(lina, sara);
    EXPECT_FALSE(photo().isValid());
    form->CardPrinting()->PreviewBeforePrint()->setChecked(true);
    form->PrintClick();
    ASSERT_TRUE(form->CardPrinting()->Chooser()->isVisible());
    WhenDialogShows<TReportWindow>([](TReportWindow& window) { window.accept(); });
    auto* ok = form->CardPrinting()->Chooser()->findChild<QPushButton*>(QStringLiteral("btnOk"));
    ASSERT_NE(ok, nullptr);
    ok->click();
    EXPECT_TRUE(takeBoxes().isEmpty());
    EXPECT_EQ(printCount(lina), 1);
    EXPECT_EQ(data.recordCount(), 1);
    EXPECT_EQ(current(), lina);
    EXPECT_FALSE(photo().isValid());
    EXPECT_FALSE(card().isNull());
}

// A form opened before the table had a design shows the card as soon as a
// design is stored (in the designer), without the print chooser first.
TEST_F(CardForm, TheLivePreviewShowsADesignMadeAfterTheFormOpened)
{
    exec(QStringLiteral("DELETE FROM Table_Reports"));
    auto form = openForm();
    EXPECT_TRUE(form->CardPrinting()->PreviewPane()->pixmap().isNull());
    storeDesign();
    form->ResetRecords();
    EXPECT_FALSE(form->CardPrinting()->PreviewPane()->pixmap().isNull()) << clientLog().toStdString();
}

// Where a control draws: a label only where its text is.
QRect DrawnRect(const QWidget* w)
{
    const auto* label = qobject_cast<const QLabel*>(w);
    if (!label || label->text().isEmpty() || label->frameShape() != QFrame::NoFrame)
        return w->geometry();
    const int text = std::min(w->width(), label->fontMetrics().horizontalAdvance(label->text()) + 2);
    const Qt::Alignment h = QStyle::visualAlignment(label->layoutDirection(), label->alignment()) & Qt::AlignHorizontal_Mask;
    const QRect g = w->geometry();
    if (h & Qt::AlignRight)
        return QRect(g.right() - text + 1, g.top(), text, g.height());
    if (h & Qt::AlignHCenter)
        return QRect(g.center().x() - text / 2, g.top(), text, g.height());
    return QRect(g.left(), g.top(), text, g.height());
}

// The generated fields, picture boxes and other-calendar days lie inside the
// form's field area and clear of one another, in both directions.
TEST_F(CardForm, NoFieldCoversAnotherInEitherDirection)
{
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "ar" : "en");
        QApplication::setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
        auto form = openForm();
        QWidget* area = form->ScrollBox();
        QList<QWidget*> shown;
        for (QWidget* w : area->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (!w->isHidden())
                shown << w;
        ASSERT_GT(shown.size(), 10);
        for (int i = 0; i < shown.size(); ++i) {
            EXPECT_TRUE(area->rect().contains(shown[i]->geometry())) << shown[i]->objectName().toStdString();
            for (int j = i + 1; j < shown.size(); ++j) {
                const QRect both = DrawnRect(shown[i]).intersected(DrawnRect(shown[j]));
                EXPECT_FALSE(both.width() > 2 && both.height() > 2)
                    << shown[i]->objectName().toStdString() << " / " << shown[j]->objectName().toStdString();
            }
        }
    }
    QApplication::setLayoutDirection(Qt::LeftToRight);
}

TEST_F(CardForm, TheChosenDesignPrintsToTheCupsQueueAndIsCountedOnce)
{
    const auto queue = CupsTestQueue::Find();
    if (!queue)
        GTEST_SKIP() << "no private CUPS queue (run through ctest with the cups fixture)";
    WriteIniSetting(QStringLiteral("GenSetting"), QStringLiteral("CPrinter"), queue->name());
    const QString shots = qEnvironmentVariable("PRISMARA_SCREENSHOTS");
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "ar" : "en");
        QApplication::setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
        exec(QStringLiteral("DELETE FROM secLog"));
        setPrintState(omar_, -1, 0);
        auto form = openForm();
        form->PictureBoxes()->UploadFile(QStringLiteral("Photo"),
                                         writeFile(QStringLiteral("photo.png"), PngBytes(Qt::darkGreen)),
                                         PictureSource::Other);
        EXPECT_FALSE(form->CardPrinting()->PreviewPane()->pixmap().isNull());
        form->PrintClick();
        ASSERT_TRUE(form->CardPrinting()->Chooser()->isVisible());
        EXPECT_EQ(form->CardPrinting()->DesignList()->rowCount(), 1);
        QApplication::processEvents();
        const QString lang = arabic ? QStringLiteral("ar") : QStringLiteral("en");
        if (!shots.isEmpty()) {
            EXPECT_TRUE(form->grab().save(shots + QStringLiteral("/card-form-chooser-") + lang + QStringLiteral(".png")));
        }

        const QStringList before = queue->pdfs();
        form->CardPrinting()->PrintChosen(form->selectedKeys());
        EXPECT_TRUE(takeBoxes().isEmpty());
        EXPECT_EQ(printCount(omar_), 1) << clientLog().toStdString();
        EXPECT_EQ(auditRows(omar_), 1);
        const QString job = queue->waitForNewPdf(before, QStringLiteral("Staff"));
        ASSERT_FALSE(job.isEmpty()) << "no finished PDF from the queue";
        // The page is the card (the 324 x 205 surface at 3.77953 pixels per
        // mm), not the stored page's 0.284 mm per pixel.
        const QString info = RunProgram(QStringLiteral("pdfinfo"), {job});
        const auto size = QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts")).match(info);
        ASSERT_TRUE(size.hasMatch()) << info.toStdString();
        // The queue turns the landscape card onto a portrait page and keeps
        // whole points.
        const double a = size.captured(1).toDouble() * 25.4 / 72;
        const double b = size.captured(2).toDouble() * 25.4 / 72;
        EXPECT_NEAR(std::max(a, b), 324 / 3.77953, 0.5) << info.toStdString();
        EXPECT_NEAR(std::min(a, b), 205 / 3.77953, 0.5) << info.toStdString();
        const QString page = dir_.filePath(QStringLiteral("printed-") + lang);
        RunProgram(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"),
                                                QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                QStringLiteral("1"), job, page});
        const QString png = page + QStringLiteral("-1.png");
        EXPECT_TRUE(DecodeCodes(png).contains(QStringLiteral("QR-Code:Omar;Saleh;A-77"))) << png.toStdString();
        // The barcode lies where the designer's rulers show it: its red
        // frame at 10 x 140 surface pixels, 2.65 mm from the card's left and
        // 37.04 mm from its top.
        const QImage printed(png);
        ASSERT_FALSE(printed.isNull());
        QRect red;
        for (int y = 0; y < printed.height(); ++y)
            for (int x = 0; x < printed.width(); ++x) {
                const QColor c = printed.pixelColor(x, y);
                if (c.red() > 200 && c.green() < 90 && c.blue() < 90)
                    red |= QRect(x, y, 1, 1);
            }
        ASSERT_FALSE(red.isEmpty());
        const double mmPerDot = 25.4 / 300;
        // A portrait page holds the card turned: its left edge at the bottom.
        const bool turned = printed.height() > printed.width();
        const double fromLeft = (turned ? printed.height() - 1 - red.bottom() : red.left()) * mmPerDot;
        const double fromTop = (turned ? red.left() : red.top()) * mmPerDot;
        EXPECT_NEAR(fromLeft, 10 / 3.77953, 0.4);
        EXPECT_NEAR(fromTop, 140 / 3.77953, 0.4);
        if (!shots.isEmpty()) {
            QFile::copy(png, shots + QStringLiteral("/card-printed-") + lang + QStringLiteral(".png"));
            QApplication::processEvents();
            EXPECT_TRUE(form->grab().save(shots + QStringLiteral("/card-form-") + lang + QStringLiteral(".png")));
        }
    }
    QApplication::setLayoutDirection(Qt::LeftToRight);
}

} // namespace
} // namespace prismara::testing
