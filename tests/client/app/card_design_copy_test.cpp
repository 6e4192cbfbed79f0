// The card designer's picture button, "Copy design" and the properties
// dialog's default flag, driven as an operator would against the real server.
#include "SecurityTestSupport.h"
#include "tests/support/server/SqliteFile.h"

#include "client/carddesign/ImagePanel.h"
#include "client/carddesign/designer/AskForField.h"
#include "client/carddesign/designer/CardDesignForm2.h"
#include "client/carddesign/designer/CardDetails.h"
#include "client/carddesign/wizard/CardWizardLayout.h"
#include "client/imagectrl/editor/ImageEdit.h"
#include "client/session/RemoteData.h"
#include "client/session/pickers/SelectTable.h"
#include "framework/controls/Tx11Buttons.h"
#include "framework/controls/Tx11Edit.h"
#include "framework/ui/SilentAbort.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/report/ReportFile.h"
#include "platform/report/ReportModel.h"

#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QComboBox>
#include <QSqlDatabase>
#include <QSpinBox>
#include <QSqlQuery>
#include <QRegularExpression>
#include <QTableWidget>

namespace prismara {
namespace {

using testing::OnNextDialog;
using testing::QueryInt;

// Starts each test logged in as Admin, with the tables Staff and Guests, one Staff row and a
// one-coloured logo file. The helpers go to the server's database file directly, so a check sees
// what was really stored and not what the form holds in memory.
class CardDesignCopy : public testing::RealServerTest {
protected:
    void SetUp() override
    {
        // Comes first: it starts the server and opens the connection that the login and dbFile()
        // depend on.
        RealServerTest::SetUp();
        ASSERT_TRUE(loginAs(QStringLiteral("Admin"), QStringLiteral("123")));
        // The ids 21 and 22 are the ones the tests pass to LoadTableDesigns and CopyDesignTo, and
        // by which they find rows in Table_Reports.
        for (const char* sql : {
                 "Create Table Staff (AutoNo integer, First_Name varchar(50), Last_Name varchar(50))",
                 "Create Table Guests (AutoNo integer, Guest_Name varchar(50))",
                 "Insert Into Table_List (Table_id, Table_Name) Values (21, 'Staff')",
                 "Insert Into Table_List (Table_id, Table_Name) Values (22, 'Guests')",
                 "Insert Into Staff Values (1, 'Omar', 'Saleh')",
             })
            testing::ExecSql(dbFile(), QString::fromLatin1(sql));
        logo_ = dir_.filePath(QStringLiteral("logo.png"));
        QImage logo(40, 30, QImage::Format_ARGB32);
        logo.fill(QColor(200, 10, 20));
        ASSERT_TRUE(logo.save(logo_));
    }

    // The condition is appended as it stands and covers the designs of all tables unless it names
    // a Table_id.
    int count(const QString& where)
    {
        return QueryInt(dbFile(), QStringLiteral("Select count(*) From Table_Reports Where ") + where);
    }

    // The bytes of a design row's report.
    QByteArray storedBytes(int tableId, int repId)
    {
        // Stays empty when the file does not open or there is no such row.
        QByteArray bytes;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("stored-report"));
            db.setDatabaseName(dbFile());
            if (db.open()) {
                QSqlQuery q(db);
                q.prepare(QStringLiteral("Select Report From Table_Reports Where Table_id = ? And Rep_ID = ?"));
                q.addBindValue(tableId);
                q.addBindValue(repId);
                if (q.exec() && q.next())
                    bytes = q.value(0).toByteArray();
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("stored-report"));
        return bytes;
    }

    // The report stored in a design row, as printing reads it.
    report::TfrxReport storedReport(int tableId, int repId)
    {
        report::TfrxReport stored;
        // A failed load is reported but does not stop the test, so callers check that there are
        // pages before they index them.
        EXPECT_TRUE(report::loadReport(storedBytes(tableId, repId), stored));
        return stored;
    }

