/*
 * Tests a combo that shows item texts and stores the matching codes in a field. Entries are two
 * parallel lists, so the position of the text in the items picks the code: "Married" is item 1 and
 * gives "M". The tests follow an entry from typing or choosing through to the field, which is
 * written on a choice, on leaving the combo or when the source posts. They also cover Esc, the
 * keys for fast entry, a code list that is too short and registration with a data store.
 */
#include "../../controls/ControlsTestSupport.h"

#include "framework/controls/db/Tx11MemoryDataSource.h"
#include "framework/older/db/Tx60LookupCombo.h"
#include "framework/older/Tx60DataStore.h"

#include <QLineEdit>
#include <gtest/gtest.h>

using namespace prismara;
using namespace prismara::testing;

namespace {

const QStringList kItems{"Single", "Married", "Widowed"};
const QStringList kCodes{"S", "M", "W"};

// The form comes first because members are initialised in order and the three controls take it as
// their parent, which also owns them. The two line edits sit around the combo in tab order, so
// focus has somewhere to go.
struct ComboForm {
    std::unique_ptr<QWidget> form = MakeForm();
    QLineEdit* before = new QLineEdit(form.get());
    Tx60DBFixedLookupCombo* combo = new Tx60DBFixedLookupCombo(form.get());
    QLineEdit* after = new QLineEdit(form.get());
    Tx11MemoryDataSource source;
    explicit ComboForm(TxFieldKind kind = TxFieldKind::Text, const QVariant& value = QStringLiteral("S"))
    {
        combo->move(0, 40);
        after->move(0, 80);
        source.addField("Status", kind);
        source.addRow({value});
        source.open();
        // The entries are in place before the field is bound, so the field's "S" can be shown as
        // "Single" at once.
        combo->setEntries(kItems, kCodes);
        combo->setDataSource(&source);
        combo->setDataField("Status");
    }
    void enter()
    {
        ShowActive(form.get());
        combo->setFocus(Qt::TabFocusReason);
    }
    void leave() { after->setFocus(Qt::TabFocusReason); }
    // What typing does to the entry, without the list popping up.
    void type(const QString& text)
    {
        // Setting the text from code does not emit textEdited, so the signal is sent by hand to
        // make the change count as typed.
        combo->setEditText(text);
        emit combo->lineEdit()->textEdited(text);
    }
    QVariant field() const { return source.value("Status"); }
};

} // namespace

TEST(Tx60LookupCombo, CodesAndDataCases)
{
    // In the third case "Married" is at position 1 but the list holds one code, at position 0, so
    // the code is empty and no error is raised here.
    const struct {
        QStringList values;
        const char* text;
        const char* data;
    } cases[] = {
        {kCodes, "married", "M"},   // text compared without letter case
        {kCodes, "Divorced", ""},   // not an item
        {{"S"}, "Married", ""},     // no code at that position
        {{}, "Single", ""},         // no codes at all
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Tx60CustomLookupCombo combo;
        combo.setEntries(kItems, c.values);
        combo.setEditText(QString::fromLatin1(c.text));
        EXPECT_EQ(combo.Data(), QString::fromLatin1(c.data));
    }
    Tx60CustomLookupCombo combo;
    combo.setEntries(kItems, kCodes);
    combo.setData("w"); // another letter case selects the item
    EXPECT_EQ(combo.currentText(), QStringLiteral("Widowed"));
    combo.setData("X");
    EXPECT_EQ(combo.currentText(), QString());
    // The items stay the same in both directions.
    combo.setData("M");
    combo.setLayoutDirection(Qt::RightToLeft);
    EXPECT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.Data(), QStringLiteral("M"));
}

TEST(Tx60LookupCombo, FieldShowsInTheCombo)
{
    ComboForm text;
    EXPECT_EQ(text.combo->currentText(), QStringLiteral("Single"));
    ComboForm boolean(TxFieldKind::Boolean, true);
    // The codes are written in mixed letter case on purpose: a true field still finds "true" and
    // shows "Yes".
    boolean.combo->setEntries({"Yes", "No"}, {"true", "FALSE"});
    boolean.combo->setDataField("Status"); // shows the field again
    EXPECT_EQ(boolean.combo->currentText(), QStringLiteral("Yes"));
}

TEST(Tx60LookupCombo, FieldIsWrittenOnChoiceOrExitNotPerKey)
{
    ComboForm f;
    f.enter();
    f.type("Wid");
    EXPECT_EQ(f.field(), QVariant(QStringLiteral("S"))) << "typing alone writes nothing";
    EXPECT_TRUE(f.combo->isModified());
    // The entry already counts as modified from the typing, so completing the text without the
    // signal is enough for leave() to write "W".
    f.combo->setEditText("Widowed");
    f.leave();
    EXPECT_EQ(f.field(), QVariant(QStringLiteral("W")));

    ComboForm g;
    g.enter();
    // Changing the index from code does not emit activated, which Qt sends for a user's choice, so
    // the next line emits it.
    g.combo->setCurrentIndex(1); // a choice from the list
    emit g.combo->activated(1);
    EXPECT_EQ(g.field(), QVariant(QStringLiteral("M")));
    EXPECT_FALSE(g.combo->isModified());

    // A post asks the combo for its pending entry.
    ComboForm h;
    // The combo keeps the focus here, so it is the post and not an exit that carries "Married" to
    // the field as "M".
    h.enter();
    h.type("Married");
    EXPECT_TRUE(h.source.postWithControls());
    EXPECT_EQ(h.field(), QVariant(QStringLiteral("M")));
}

