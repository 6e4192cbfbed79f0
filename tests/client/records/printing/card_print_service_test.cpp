// The card print sequence against the real server program: the server's
// verdicts decide what is printed, the operator's password is asked only
// when the server says so, a refused record ends the action, a job the
// print system refuses is not counted, and each printed card is counted
// with exactly one audit row.
#include "PrintingFixture.h"

#include "client/carddesign/designer/CardDesignForm2.h"
#include "client/carddesign/designer/CardDetails.h"
#include "client/records/entry/RecordStore.h"
#include "client/records/printing/CardPrintService.h"
#include "client/records/printing/CardReportCache.h"
#include "client/session/DataModule.h"
#include "client/session/ServerProxies.h"
#include "common/wire/WireText.h"
#include "framework/core/AppPaths.h"
#include "framework/core/UserInfo.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/report/ReportRender.h"

#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QSpinBox>

#include <deque>

namespace prismara::testing {
namespace {

// Gives the date as one number, yyyymmdd, counted from today. The days are added on the QDate
// before the parts are taken, so Day(-1) on 1 March still lands on the last day of February. 9
// March 2024 gives 2024 * 10000 + 3 * 100 + 9 = 20240309.
qint64 Day(int fromToday)
{
    const QDate d = QDate::currentDate().addDays(fromToday);
    return qint64(d.year()) * 10000 + d.month() * 100 + d.day();
}

// A port that answers the password box from a script and keeps the cards.
class ScriptedPort : public CardPrintPort {
public:
    // Hands out the scripted answers in order, one per call. An entry of nullopt plays the
    // operator pressing Cancel, and a script that has run out answers the same way.
    std::optional<QString> AskAdminPassword() override
    {
        // Counted before the script is looked at, so a question the test did not expect still
        // shows in the count.
        ++asked;
        if (passwords.empty())
            return std::nullopt;
        auto typed = passwords.front();
        passwords.pop_front();
        return typed;
    }
    // Jobs and pages are added up before the printer's answer, so a refused job counts here too.
    // The totals run on over several prints until the port is replaced.
    bool Deliver(std::shared_ptr<const report::PreparedReport> cards, QString* error) override
    {
        ++jobs;
        pages += int(cards->Pages.size());
        if (!printerAccepts) {
            *error = QStringLiteral("The printer refused the job");
            return false;
        }
        // Sharing ownership keeps the pages alive after PrintCards returns, so a test can render
        // them or read their paper size.
        delivered = cards;
        return true;
    }
    std::deque<std::optional<QString>> passwords;
    bool printerAccepts = true;
    int asked = 0;
    int jobs = 0;
    int pages = 0;
    std::shared_ptr<const report::PreparedReport> delivered;
};

class CardPrintService : public PrintingTest {
protected:
    // The order matters: the design must be stored before its rows are opened, and the report file
    // is prepared from those rows before the design is loaded from both. A failed ASSERT here
    // keeps the test body from running with an empty design_.
    void SetUp() override
    {
        PrintingTest::SetUp();
        storeDesign();
        omar_ = addRecord(QStringLiteral("Omar"), QStringLiteral("Saleh"), QStringLiteral("A-77"));
        sara_ = addRecord(QStringLiteral("Sara"), QStringLiteral("Nour"), QStringLiteral("B-12"));
        ali_ = addRecord(QStringLiteral("Ali"), QStringLiteral("Hassan"), QStringLiteral("100234"));
        store_ = std::make_unique<RecordStore>(tableId_, QStringLiteral("Staff"), CurrentUser.User_id);
        store_->search(QString());
        OpenEntryDesignRows(designRows_, tableId_);
        const QString file = PrepareCardReportFile(designRows_, tableId_, true);
        ASSERT_FALSE(file.isEmpty());
        auto design = LoadCardPrintDesign(designRows_, file);
        ASSERT_TRUE(design.has_value());
        design_ = *design;
    }
    CardPrintOutcome print(const QList<double>& keys)
    {
        // Reloaded first so that the rows handed over show the counts and dates a test has set
        // since the last load.
        store_->reload();
        return PrintCards(MethodAdminClient(), QStringLiteral("Staff"), design_, store_->data(), keys, port_);
    }