    // A design row holding the given report, as the wizard stores one.
    void storeDesign(int tableId, int repId, const report::TfrxReport& design)
    {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("store-report"));
            db.setDatabaseName(dbFile());
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            q.prepare(QStringLiteral("Insert Into Table_Reports (Table_id, Rep_ID, Report_Name, Report) Values (?, ?, ?, ?)"));
            // The values follow the order of the column list above; the columns not named there
            // keep what the table gives them.
            for (const QVariant& v : QVariantList{tableId, repId, QStringLiteral("Staff list"), report::saveReport(design)})
                q.addBindValue(v);
            ASSERT_TRUE(q.exec());
        }
        QSqlDatabase::removeDatabase(QStringLiteral("store-report"));
    }

    // A saved design on Staff with a caption and a logo made in the picture
    // editor (the logo inverted there).
    void makeDesign(TCardDesignForm2& form)
    {
        // Selects the table the new design will belong to.
        ASSERT_TRUE(form.LoadTableDesigns(21, QStringLiteral("Staff")));
        // Queued before the click, because AddDesignClick does not return until the dialog is
        // closed. The handler runs from the dialog's own event loop, fills it in and closes it.
        OnNextDialog<TCardDetails>([](TCardDetails& d) {
            d.nameEdit()->setText(QStringLiteral("Staff card"));
            // Makes this the default design, which the later counts of ISDefualtRep start from.
            d.defaultBox()->setChecked(true);
            d.okButton()->click();
        });
        form.AddDesignClick();
        // The texts of the caught message boxes go into the failure message, as they usually tell
        // why a step was refused.
        ASSERT_EQ(form.designList()->rowCount(), 1) << takeBoxes().join(u'|').toStdString();
        TObject_Data text;
        InitElement(text, false);
        // Set after InitElement, so these are the values that AddElement receives.
        text.OnFront = true;
        text.IsTextOnly = true;
        text.Caption = QStringLiteral("Employee card");
        text.Left = 90, text.Top = 8, text.Width = 150;
        form.AddElement(text);

        // A value the editor cannot report by itself, so the check for an empty name below also
        // fails if the editor never opened.
        QString editorOpenedOn = QStringLiteral("unset");
        // Two dialogs are nested here. The outer handler queues the inner one before it clicks the
        // picture button, since that click blocks until the editor closes. The captured locals
        // stay alive because AddFieldClick returns after both.
        OnNextDialog<TAskForFieldF>([&](TAskForFieldF& d) {
            // The kind is chosen first, so that the picture button acts for a logo.
            d.setKind(CardElementKind::Logo);
            OnNextDialog<editor::TTImageEdit_>([&](editor::TTImageEdit_& e) {
                editorOpenedOn = e.CurrentFileName();
                e.LoadImageFile(logo_);   // as the editor's Open does
                e.RunImageCommand(QStringLiteral("INVERT"));
                e.accept();
            });
            d.pictureButton()->click();
            d.okButton()->click();
        });
        form.AddFieldClick();
        EXPECT_EQ(editorOpenedOn, QString()) << "a new logo starts the editor empty";
        // The caption and the logo. The logo was added last, which is why the tests take it with
        // back().
        ASSERT_EQ(form.elementsOn(CardSideId::Front).size(), 2u) << takeBoxes().join(u'|').toStdString();
        ASSERT_TRUE(form.SaveDesignClick()) << takeBoxes().join(u'|').toStdString();
    }

    QString logo_;
};