TEST(Tx60LookupCombo, EscRestoresTextAndField)
{
    const struct {
        const char* name;
        bool chooseFirst; // a list choice wrote the field before Esc
    } cases[] = {{"typed only", false}, {"chosen then Esc", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ComboForm f;
        f.enter();
        if (c.chooseFirst) {
            f.combo->setCurrentIndex(2);
            emit f.combo->activated(2);
            ASSERT_EQ(f.field(), QVariant(QStringLiteral("W")));
        } else {
            f.type("Mar");
        }
        // Esc must undo both kinds of change: pending text, and a "W" already written to the
        // field. Leaving afterwards must not write the dropped entry again.
        QTest::keyClick(f.combo, Qt::Key_Escape);
        EXPECT_EQ(f.combo->currentText(), QStringLiteral("Single"));
        EXPECT_EQ(f.field(), QVariant(QStringLiteral("S")));
        f.leave();
        EXPECT_EQ(f.field(), QVariant(QStringLiteral("S")));
    }
}

TEST(Tx60LookupCombo, BooleanFieldTakesTrueOrFalse)
{
    ComboForm f(TxFieldKind::Boolean, false);
    f.combo->setEntries({"Yes", "No"}, {"TRUE", "False"});
    f.enter();
    f.combo->setCurrentIndex(0);
    emit f.combo->activated(0);
    EXPECT_EQ(f.field(), QVariant(true));
    f.combo->setCurrentIndex(1);
    emit f.combo->activated(1);
    EXPECT_EQ(f.field(), QVariant(false));
}

TEST(Tx60LookupCombo, ShortValuesListIsAnErrorNotACrash)
{
    // Created before the form so that it is already recording when the combo reports its error.
    ErrorRecorder errors;
    ComboForm f;
    f.combo->setEntries(kItems, {"S"}); // no codes for the last two items
    f.source.first();
    f.enter();
    // Item 2 exists in the texts, but the code list ends at position 0. The choice gives one error
    // that names index 2, and the field keeps "S".
    f.combo->setCurrentIndex(2);
    emit f.combo->activated(2);
    ASSERT_EQ(errors.texts.size(), 1);
    EXPECT_EQ(errors.texts[0], QStringLiteral("List index out of bounds (2)"));
    EXPECT_EQ(f.field(), QVariant(QStringLiteral("S"))) << "nothing written for an item without a code";
    EXPECT_FALSE(f.source.postWithControls()) << "the post is refused while the entry cannot be written";
}

TEST(Tx60LookupCombo, KeysOfFastEntry)
{
    // Delete and Backspace clear the whole entry in one stroke and keep the focus. Down and Enter
    // leave the text alone and move to the next control.
    struct KeyCase {
        const char* name;
        Qt::Key key;
        const char* textAfter;
        bool focusOnAfter;
    } cases[] = {
        {"Delete empties", Qt::Key_Delete, "", false},
        {"Backspace empties", Qt::Key_Backspace, "", false},
        {"Down moves on", Qt::Key_Down, "Single", true},
        {"Enter moves on", Qt::Key_Return, "Single", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ComboForm f;
        f.enter();
        QTest::keyClick(f.combo, c.key);
        EXPECT_EQ(f.combo->currentText(), QString::fromLatin1(c.textAfter));
        EXPECT_EQ(f.after->hasFocus(), c.focusOnAfter);
    }
    // An emptied entry reaches the field when the combo is left.
    ComboForm f;
    f.enter();
    QTest::keyClick(f.combo, Qt::Key_Delete);
    // Leaving writes the cleared entry as null, not as a code.
    f.leave();
    EXPECT_TRUE(f.field().isNull());
}

TEST(Tx60LookupCombo, RegistersItsCodeWithItsDataStore)
{
    QWidget form;
    auto* combo = new Tx60CustomLookupCombo(&form);
    // The store lists the combo under its object name, so the name is set before the two are
    // connected.
    combo->setObjectName("CmbStatus");
    auto* store = new Tx60DataStore(&form);
    // Set as a stored form sets it: through the published property.
    ASSERT_TRUE(combo->setProperty("_DataStore", QVariant::fromValue<QObject*>(store)));
    EXPECT_EQ(combo->property("_DataStore").value<QObject*>(), store);
    ASSERT_EQ(store->IndexOf("CmbStatus"), 0);
    EXPECT_EQ(store->EntryAt(0).propertyName, "Data");
    // Deleting the store first also takes it off the form, so it is not deleted twice. The combo
    // must then report null instead of a dangling pointer.
    delete store;
    EXPECT_EQ(combo->property("_DataStore").value<QObject*>(), nullptr);
}
