// The card designer against the real server, as an operator uses it: pick a
// table, add a design, place one element of each kind, move and resize,
// save, close, reopen; then preview the first record and read its QR code.
#include "SecurityTestSupport.h"
#include "tests/support/server/SqliteFile.h"

#include "client/carddesign/ImagePanel.h"
#include "client/carddesign/LabelPanel.h"
#include "client/carddesign/designer/AskForField.h"
#include "client/carddesign/designer/CardDesignForm2.h"
#include "client/carddesign/ComponentFitting.h"
#include "client/carddesign/designer/CardDetails.h"
#include "client/session/DataModule.h"
#include "client/session/pickers/SelectTable.h"
#include "framework/controls/Tx11Buttons.h"
#include "framework/controls/Tx11Edit.h"
#include "framework/ui/SilentAbort.h"
#include "platform/dataset/ClientDataSet.h"

#include <QDir>
#include <QCheckBox>
#include <QImage>
#include <QFontMetrics>
#include <QSet>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>

namespace prismara {
namespace {

using testing::OnNextDialog;

// Runs a program and hands back what it printed to standard output. The exit code is not looked
// at, so a program that is not installed or fails early just yields little or no text, and the
// caller's check on that text has to notice. The wait ends after 30 seconds.
QString RunProgram(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Ticks the columns whose text equals one of the names exactly and leaves the other items as they
// are. A name the list does not hold is passed over silently, so a misspelt column shows up later,
// in what the element contains.
void CheckColumns(TAskForFieldF& d, const QStringList& names)
{
    for (int i = 0; i < d.fieldList()->count(); ++i)
        if (names.contains(d.fieldList()->item(i)->text()))
            d.fieldList()->item(i)->setCheckState(Qt::Checked);
}

// Kind, name and place of every element of a side (kinds compared without
// regard to case, as stored designs spell them their own way).
QStringList Layout(TCardDesignForm2& form, CardSideId side)
{
    // One text per element, such as "text:First_Name:70,10,WxH", so that two layouts compare as
    // plain string lists and a mismatch prints readably.
    QStringList out;
    for (QWidget* w : form.elementsOn(side)) {
        TObject_Data r;
        form.ElementFromControl(w, r, false);
        out << QStringLiteral("%1:%2:%3,%4,%5x%6")
                   .arg(r.Kind.toLower(), r.Name)
                   .arg(r.Left)
                   .arg(r.Top)
                   .arg(r.Width)
                   .arg(r.Height);
    }
    // Sorted, because a reopened design need not hand its elements back in the order they were
    // added.
    out.sort();
    return out;
}

// Fixture with an operator logged in, a Staff table of two records for the designs to draw on, and
// a small picture for the logo elements.
class CardDesigner : public testing::RealServerTest {
protected:
    void SetUp() override
    {
        RealServerTest::SetUp();
        ASSERT_TRUE(loginAs(QStringLiteral("Admin"), QStringLiteral("123")));
        // Written straight into the database file. The Table_List row is what ties the number 21
        // to Staff; the tests below use that number when they insert a stored report or load the
        // table's designs without the picker.
        for (const char* sql : {
                 "Create Table Staff (AutoNo integer, First_Name varchar(50), Last_Name varchar(50), "
                 "Staff_No varchar(20))",
                 "Insert Into Table_List (Table_id, Table_Name) Values (21, 'Staff')",
                 "Insert Into Staff Values (1, 'Omar', 'Saleh', 'A77')",
                 "Insert Into Staff Values (2, 'Ali', 'Hassan', 'B12')",
             })
            testing::ExecSql(dbFile(), QString::fromLatin1(sql));
        // A plain red PNG of 40 x 30. The logo elements below are sized 60 x 45, which is the same
        // 4:3 shape, so the picture fills its frame without distortion.
        logo_ = dir_.filePath(QStringLiteral("logo.png"));
        QImage logo(40, 30, QImage::Format_RGB32);
        logo.fill(Qt::red);
        ASSERT_TRUE(logo.save(logo_));
    }

    // Chooses Staff through the table picker. An ASSERT that fails in here leaves this helper and
    // not the calling test, which then runs on with the failure recorded.
    void pickStaff(TCardDesignForm2& form)
    {
        // The handler is set up before the click below, because the picker opens inside that click
        // and has to be answered from there.
        OnNextDialog<TTableSearch>([](TTableSearch& d) {
            d.TxtTable()->setText(QStringLiteral("Staff"));
            d.RefreshList();
            d.BtnOk()->click();
        });
        form.ChooseTableClick();
        ASSERT_EQ(form.tableName(), QStringLiteral("Staff"));
    }

    // Adds one element through the element dialog: fill sets the dialog's controls, then OK is
    // pressed. The handler holds its own copy of fill, as it runs later, from within
    // AddFieldClick.
    void addField(TCardDesignForm2& form, std::function<void(TAskForFieldF&)> fill)
    {
        // Both sides are counted together, since the dialog decides which side the element lands
        // on. The boxes in the message below are taken only when the check fails, so a success
        // leaves them for the caller.
        const std::size_t before = form.elementsOn(CardSideId::Front).size() + form.elementsOn(CardSideId::Back).size();
        OnNextDialog<TAskForFieldF>([fill](TAskForFieldF& d) {
            fill(d);
            d.okButton()->click();
        });
        form.AddFieldClick();
        EXPECT_GT(form.elementsOn(CardSideId::Front).size() + form.elementsOn(CardSideId::Back).size(), before)
            << takeBoxes().join(u'|').toStdString();
    }

    // Full path of the picture written in SetUp.
    QString logo_;
};

// Round trip in two windows: the first builds and saves the design, the second can know it only
// from the server. The layouts must agree, and the QR code in the preview must scan to the data of
// the first record.
TEST_F(CardDesigner, DesignedCardSurvivesReopeningAndItsPreviewScans)
{
    // Declared outside the block so that the saved layouts outlive the first window.
    QStringList front, back;
    {
        TCardDesignForm2 form;
        form.resize(1100, 650);
        form.show();
        pickStaff(form);
        // Answers the properties dialog that AddDesignClick opens, which is why it comes before
        // that call.
        OnNextDialog<TCardDetails>([](TCardDetails& d) {
            d.nameEdit()->setText(QStringLiteral("Staff card"));
            d.defaultBox()->setChecked(true);
            d.okButton()->click();
        });
        form.AddDesignClick();
        ASSERT_EQ(form.designList()->rowCount(), 1) << takeBoxes().join(u'|').toStdString();
        // The new design must be loaded as well as listed: saving a design that is only listed is
        // refused, as a later test shows.
        ASSERT_NE(form.loadedRepId(), 0);

        // The order of these calls matters. It gives the front elements their indexes used below:
        // 0 text, 1 field, 2 QR code, 3 barcode, 4 logo.
        addField(form, [](TAskForFieldF& d) {
            d.setKind(CardElementKind::TextOnly);
            d.labelEdit()->setText(QStringLiteral("Employee card"));
        });
        addField(form, [](TAskForFieldF& d) {
            d.setKind(CardElementKind::Field);
            CheckColumns(d, {QStringLiteral("First_Name")});
        });
        addField(form, [](TAskForFieldF& d) {
            d.setKind(CardElementKind::QRCode);
            // Three columns in one code; the scan at the end expects their values joined by
            // semicolons.
            CheckColumns(d, {QStringLiteral("First_Name"), QStringLiteral("Last_Name"), QStringLiteral("Staff_No")});
        });
        addField(form, [](TAskForFieldF& d) {
            d.setKind(CardElementKind::Barcode);
            CheckColumns(d, {QStringLiteral("Staff_No")});
        });
        addField(form, [this](TAskForFieldF& d) {
            d.setKind(CardElementKind::Logo);
            d.setPictureFile(logo_);
        });
        form.showSide(CardSideId::Back);
        addField(form, [](TAskForFieldF& d) {
            // Sends this element to the back. The count of exactly five on the front, checked
            // next, would be six if the choice were ignored.
            d.backButton()->setChecked(true);
            d.setKind(CardElementKind::TextOnly);
            d.labelEdit()->setText(QStringLiteral("If found, return it"));
        });
        // The list holds the form's own widgets, so changing their geometry changes the design.
        // The size is asserted before any index is used.
        const auto elements = form.elementsOn(CardSideId::Front);
        ASSERT_EQ(elements.size(), 5u);
        // A data field without a caption starts at (70, 10).
        EXPECT_TRUE(Layout(form, CardSideId::Front).filter(QStringLiteral("text:First_Name:")).value(0).startsWith(
            QStringLiteral("text:First_Name:70,10,")))
            << Layout(form, CardSideId::Front).join(u' ').toStdString();
        // Move and resize as the handles do: the QR code to the right, the
        // logo larger, the barcode below.
        elements[2]->setGeometry(220, 60, 90, 90);
        // The barcode covers x 20 to 200 and y 150 to 195, clear of the QR code at x 220 to 310
        // and y 60 to 150. Both stay inside the 325 x 204 card; an overlap or a cut edge could
        // make the code unreadable in the preview.
        elements[3]->setGeometry(20, 150, 180, 45);
        // The logo ends at y 50, ten pixels above the QR code.
        elements[4]->setGeometry(250, 5, 60, 45);
        // A move alone: the width the text was given on creation stays and has to survive the save
        // too.
        elements[0]->move(10, 30);
        EXPECT_TRUE(form.IsModified());
        ASSERT_TRUE(form.SaveDesignClick()) << takeBoxes().join(u'|').toStdString();
        EXPECT_FALSE(form.IsModified());
        // Taken from the form after the save, so the comparison below is between what was saved
        // and what is read back, independent of the font sizes on this machine.
        front = Layout(form, CardSideId::Front);
        back = Layout(form, CardSideId::Back);
        form.close();
    }
    // A fresh window, which starts without anything of the closed one.
    TCardDesignForm2 again;
    again.show();
    pickStaff(again);
    EXPECT_TRUE(again.elementsOn(CardSideId::Front).empty());   // opened from the menu: nothing loaded yet
    again.EditDesignClick();
    EXPECT_EQ(Layout(again, CardSideId::Front), front);
    EXPECT_EQ(Layout(again, CardSideId::Back), back);
    // Loading places elements just as editing does, yet must not count as a change; otherwise
    // merely looking at a design would bring up the question about saving.
    EXPECT_FALSE(again.IsModified());

    again.showSide(CardSideId::Front);
    again.PreviewClick();
    // One page for each side of the card, the front first, so the QR code is looked for on page 0.
    ASSERT_EQ(again.previewPages().size(), 2u) << takeBoxes().join(u'|').toStdString();
    // The preview is the card at its true size: the default 325 x 204 surface.
    EXPECT_NEAR(again.previewPages()[0].width(), 325, 1);
    EXPECT_NEAR(again.previewPages()[0].height(), 204, 1);
    // Enlarged three times, to about 975 x 612, which makes the 90 pixel code 270 pixels wide and
    // gives the reader more pixels for each of its modules. The default scaling does not smooth,
    // so the edges stay hard.
    const QImage page = again.previewPages()[0].scaled(again.previewPages()[0].size() * 3);
    const QString png = dir_.filePath(QStringLiteral("preview.png"));
    ASSERT_TRUE(page.save(png));
    // Read by an independent program from a lossless PNG. The page carries a barcode as well, so
    // the output is searched for the QR line and not compared whole.
    const QString codes = RunProgram(QStringLiteral("zbarimg"), {QStringLiteral("-q"), png});
    EXPECT_TRUE(codes.contains(QStringLiteral("QR-Code:Omar;Saleh;A77"))) << codes.toStdString();
}

// New elements land one beside the other, not on one spot, and a text is
// as wide as its words.
TEST_F(CardDesigner, NewElementsCascadeAndATextShowsWhole)
{
    TCardDesignForm2 form;
    form.resize(1100, 650);
    form.show();
    pickStaff(form);
    OnNextDialog<TCardDetails>([](TCardDetails& d) {
        d.nameEdit()->setText(QStringLiteral("Staff card"));
        d.okButton()->click();
    });
    form.AddDesignClick();
    ASSERT_EQ(form.designList()->rowCount(), 1) << takeBoxes().join(u'|').toStdString();
    addField(form, [](TAskForFieldF& d) {
        d.setKind(CardElementKind::TextOnly);
        d.labelEdit()->setText(QStringLiteral("STAFF ID CARD"));
    });
    addField(form, [](TAskForFieldF& d) {
        d.setKind(CardElementKind::Field);
        CheckColumns(d, {QStringLiteral("First_Name")});
    });
    addField(form, [](TAskForFieldF& d) {
        d.setKind(CardElementKind::QRCode);
        CheckColumns(d, {QStringLiteral("Staff_No")});
    });
    const auto elements = form.elementsOn(CardSideId::Front);
    ASSERT_EQ(elements.size(), 3u);
    // Elements sharing a top left corner collapse into one entry, so three entries mean three
    // different places.
    QSet<QPoint> corners;
    for (QWidget* e : elements)
        corners.insert(e->pos());
    EXPECT_EQ(corners.size(), 3);
    // Measured with the element's own font. The width may exceed the bare text, leaving room for
    // margins, but must not fall short of it.
    const QFontMetrics metrics(elements[0]->font());
    EXPECT_GE(elements[0]->width(), metrics.horizontalAdvance(QStringLiteral("STAFF ID CARD")));
    // A chosen element's grab handles go when the other side is shown.
    QTest::mouseClick(elements[0], Qt::LeftButton, {}, QPoint(5, 5));
    // The click above lands inside the text element and selects it. The side's fitting object is
    // checked for null before its handles are used.
    ASSERT_NE(form.sideFitting(CardSideId::Front), nullptr);
    EXPECT_TRUE(form.sideFitting(CardSideId::Front)->node(0)->isVisible());
    // Changing the side must take the handle off the screen as well, though nothing was deselected
    // by hand.
    form.showSide(CardSideId::Back);
    EXPECT_FALSE(form.sideFitting(CardSideId::Front)->node(0)->isVisible());

    // A new logo starts with Stretch, Center and Keep ratio ticked.
    TObject_Data fresh;
    InitElement(fresh, false);
    // The dialog is built directly and never shown; its setters and Collect work on the controls
    // without an operator.
    TAskForFieldF ask(QStringLiteral("Staff"), fresh, false);
    ask.setKind(CardElementKind::Logo);
    ASSERT_TRUE(ask.setPictureFile(logo_));
    TObject_Data logo;
    // Collect writes into a separate record, so the three flags below come from the dialog and not
    // from the record it was opened with. An empty return stands for no complaint.
    EXPECT_TRUE(ask.Collect(logo).isEmpty());
    EXPECT_TRUE(logo.Stretch);
    EXPECT_TRUE(logo.Center);
    EXPECT_TRUE(logo.KeepAspectRatio);
}

TEST_F(CardDesigner, SavingARowThatWasNotLoadedIsRefusedAndChangesAreAskedAbout)
{
    // One byte of content is enough: its length of 1 is what shows, after the refused save, that
    // the stored report was not overwritten.
    testing::ExecSql(dbFile(), QStringLiteral("Insert Into Table_Reports (Table_id, Rep_ID, Report_Name, Report) "
                                              "Values (21, 1, 'Stored', X'00')"));
    TCardDesignForm2 form;
    form.show();
    pickStaff(form);
    ASSERT_EQ(form.designList()->rowCount(), 1);
    // The stored row was never loaded: saving the empty surfaces would wipe it.
    EXPECT_THROW(form.SaveDesignClick(), EAbortSilent);
    EXPECT_EQ(testing::QueryInt(dbFile(), QStringLiteral("Select length(Report) From Table_Reports")), 1);

    // A second design, changed and left: the operator is asked, and "No" drops the change.
    OnNextDialog<TCardDetails>([](TCardDetails& d) {
        d.nameEdit()->setText(QStringLiteral("Second"));
        d.okButton()->click();
    });
    form.AddDesignClick();
    ASSERT_EQ(form.designList()->rowCount(), 2);
    // Number 1 is taken by the stored row, so the new design gets 2, and it is the one loaded for
    // the steps that follow.
    ASSERT_EQ(form.loadedRepId(), 2);   // found by its number
    addField(form, [](TAskForFieldF& d) {
        d.setKind(CardElementKind::TextOnly);
        d.labelEdit()->setText(QStringLiteral("Draft"));
    });
    // Empties the list of boxes shown so far, so that the count below covers just the question
    // asked on leaving the design.
    takeBoxes();
    answerYes_ = false;
    // With two rows, 1 - current is the other one: 0 gives 1 and 1 gives 0. The test thus does not
    // depend on where the list puts the new design.
    const int current = form.designList()->currentRow();
    ASSERT_TRUE(form.selectDesignRow(1 - current));
    EXPECT_EQ(takeBoxes().size(), 1);
    // The row of the second design stays, but without content: the draft text was dropped and not
    // saved on the way out.
    EXPECT_EQ(testing::QueryInt(dbFile(), QStringLiteral("Select count(*) From Table_Reports Where Rep_ID=2 "
                                                         "And Report Is Not Null")),
              0);
}

// The window with a two-sided design, the element dialog and the properties
// dialog in both languages. With PRISMARA_SCREENSHOT_DIR set
// (scripts/screenshots-designer.sh runs this under Xvfb) the pictures are
// saved there for a person to look at.
TEST_F(CardDesigner, ScreensInBothLanguages)
{
    // Without the variable the checks still run and just the pictures are left out.
    const QString folder = qEnvironmentVariable("PRISMARA_SCREENSHOT_DIR");
    auto save = [&](QWidget& w, const QString& name) {
        if (!folder.isEmpty()) {
            QDir().mkpath(folder);
            w.grab().save(folder + u'/' + name);
        }
    };
    // Both passes share one database, so the design row added in the first is found again in the
    // second and not added twice.
    for (const bool arabic : {false, true}) {
        qApp->setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
        const QString suffix = arabic ? QStringLiteral("ar") : QStringLiteral("en");
        TCardDesignForm2 form;
        form.resize(1150, 620);
        form.show();
        ASSERT_TRUE(form.LoadTableDesigns(21, QStringLiteral("Staff")));
        if (form.designList()->rowCount() == 0) {
            OnNextDialog<TCardDetails>([](TCardDetails& d) {
                d.nameEdit()->setText(QStringLiteral("Staff card"));
                d.okButton()->click();
            });
            form.AddDesignClick();
        }
        ASSERT_EQ(form.designList()->rowCount(), 1);
        TObject_Data r;
        InitElement(r, false);
        r.OnFront = true;
        r.Caption = QStringLiteral("Employee card");
        r.IsTextOnly = true;
        r.Left = 90, r.Top = 8, r.Width = 150, r.FontStyle = StyleBold;
        form.AddElement(r);
        // The record is used again for the field, so the text flag and the caption must be reset.
        // The side, the width of 150 and the bold style carry over on purpose of this reuse.
        r.IsTextOnly = false;
        r.IsField = true;
        r.Caption.clear();
        r.Name = QStringLiteral("First_Name");
        r.Left = 90, r.Top = 60;
        form.AddElement(r);
        TObject_Data qr;
        InitElement(qr, true);
        qr.OnFront = true;
        qr.IsQR = true;
        // The columns of one code are kept in a single name, parted by bars. The dialog opened on
        // it below has to split it into three ticks again.
        qr.Name = QStringLiteral("First_Name|Last_Name|Staff_No");
        qr.Left = 230, qr.Top = 90, qr.Width = 80, qr.Height = 80;
        form.AddElement(qr);
        TObject_Data logo;
        InitElement(logo, true);
        logo.OnFront = true;
        logo.IsLogo = true;
        logo.PictureFile = logo_;
        logo.Left = 10, logo.Top = 8, logo.Width = 60, logo.Height = 45;
        form.AddElement(logo);
        TObject_Data backText;
        InitElement(backText, false);
        backText.OnBack = true;
        backText.IsTextOnly = true;
        backText.Caption = QStringLiteral("If found, please return it");
        backText.Left = 40, backText.Top = 80, backText.Width = 240;
        form.AddElement(backText);
        EXPECT_EQ(form.elementsOn(CardSideId::Back).size(), 1u);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        save(form, QStringLiteral("designer-front-%1.png").arg(suffix));
        form.showSide(CardSideId::Back);
        save(form, QStringLiteral("designer-back-%1.png").arg(suffix));

        // A copy whose kind is given by its stored spelling; the dialog must recognise it as a QR
        // code.
        TObject_Data edited = qr;
        edited.Kind = QStringLiteral("QRBarcode");
        TAskForFieldF ask(QStringLiteral("Staff"), edited, true);
        ask.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&ask));
        EXPECT_EQ(ask.kind(), CardElementKind::QRCode);
        // Each comparison adds 1 or 0, so ticks on columns outside the name would raise the sum
        // above 3.
        int checked = 0;
        for (int i = 0; i < ask.fieldList()->count(); ++i)
            checked += ask.fieldList()->item(i)->checkState() == Qt::Checked;
        EXPECT_EQ(checked, 3);
        save(ask, QStringLiteral("element-qr-%1.png").arg(suffix));
        ask.setKind(CardElementKind::Field);
        save(ask, QStringLiteral("element-text-%1.png").arg(suffix));
        ask.reject();

        // Opened by the number of the current row, so the name checked below is the one the server
        // stored.
        TCardDetails details(21, QStringLiteral("Staff"), form.designRows().value(QStringLiteral("Rep_ID")).toInt());
        details.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&details));
        EXPECT_EQ(details.nameEdit()->text(), QStringLiteral("Staff card"));
        save(details, QStringLiteral("properties-%1.png").arg(suffix));
        details.reject();
        // "No" to the question on closing keeps the sample elements out of the database, so the
        // second pass does not meet the first pass's elements.
        answerYes_ = false;   // leave the unsaved sample design
        form.close();
        answerYes_ = true;
    }
    // The direction belongs to the whole application and would otherwise carry over into later
    // tests.
    qApp->setLayoutDirection(Qt::LeftToRight);
}

} // namespace
} // namespace prismara