// Follows a logo through the picture editor twice: once accepted, where the edited picture must
// reach the element, and once cancelled, where it must not change.
TEST_F(CardDesignCopy, ThePictureButtonEditsTheLogoInThePictureEditor)
{
    TCardDesignForm2 form;
    form.show();
    makeDesign(form);
    auto* logo = qobject_cast<TImagePanel*>(form.elementsOn(CardSideId::Front).back());
    // The cast gives null when the last element is not a picture.
    ASSERT_NE(logo, nullptr);
    // The editor gave back the inverted picture: red turned cyan.
    const QImage shown = logo->picture().convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(shown.isNull());
    // The file was filled with (200, 10, 20), and 255 minus each part gives (55, 245, 235). With
    // one colour throughout, a single pixel is enough.
    EXPECT_EQ(QColor(shown.pixel(0, 0)), QColor(55, 245, 235));

    // The element's properties: the editor opens on the logo's current file.
    QString openedOn;
    // A default QSize is invalid, so the comparison below fails if the editor is never reached.
    QSize openedSize;
    OnNextDialog<TAskForFieldF>([&](TAskForFieldF& d) {
        OnNextDialog<editor::TTImageEdit_>([&](editor::TTImageEdit_& e) {
            openedOn = e.CurrentFileName();
            // The size shows that the file was loaded, not just named.
            openedSize = e.Document().Picture().size();
            e.reject();
        });
        d.pictureButton()->click();
        // The properties are accepted although the editor was cancelled, so a picture wrongly
        // taken over would show up in the element.
        d.okButton()->click();
    });
    form.EditElement(logo);
    EXPECT_FALSE(openedOn.isEmpty());
    EXPECT_EQ(openedSize, QSize(40, 30));
    // Cancelling the editor keeps the logo as it was.
    ASSERT_EQ(form.elementsOn(CardSideId::Front).size(), 2u);
    // Fetched again instead of using the earlier pointer, so the check also holds if editing put a
    // new widget in its place.
    auto* kept = qobject_cast<TImagePanel*>(form.elementsOn(CardSideId::Front).back());
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(QColor(kept->picture().pixel(0, 0)), QColor(55, 245, 235));
}

// Checks which columns a copy takes from its original, how it is numbered and named, and that the
// form moves to the table that received it.
TEST_F(CardDesignCopy, CopiesTheRowUnderANewNameOnTheSameOrAnotherTable)
{
    TCardDesignForm2 form;
    form.show();
    makeDesign(form);
    // Both flags are set to 1 in the original so that the copy can show that it does not inherit
    // them.
    testing::ExecSql(dbFile(), QStringLiteral("Update Table_Reports Set Paper_type2=1, PrintFrontFooter=1"));
    // The update went past the client, whose rows would still hold the old values without this.
    RefreshRemoteDataSet(form.designRows());

    // The same table: the copy is the second row and becomes the current one.
    const int copy = form.CopyDesignTo(21, QStringLiteral("Staff"));
    // Numbers run per table: Staff already has design 1, so the copy is 2, while the first design
    // on Guests below gets 1 again.
    EXPECT_EQ(copy, 2) << takeBoxes().join(u'|').toStdString();
    EXPECT_EQ(form.designList()->rowCount(), 2);
    EXPECT_EQ(form.designRows().value(QStringLiteral("Rep_ID")).toInt(), 2);
    // PrintLogo comes along, but the default mark and the two flags set above do not. Coalesce
    // accepts a null in the copy as 0.
    EXPECT_EQ(count(QStringLiteral("Table_id=21 And Rep_ID=2 And Report_Name='CopyOf Staff card' And PrintLogo=1 "
                                   "And ISDefualtRep=0 And Coalesce(Paper_type2,0)=0 "
                                   "And Coalesce(PrintFrontFooter,0)=0")),
              1);
    // Joins the original as a with the copy as b. In SQL a comparison with null is not true, so a
    // count of 1 also proves that these columns are filled in both rows.
    EXPECT_EQ(QueryInt(dbFile(), QStringLiteral("Select count(*) From Table_Reports a, Table_Reports b "
                                                "Where a.Rep_ID=1 And b.Rep_ID=2 And a.Report=b.Report "
                                                "And a.Logo_Pict=b.Logo_Pict And a.frpwidth=b.frpwidth "
                                                "And a.bpHieght=b.bpHieght")),
              1);
    // The copy opens with the original's elements.
    form.EditDesignClick();
    EXPECT_EQ(form.elementsOn(CardSideId::Front).size(), 2u);
    EXPECT_EQ(count(QStringLiteral("ISDefualtRep=1")), 1) << "the original stays the one default";

    // Another table through the button and the table picker; a long name is
    // cut to what the column holds.
    testing::ExecSql(dbFile(), QStringLiteral("Update Table_Reports Set Report_Name='%1' Where Rep_ID=2")
                                   .arg(QString(48, u'N')));
    // Loads the rows again so that the form copies from the long name just written to the file.
    form.LoadTableDesigns(21, QStringLiteral("Staff"));
    // Rows count from 0, so 1 is the second design; the next check makes sure that it is the copy.
    ASSERT_TRUE(form.selectDesignRow(1));
    ASSERT_EQ(form.designRows().value(QStringLiteral("Rep_ID")).toInt(), 2);
    // The button opens the table picker, so its handler must be waiting before the click further
    // down.
    OnNextDialog<TTableSearch>([](TTableSearch& d) {
        d.TxtTable()->setText(QStringLiteral("Guests"));
        // Brings the list in line with the typed name before OK takes a table from it.
        d.RefreshList();
        d.BtnOk()->click();
    });
    form.button(QStringLiteral("btnCopy"))->click();
    EXPECT_EQ(form.tableName(), QStringLiteral("Guests"));
    EXPECT_EQ(form.designList()->rowCount(), 1);
    // "CopyOf " has 7 characters and the old name 48, which makes 55. The expected name keeps 43
    // of the N's, 50 characters in all.
    EXPECT_EQ(count(QStringLiteral("Table_id=22 And Rep_ID=1 And Report_Name='CopyOf %1'").arg(QString(43, u'N'))), 1);
    // Copying to Guests leaves both Staff designs in place.
    EXPECT_EQ(count(QStringLiteral("Table_id=21")), 2);
}