    int omar_ = 0, sara_ = 0, ali_ = 0;
    std::unique_ptr<RecordStore> store_;
    dataset::ClientDataSet designRows_;
    CardPrintDesign design_;
    ScriptedPort port_;
};

TEST_F(CardPrintService, PrintsTheSelectedCardsAndTheServerCountsEach)
{
    const QString before = fingerprint();
    // The cursor is parked on the last row so that the check after printing can tell whether
    // PrintCards, which needs other rows, put it back.
    store_->data().last();
    const int currentRow = store_->data().recNo();
    const CardPrintOutcome outcome = PrintCards(MethodAdminClient(), QStringLiteral("Staff"), design_, store_->data(),
                                                {double(sara_), double(omar_)}, port_);
    ASSERT_TRUE(outcome.ok()) << outcome.Error.toStdString();
    EXPECT_EQ(outcome.Printed, (QList<double>{double(sara_), double(omar_)}));
    EXPECT_EQ(port_.jobs, 1);
    EXPECT_EQ(port_.pages, 4);  // two cards, front and back
    EXPECT_EQ(port_.asked, 0);
    EXPECT_EQ(store_->data().recNo(), currentRow);
    EXPECT_EQ(printCount(sara_), 1);
    EXPECT_EQ(printCount(omar_), 1);
    // A record with no print so far reads as -1, not 0, so this also shows that the unselected
    // card was left alone.
    EXPECT_EQ(printCount(ali_), -1);
    EXPECT_EQ(auditRows(sara_), 1);
    EXPECT_EQ(auditRows(omar_), 1);
    EXPECT_EQ(auditRows(ali_), 0);
    EXPECT_NE(fingerprint(), before);

    // The cards come out in the order asked, each filled from its own record.
    const QString png = dir_.filePath(QStringLiteral("first.png"));
    ASSERT_TRUE(report::renderPageImage(port_.delivered->Pages[0], 300).save(png));
    EXPECT_TRUE(DecodeCodes(png).contains(QStringLiteral("QR-Code:Sara;Nour;B-12")));
    // Each card takes two pages: 0 and 1 are Sara's front and back, so Omar's front is page 2.
    ASSERT_TRUE(report::renderPageImage(port_.delivered->Pages[2], 300).save(png));
    EXPECT_TRUE(DecodeCodes(png).contains(QStringLiteral("QR-Code:Omar;Saleh;A-77")));
}

// One row of the rules table. needPassword and maxCount go to the server's settings, typed is the
// operator's script, and the last three fields are what must come out.
struct RuleCase {
    const char* what;
    bool needPassword;
    int maxCount;
    int saraCount;  // the second record's count; the others print once already allowed
    std::deque<std::optional<QString>> typed;
    int asked;
    QList<int> printed;  // indexes into omar, sara, ali
    bool refused;
};

TEST_F(CardPrintService, TheServerRulesDecideAndARefusalEndsTheAction)
{
    // Set once for all cases: it is what makes "s3cret" the right answer and "guess" a wrong one.
    ASSERT_TRUE(MethodAdminClient().SetPrintPassword(EncodeSqlText(QStringLiteral("s3cret"))));
    // With a maximum of 1, Omar at 0 prints freely, while Sara at 1 has reached it and brings up
    // the question. Cancel or a wrong password stops there, so Ali is not printed although his own
    // count is 0. The right password lets Sara and Ali through. With a maximum of 0 the question
    // comes at Omar already, and one answer covers all three.
    const RuleCase cases[] = {
        {"setting off prints all", false, 0, 5, {}, 0, {0, 1, 2}, false},
        {"past the maximum, cancelled: the first only", true, 1, 1, {std::nullopt}, 1, {0}, true},
        {"past the maximum, wrong password: the first only", true, 1, 1, {QStringLiteral("guess")}, 1, {0}, true},
        {"past the maximum, right password: all", true, 1, 1, {QStringLiteral("s3cret")}, 1, {0, 1, 2}, false},
        {"maximum 0 asks once for the whole action", true, 0, 0, {QStringLiteral("s3cret")}, 1, {0, 1, 2}, false},
    };
    const int ids[] = {omar_, sara_, ali_};
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.what);
        setPrintSettings(c.needPassword, c.maxCount);
        // Every case prints and so raises counts; all three records are put back before the next
        // one.
        setPrintState(omar_, 0, Day(-1));
        setPrintState(sara_, c.saraCount, Day(-1));
        setPrintState(ali_, 0, Day(-1));
        // A fresh port clears the counters and drops answers left over from the case before.
        port_ = ScriptedPort{};
        port_.passwords = c.typed;
        const QString before = fingerprint();
        const CardPrintOutcome outcome = print({double(omar_), double(sara_), double(ali_)});
        EXPECT_EQ(port_.asked, c.asked);
        EXPECT_EQ(outcome.Refused, c.refused);
        if (c.refused)
            EXPECT_EQ(outcome.Error, QStringLiteral("You don't have permision to act this task"));
        // Holds for refused cases too: the card allowed before the refusal is still delivered,
        // giving 2 pages.
        EXPECT_EQ(port_.pages, 2 * int(c.printed.size()));
        for (int i = 0; i < 3; ++i) {
            const bool wanted = c.printed.contains(i);
            // Only Sara, index 1, starts from the case's own count. In the first case she goes
            // from 5 to 6; after a refusal she stays at 1.
            const int startCount = i == 1 ? c.saraCount : 0;
            EXPECT_EQ(printCount(ids[i]), startCount + (wanted ? 1 : 0)) << i;
            EXPECT_EQ(auditRows(ids[i]), wanted ? 1 : 0) << i;
        }
        if (c.printed.isEmpty())
            EXPECT_EQ(fingerprint(), before);
        // Audit rows are expected to be exactly 0 or 1 per case, so those of this case must go
        // before the next.
        exec(QStringLiteral("DELETE FROM secLog"));
    }
}

