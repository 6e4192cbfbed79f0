// The small parts of card printing: the colour names a colour field holds,
// and the admin print password box.
#include "client/records/printing/AskForPassword.h"
#include "client/records/printing/MemoColour.h"
#include "client/session/reports/ClientDataSetReportSource.h"
#include "framework/controls/Tx11Buttons.h"
#include "platform/dataset/ClientDataSet.h"
#include "tests/client/app/SecurityTestSupport.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace prismara::testing {
namespace {

// The name is looked up without regard to case: "Red" and "red" give the same colour. "None" is a
// known name that yields an invalid QColor, which differs from the nullopt given for an unknown or
// empty name.
TEST(MemoColour, NamesGiveTheOldTablesColoursAndUnknownNamesNothing)
{
    struct Case {
        const char* name;
        // Optional so that a known name without a colour and an unknown name stay apart in the
        // comparison.
        std::optional<QColor> colour;
    };
    const Case cases[] = {
        {"Red", QColor(255, 0, 0)},        {"red", QColor(255, 0, 0)},       {"Maroon", QColor(128, 0, 0)},
        {"MoneyGreen", QColor(192, 220, 192)}, {"SkyBlue", QColor(166, 202, 240)}, {"Cream", QColor(255, 251, 240)},
        {"MedGray", QColor(160, 160, 164)}, {"None", QColor()},             {"Rouge", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NamedMemoColour(QString::fromLatin1(c.name)), c.colour) << c.name;
}

TEST(MemoColour, OnlyMemosBoundToAColourFieldTakeTheNamedColour)
{
    dataset::ClientDataSet record;
    dataset::FieldDef colour;
    colour.name = QStringLiteral("Colour");
    colour.type = dataset::FieldType::WideString;
    colour.size = 20;
    // Copies the type and size; only the name differs.
    dataset::FieldDef name = colour;
    name.name = QStringLiteral("Name");
    record.setFields({colour, name});
    record.createDataSet();
    record.append();
    record.setValue(QStringLiteral("Colour"), QStringLiteral("Red"));
    // A valid colour name on purpose: if the field list were ignored, the memo bound to Name would
    // turn blue instead of staying white.
    record.setValue(QStringLiteral("Name"), QStringLiteral("Blue"));
    record.post();
    ClientDataSetReportSource source(record, ClientDataSetReportSource::Rows::CurrentRecord);
    report::PrintContext context;
    context.DataSet = &source;
    context.Record = 0;

    struct Case {
        const char* what;
        const char* dataField;
        QStringList colourFields;
        QColor expected;
    };
    // Field names are compared with case, unlike colour names: "colour" does not match the listed
    // "Colour", so that memo stays white.
    const Case cases[] = {
        {"a colour field", "Colour", {QStringLiteral("Colour")}, QColor(255, 0, 0)},
        {"not a colour field", "Name", {QStringLiteral("Colour")}, QColor(Qt::white)},
        {"names match exactly", "colour", {QStringLiteral("Colour")}, QColor(Qt::white)},
        {"no colour fields", "Colour", {}, QColor(Qt::white)},
    };
    for (const Case& c : cases) {
        report::TfrxMemoView memo;
        memo.DataField = QString::fromLatin1(c.dataField);
        // White is the starting mark: a memo that is passed over must still have it.
        memo.Color = QColor(Qt::white);
        ApplyMemoColour(memo, context, c.colourFields);
        EXPECT_EQ(memo.Color, c.expected) << c.what;
    }
    // Other views keep their colour.
    report::TfrxPictureView picture;
    // Bound to the same listed field that turns a memo red, so only the kind of view can be the
    // reason it stays white.
    picture.DataField = QStringLiteral("Colour");
    picture.Color = QColor(Qt::white);
    ApplyMemoColour(picture, context, {QStringLiteral("Colour")});
    EXPECT_EQ(picture.Color, QColor(Qt::white));
}

TEST(AskForPassword, OkGivesTheTypedTextAndCancelNothing)
{
    // Each handler is set before the call that opens the box, and serves that one box only.
    OnNextDialog<TAskForPasswordF>([](TAskForPasswordF& box) {
        EXPECT_EQ(box.XPassword()->echoMode(), QLineEdit::Password);
        EXPECT_EQ(box.size(), QSize(345, 140));
        QTest::keyClicks(box.XPassword(), QStringLiteral("s3cret"));
        // Return in the edit accepts the box, the same as OK.
        QTest::keyClick(box.XPassword(), Qt::Key_Return);
    });
    EXPECT_EQ(AskAdminPrintPassword(), std::optional<QString>(QStringLiteral("s3cret")));
    OnNextDialog<TAskForPasswordF>([](TAskForPasswordF& box) {
        // Text is typed before Cancel to show that it is dropped and not returned.
        QTest::keyClicks(box.XPassword(), QStringLiteral("typed"));
        box.CancelButton()->click();
    });
    EXPECT_EQ(AskAdminPrintPassword(), std::nullopt);
    // Escape goes to the box itself and must count as Cancel: nullopt, not an empty password.
    OnNextDialog<TAskForPasswordF>([](TAskForPasswordF& box) { QTest::keyClick(&box, Qt::Key_Escape); });
    EXPECT_EQ(AskAdminPrintPassword(), std::nullopt);
}

} // namespace
} // namespace prismara::testing