// Moves the default mark from the original to the copy and then takes it away, checking after each
// step how many rows carry it.
TEST_F(CardDesignCopy, ThePropertiesDialogMovesTheDefault)
{
    TCardDesignForm2 form;
    form.show();
    makeDesign(form);
    ASSERT_EQ(form.CopyDesignTo(21, QStringLiteral("Staff")), 2);
    ASSERT_EQ(count(QStringLiteral("Rep_ID=1 And ISDefualtRep=1")), 1);

    // The copy is current: tick "Default design" in its properties.
    bool wasTicked = true;
    OnNextDialog<TCardDetails>([&](TCardDetails& d) {
        EXPECT_EQ(d.nameEdit()->text(), QStringLiteral("CopyOf Staff card"));
        wasTicked = d.defaultBox()->isChecked();
        d.defaultBox()->setChecked(true);
        d.okButton()->click();
    });
    form.DesignPropertiesClick();
    // The variable began as true, so this also fails if the dialog never opened.
    EXPECT_FALSE(wasTicked);
    // One row in total here and the copy on the next line: together they show that the mark moved
    // and was not merely added.
    EXPECT_EQ(count(QStringLiteral("ISDefualtRep=1")), 1) << takeBoxes().join(u'|').toStdString();
    EXPECT_EQ(count(QStringLiteral("Rep_ID=2 And ISDefualtRep=1")), 1);
    EXPECT_EQ(form.designRows().value(QStringLiteral("Rep_ID")).toInt(), 2) << "the row stays current";

    // Unticking it leaves the table without a default; nothing else moves.
    OnNextDialog<TCardDetails>([](TCardDetails& d) {
        EXPECT_TRUE(d.defaultBox()->isChecked());
        d.defaultBox()->setChecked(false);
        d.okButton()->click();
    });
    form.DesignPropertiesClick();
    EXPECT_EQ(count(QStringLiteral("ISDefualtRep=1")), 0);
    // The original row was not renamed or removed while the copy was edited.
    EXPECT_EQ(count(QStringLiteral("Report_Name='Staff card'")), 1);
}