TEST_F(CardPrintService, AJobThePrinterRefusesIsNotCounted)
{
    port_.printerAccepts = false;
    const QString before = fingerprint();
    const CardPrintOutcome outcome = print({double(omar_)});
    EXPECT_FALSE(outcome.ok());
    // Refused stands for the server's verdict only. A printer failure makes ok() false and passes
    // on the port's own error text.
    EXPECT_FALSE(outcome.Refused);
    EXPECT_EQ(outcome.Error, QStringLiteral("The printer refused the job"));
    EXPECT_TRUE(outcome.Printed.isEmpty());
    EXPECT_EQ(fingerprint(), before);
}

TEST_F(CardPrintService, ACachedDesignFileIsRewrittenWhenItsBytesChanged)
{
    const QString file = CardReportFilePath(tableId_, 1);
    EXPECT_EQ(file, ReportsFolder() + QStringLiteral("%1_1.fr3").arg(tableId_));
    {
        // SetUp has already written this file. The inner block closes it again, so the changed
        // bytes are on disk before the file is prepared anew.
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("<changed on disk/>");
    }
    EXPECT_EQ(PrepareCardReportFile(designRows_, tableId_, true), file);
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    EXPECT_EQ(in.readAll(), designBytes());
}

TEST_F(CardPrintService, WhatThePropertiesDialogSetsIsWhatPrints)
{
    struct Printed {
        double width = 0, height = 0;
        report::DuplexMode duplex = report::DuplexMode::None;
    };
    // Prints Omar's card from a design read afresh: the rows are reopened and the report file
    // prepared again, so a change saved by the designer reaches the print.
    const auto printedPage = [&]() -> Printed {
        designRows_.close();
        OpenEntryDesignRows(designRows_, tableId_);
        const auto design = LoadCardPrintDesign(designRows_, PrepareCardReportFile(designRows_, tableId_, true));
        EXPECT_TRUE(design.has_value());
        // Puts the record back to the same state before both prints, so the first print cannot
        // affect the second.
        setPrintState(omar_, -1, 0);
        store_->reload();
        EXPECT_TRUE(PrintCards(MethodAdminClient(), QStringLiteral("Staff"), *design, store_->data(), {double(omar_)},
                               port_)
                        .ok());
        // An EXPECT does not stop the lambda, so this guards the front() below. The zero sizes
        // returned then fail the checks on width.
        if (!port_.delivered || port_.delivered->Pages.empty())
            return {};
        const report::PreparedPage& front = port_.delivered->Pages.front();
        return {front.PaperWidth, front.PaperHeight, front.Duplex};
    };
    const Printed before = printedPage();
    EXPECT_GT(before.width, 0);
    EXPECT_EQ(before.duplex, report::DuplexMode::None);

    // A larger card printed on both sides: only the properties change.
    {
        TCardDesignForm2 designer;
        designer.show();
        ASSERT_TRUE(designer.LoadTableDesigns(tableId_, QStringLiteral("Staff")));
        // The handler must be in place before the click that opens the dialog.
        OnNextDialog<TCardDetails>([](TCardDetails& d) {
            d.sizeBox(0)->setValue(400);
            d.sizeBox(1)->setValue(250);
            d.duplex()->setCurrentIndex(int(report::DuplexMode::Vertical));
            d.okButton()->click();
        });
        designer.DesignPropertiesClick();
        takeBoxes();
    }
    const Printed after = printedPage();
    // 400 surface pixels come to about 105.83 mm and 250 to about 66.15 mm.
    EXPECT_NEAR(after.width, 400 / 3.77953, 0.01);  // the card's true size: 3.77953 surface pixels a mm
    EXPECT_NEAR(after.height, 250 / 3.77953, 0.01);
    EXPECT_EQ(after.duplex, report::DuplexMode::Vertical);
    EXPECT_EQ(port_.pages, 4);  // front and back of each print
}

} // namespace
} // namespace prismara::testing