// Page settings live twice, in columns of the design row and inside the stored report. The test
// changes them in the dialog and expects both places to agree.
TEST_F(CardDesignCopy, ThePropertiesReachTheStoredReportThatPrints)
{
    TCardDesignForm2 form;
    form.show();
    makeDesign(form);
    {
        // Records that the page starts as landscape without duplex, so the values found later must
        // come from the dialog.
        const report::TfrxReport before = storedReport(21, 1);
        ASSERT_FALSE(before.Pages.empty());
        EXPECT_EQ(before.Pages[0].Orientation, report::PageOrientation::Landscape);
        EXPECT_EQ(before.Pages[0].Duplex, report::DuplexMode::None);
    }
    // Only the orientation and the duplex change: the design is saved again.
    OnNextDialog<TCardDetails>([](TCardDetails& d) {
        d.frontPortrait()->setChecked(true);
        // This box takes the width: 205 comes back below as frpwidth and as the width of the front
        // surface.
        d.sizeBox(0)->setValue(205);
        d.sizeBox(1)->setValue(324);
        // The enum value is used as the list index, so the entries of the box must keep the order
        // of DuplexMode.
        d.duplex()->setCurrentIndex(int(report::DuplexMode::Vertical));
        d.okButton()->click();
    });
    form.DesignPropertiesClick();
    // Read from the database again, because the form's own state would not prove that the report
    // was saved.
    const report::TfrxReport after = storedReport(21, 1);
    ASSERT_FALSE(after.Pages.empty()) << takeBoxes().join(u'|').toStdString();
    const report::TfrxReportPage& front = after.Pages[0];
    EXPECT_EQ(front.Orientation, report::PageOrientation::Portrait);
    EXPECT_EQ(front.Duplex, report::DuplexMode::Vertical);
    EXPECT_GT(front.PaperHeight, front.PaperWidth);
    EXPECT_EQ(count(QStringLiteral("Rep_ID=1 And Paper_type=1 And Duplex_type=1 And frpwidth=205")), 1);
    // The elements stay in the design and on the surfaces, with nothing left unsaved.
    EXPECT_EQ(form.elementsOn(CardSideId::Front).size(), 2u);
    // Changing the properties stores the design by itself; no separate save is made here.
    EXPECT_FALSE(form.IsModified());
    EXPECT_EQ(form.surface(CardSideId::Front)->width(), 205);
}

// The text of every band of the given kinds in a stored report file.
QStringList BandTexts(const QByteArray& file, const QStringList& kinds)
{
    QStringList texts;
    const QString text = QString::fromUtf8(file);
    for (const QString& kind : kinds) {
        // The first alternative takes a band written as one self-closing tag, the second a band
        // with content. The self-closing form is tried first, since the second would run on from
        // such a tag to the end of a later band. The option lets the dot cross line breaks.
        const QRegularExpression band(QStringLiteral("<Band kind=\"%1\"[^>]*/>|<Band kind=\"%1\".*?</Band>").arg(kind),
                                      QRegularExpression::DotMatchesEverythingOption);
        // Results are grouped in the order of kinds, and within a kind by their place in the file.
        for (auto m = band.globalMatch(text); m.hasNext();)
            texts << m.next().captured(0);
    }
    return texts;
}

// The surfaces show the elements of the data band alone. Saving must therefore carry the title,
// page header and page footer over from the stored report, and the test compares their text before
// and after.
TEST_F(CardDesignCopy, EditingAListDesignKeepsTheBandsItDoesNotShow)
{
    CardWizardOptions options;
    options.Arrangement = WizardArrangement::HorizontalSequential;
    // Arabic text in the title also shows that letters outside ASCII survive the save.
    options.Header = QStringLiteral("قائمة الموظفين");
    const QList<WizardColumn> columns{{QStringLiteral("First_Name"), 50}, {QStringLiteral("Last_Name"), 50}};
    storeDesign(21, 1, GenerateCardReport(columns, options));
    const QByteArray before = storedBytes(21, 1);
    const QStringList kept{QStringLiteral("reportTitle"), QStringLiteral("pageHeader"), QStringLiteral("pageFooter")};
    const QStringList bandsBefore = BandTexts(before, kept);
    // One band of each kind. Without this check, two empty lists would compare as equal further
    // down.
    ASSERT_EQ(bandsBefore.size(), 3) << before.toStdString();

    TCardDesignForm2 form;
    form.show();
    ASSERT_TRUE(form.LoadTableDesigns(21, QStringLiteral("Staff")));
    form.EditDesignClick();
    EXPECT_TRUE(form.readOnlyReason().isEmpty());
    const std::vector<QWidget*> elements = form.elementsOn(CardSideId::Front);
    ASSERT_FALSE(elements.empty()) << takeBoxes().join(u'|').toStdString();
    // A real change, so that the save has something to write; the bytes are later expected to
    // differ.
    elements.front()->move(elements.front()->pos() + QPoint(7, 3));
    ASSERT_TRUE(form.IsModified());
    ASSERT_TRUE(form.SaveDesignClick()) << takeBoxes().join(u'|').toStdString();

    const QByteArray after = storedBytes(21, 1);
    EXPECT_NE(after, before);
    // Compared as text, so even a changed attribute in one of these bands would fail.
    EXPECT_EQ(BandTexts(after, kept), bandsBefore);
    const report::TfrxReport saved = storedReport(21, 1);
    ASSERT_EQ(saved.Pages.size(), 1u);
    // The three kept bands and the data band.
    EXPECT_EQ(saved.Pages[0].Bands.size(), 4u);
    // The cast is needed to call findBand on a const report; it is valid as long as that call
    // changes nothing.
    const report::TfrxBand* data = const_cast<report::TfrxReportPage&>(saved.Pages[0]).findBand(report::BandKind::MasterData);
    ASSERT_TRUE(data);
    // One view for each element on the surface, so none was lost or stored twice.
    EXPECT_EQ(data->Views.size(), elements.size());
}

// Expects such a design to open with a reason and a message, to refuse saving, and to leave the
// stored bytes untouched.
TEST_F(CardDesignCopy, ADesignTheSurfacesCannotHoldOpensReadOnly)
{
    // Two card bands on one page: the surfaces would merge them.
    report::TfrxReport design;
    report::TfrxReportPage& page = design.addPage();
    for (int band = 0; band < 2; ++band) {
        report::TfrxBand& data = page.addBand(report::BandKind::MasterData, 40, QStringLiteral("dbTable"));
        // The names get the numbers 1 and 2, so the two bands and their memos stay distinct in the
        // stored report.
        data.Name = QStringLiteral("MasterData%1").arg(band + 1);
        report::TfrxMemoView& memo = data.add<report::TfrxMemoView>();
        memo.Name = QStringLiteral("Memo%1").arg(band + 1);
        memo.DataSet = QStringLiteral("dbTable");
        memo.DataField = QStringLiteral("First_Name");
        memo.Width = 100;
        memo.Height = 20;
    }
    storeDesign(21, 1, design);
    const QByteArray before = storedBytes(21, 1);

    TCardDesignForm2 form;
    form.show();
    ASSERT_TRUE(form.LoadTableDesigns(21, QStringLiteral("Staff")));
    form.EditDesignClick();
    EXPECT_FALSE(form.readOnlyReason().isEmpty());
    EXPECT_TRUE(takeBoxes().join(u'|').contains(QStringLiteral("read-only")));
    // Gives the save something to write, so the refusal below cannot be put down to an unchanged
    // design.
    form.elementsOn(CardSideId::Front).front()->move(30, 30);
    EXPECT_THROW(form.SaveDesignClick(), EAbortSilent);
    // Compares the whole stored report, so a partial write before the exception would be noticed.
    EXPECT_EQ(storedBytes(21, 1), before);
}

} // namespace
} // namespace prismara
