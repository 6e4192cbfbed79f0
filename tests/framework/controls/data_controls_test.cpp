/*
 * Runs data-bound controls against an in-memory data source and checks both directions: what a
 * control shows for the current record, and when a typed or picked value reaches it. A test fills
 * and opens a source, binds controls to it by source and by field or action, then moves it between
 * browse and edit state and looks at buttons, values and recorded error texts. Saving through a
 * button first writes the text still pending in the bound edits, so a refused value leaves the
 * source in edit state. The tree's parent search is also tested alone, on plain entries with no
 * widget.
 */
#include "ControlsTestSupport.h"

#include "framework/controls/db/Tx11DbButtons.h"
#include "framework/controls/db/Tx11DbControls.h"
#include "framework/controls/db/Tx11DbTreeView.h"
#include "framework/controls/db/Tx11MemoryDataSource.h"

#include <QSignalSpy>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace prismara;
using namespace prismara::testing;

namespace {

// name (text), qty (integer), active (Boolean), flag (text)
std::unique_ptr<Tx11MemoryDataSource> People(int rows = 2)
{
    // The source comes back open, in browse state and on its first row. Row i holds "P" plus i, i,
    // true and "N", so the tests can expect P0 and 0 in the first row; with rows = 0 it is open
    // but empty.
    auto ds = std::make_unique<Tx11MemoryDataSource>();
    ds->addField("Name", TxFieldKind::Text);
    ds->addField("Qty", TxFieldKind::Integer);
    ds->addField("Active", TxFieldKind::Boolean);
    ds->addField("Flag", TxFieldKind::Text);
    for (int i = 0; i < rows; ++i)
        ds->addRow({QStringLiteral("P%1").arg(i), i, true, "N"});
    ds->open();
    return ds;
}

} // namespace

TEST(DataAction, EnabledRulesFollowTheState)
{
    // EmptyBrowse is an open source with no rows. It differs from Browse for Delete, which needs a
    // record to act on.
    enum Setup { Closed, Browse, Editing, EmptyBrowse };
    const struct {
        TxActionType action;
        Setup setup;
        bool enabled;
    } cases[] = {
        {atSave, Browse, false},      {atSave, Editing, true},     {atCancel, Editing, true},
        {atAdd, Browse, true},        {atAdd, Editing, false},     {atNext, Editing, false},
        {atDelete, Browse, true},     {atDelete, Editing, false},  {atDelete, EmptyBrowse, false},
        {atApplyUpdates, Editing, true}, {atSave, Closed, false},  {atAdd, Closed, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.action << "/" << c.setup);
        auto form = MakeForm();
        // Declared after the form, so it is destroyed before the button bound to it.
        auto ds = People(c.setup == EmptyBrowse ? 0 : 2);
        if (c.setup == Closed)
            ds->close();
        if (c.setup == Editing)
            ds->edit();
        // The button is bound after the source has reached its state, so it must read that state
        // at binding and not wait for a change. DeleteButtonComesBackAfterPost covers the changes
        // that come later.
        auto* button = new Tx11dbBitBtn(form.get());
        button->setDataSource(ds.get());
        button->setDataAction(c.action);
        EXPECT_EQ(button->isEnabled(), c.enabled);
    }
}

TEST(DataAction, DeleteButtonComesBackAfterPost)
{
    auto form = MakeForm();
    // One row is enough to keep Delete enabled in browse state, so the edit state alone can
    // disable it.
    auto ds = People(1);
    auto* del = new Tx11dbSpeedButton(form.get());
    del->setDataSource(ds.get());
    del->setDataAction(atDelete);
    ds->edit();
    EXPECT_FALSE(del->isEnabled());
    ds->post();
    EXPECT_TRUE(del->isEnabled());
}

TEST(DataAction, SaveWritesTheTypedValueFirst)
{
    // By mouse on a speed button, and by a bit button's hot key.
    for (bool byHotKey : {false, true}) {
        SCOPED_TRACE(byHotKey);
        auto form = MakeForm();
        auto ds = People();
        auto* name = new Tx11dbEdit(form.get());
        name->setDataSource(ds.get());
        // Field names match without regard to case: the source calls this field "Name".
        name->setDataField("name");
        QAbstractButton* save;
        if (byHotKey) {
            auto* b = new Tx11dbBitBtn(form.get());
            b->setDataSource(ds.get());
            b->setDataAction(atSave);
            // 113 is the Windows virtual key code of F2, the key pressed below.
            b->setHotKey(113);
            save = b;
        } else {
            auto* b = new Tx11dbSpeedButton(form.get());
            b->setDataSource(ds.get());
            b->setDataAction(atSave);
            save = b;
        }
        save->setGeometry(200, 0, 60, 24);
        // Qt gives a widget the keyboard focus only in an active window, so this must succeed
        // before setFocus.
        ASSERT_TRUE(ShowActive(form.get()));
        ds->edit();
        name->setFocus();
        name->selectAll();
        TypeText(name, "Ali");
        EXPECT_EQ(ds->value("Name").toString(), QStringLiteral("P0")); // not yet written
        if (byHotKey)
            QTest::keyClick(name, Qt::Key_F2);
        else
            QTest::mouseClick(save, Qt::LeftButton);
        // Two steps have to happen in this order: the pending "Ali" goes into the record, then the
        // record is posted. Posting first would leave P0 in row 0.
        EXPECT_EQ(ds->state(), TxDataState::Browse);
        EXPECT_EQ(ds->valueAt(0, "name").toString(), QStringLiteral("Ali"));
    }
}

TEST(DataAction, BadNumberStopsTheSave)
{
    ErrorRecorder errors;
    auto form = MakeForm();
    auto ds = People();
    auto* qty = new Tx11dbEdit(form.get());
    qty->setDataSource(ds.get());
    qty->setDataField("Qty");
    auto* save = new Tx11dbSpeedButton(form.get());
    save->setDataSource(ds.get());
    save->setDataAction(atSave);
    save->setGeometry(200, 0, 60, 24);
    ASSERT_TRUE(ShowActive(form.get()));
    ds->edit();
    qty->setFocus();
    qty->selectAll();
    qty->insert("99999999999"); // pasted: beyond 32 bits
    emit qty->textEdited(qty->text());
    QTest::mouseClick(save, Qt::LeftButton);
    // The refused value ends the save before the post: one message, the source still in edit state
    // and the stored quantity still 0.
    EXPECT_EQ(errors.texts, QStringList{"Incorrect number."});
    EXPECT_EQ(ds->state(), TxDataState::Edit);
    EXPECT_EQ(ds->valueAt(0, "Qty").toInt(), 0);
}

TEST(DataAction, FailedApplyIsReported)
{
    ErrorRecorder errors;
    auto form = MakeForm();
    auto ds = People();
    ds->setClientDataSet(true);
    ds->setApplyHandler([] { throw std::runtime_error("Record changed by another user"); });
    auto* save = new Tx11dbBitBtn(form.get());
    save->setDataSource(ds.get());
    save->setDataAction(atSave);
    // Makes the save go on to apply the updates after the post, which is where the handler throws.
    save->setApplyUpdates(true);
    ds->edit();
    save->click();
    // The post had already succeeded when the apply failed, so the source is in browse state even
    // though an error is reported. The message is the exception's own text.
    EXPECT_EQ(ds->state(), TxDataState::Browse);
    EXPECT_EQ(errors.texts, QStringList{"Record changed by another user"});
}

TEST(DataAction, DeleteAsksFirst)
{
    for (bool answer : {false, true}) {
        QStringList asked;
        SetDeleteQuestionForTesting([&](const QString& text) {
            asked << text;
            return answer;
        });
        auto form = MakeForm();
        auto ds = People(2);
        auto* del = new Tx11dbIconButton(form.get());
        del->setDataSource(ds.get());
        del->setDataAction(atDelete);
        del->click();
        // The question comes once whatever the answer; only a yes takes the count from 2 to 1.
        EXPECT_EQ(asked.size(), 1);
        EXPECT_EQ(ds->recordCount(), answer ? 1 : 2);
        // The handler captures variables of this pass by reference, so it must be removed before
        // they go out of scope.
        SetDeleteQuestionForTesting({});
    }
}

TEST(DataAction, ActionErrorsAreShown)
{
    ErrorRecorder errors;
    auto form = MakeForm();
    auto ds = People();
    // A read-only source does not disable Add. The refusal appears only on the click, as one
    // message whose wording is not checked here.
    ds->setReadOnly(true);
    auto* add = new Tx11dbIconButton(form.get());
    add->setDataSource(ds.get());
    add->setDataAction(atAdd);
    add->click();
    ASSERT_EQ(errors.texts.size(), 1);
    EXPECT_TRUE(add->isEnabled());
}

TEST(DbCheckBox, ValueListsShowAndWrite)
{
    const struct {
        const char* field;
        // Matching ignores case and outer spaces: "YES" and " Yes " both match the "Yes" in
        // "Y;Yes". An empty field shows as unchecked.
        bool shown;
    } cases[] = {{"y", true}, {"YES", true}, {" Yes ", true}, {"n", false}, {"", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        auto form = MakeForm();
        auto ds = People(1);
        ds->edit();
        ds->setValue("Flag", QString::fromLatin1(c.field));
        auto* box = new Tx11dbCheckBox(form.get());
        // A semicolon separates the values that count as checked. Any of them is recognised when
        // shown, but the first is the one written.
        box->setValueChecked("Y;Yes");
        box->setValueUnchecked("N;No");
        box->setDataSource(ds.get());
        box->setDataField("flag");
        EXPECT_EQ(box->isChecked(), c.shown);
    }
    auto form = MakeForm();
    auto ds = People(1);
    auto* box = new Tx11dbCheckBox(form.get());
    box->setValueChecked("Y;Yes");
    box->setDataSource(ds.get());
    box->setDataField("Flag");
    box->click(); // the user checks it: edit mode, first checked value
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(ds->state(), TxDataState::Edit);
    EXPECT_EQ(ds->value("Flag").toString(), QStringLiteral("Y"));
    ds->setReadOnly(true);
    // Cancelling drops the pending "Y", so the field is "N" again and the box is unchecked before
    // the last click. That click cannot start an edit, so the box must stay as it is.
    ds->cancel();
    box->click(); // cannot edit: no toggle
    EXPECT_FALSE(box->isChecked());
}

TEST(DbFixedDropList, BooleanFieldUsesMinusOneForTrue)
{
    auto form = MakeForm();
    auto ds = People(1);
    auto* combo = new Tx11dbFixedDropList(form.get());
    // The three lists run in parallel: Arabic texts, English texts and stored values. True is
    // looked up as "-1", found at index 0 and shown as "Yes"; index 1 writes "0", which is false.
    combo->setEntries({QString::fromUtf8("نعم"), QString::fromUtf8("لا")}, {"Yes", "No"}, {"-1", "0"});
    combo->setDataSource(ds.get());
    combo->setDataField("Active");
    EXPECT_EQ(combo->currentText(), QStringLiteral("Yes"));
    combo->setCurrentIndex(1);
    // QComboBox does not emit activated when the index is set from code, so the user's choice has
    // to be signalled by hand.
    emit combo->activated(1); // as the user picks it
    EXPECT_EQ(ds->state(), TxDataState::Edit);
    EXPECT_EQ(ds->value("Active").toBool(), false);
    EXPECT_EQ(combo->currentText(), QStringLiteral("No"));
}

TEST(DbText, FieldFollowsTheDirection)
{
    auto form = MakeForm();
    auto ds = People(1);
    auto* text = new Tx11dbText(form.get());
    text->setDataSource(ds.get());
    // The two directions are bound to different fields, so a flip changes which field is read: P0
    // from Name, then N from Flag.
    text->setDataField_e("Name");
    text->setDataField_a("Flag");
    EXPECT_EQ(text->text(), QStringLiteral("P0"));
    form->setLayoutDirection(Qt::RightToLeft);
    EXPECT_EQ(text->text(), QStringLiteral("N"));
}

TEST(TreeArrangement, NoRowIsLost)
{
    // An entry holds its id, its parent's id and a text. The result gives each entry the index of
    // its parent in the same list, not an id, with -1 for a root. In the first case the child
    // names parent id 1, which sits at index 1, so the result is {1, -1}. In the loop the first
    // entry keeps its parent and the second becomes the root.
    const struct {
        const char* name;
        QVector<TxTreeEntry> entries;
        QVector<int> parents;
    } cases[] = {
        {"child listed before its parent", {{2, 1, "child"}, {1, 0, "root"}}, {1, -1}},
        {"deep chain in reverse", {{3, 2, "c"}, {2, 1, "b"}, {1, 0, "a"}}, {1, 2, -1}},
        {"orphan becomes a root", {{1, 0, "a"}, {5, 99, "orphan"}}, {-1, -1}},
        {"loop is broken, not dropped", {{1, 2, "a"}, {2, 1, "b"}}, {1, -1}},
        {"self parent", {{7, 7, "self"}}, {-1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ArrangeTree(c.entries), c.parents);
    }
}

TEST(DbTreeView, BuildsAndFollowsTheDataSource)
{
    auto form = MakeForm();
    Tx11MemoryDataSource ds;
    ds.addField("Id", TxFieldKind::Integer);
    ds.addField("Parent", TxFieldKind::Integer);
    ds.addField("NameA", TxFieldKind::Text);
    ds.addField("NameE", TxFieldKind::Text);
    // The rows run from leaf to root, so the parent of a row is not yet known when the row is
    // read.
    ds.addRow({3, 2, QString::fromUtf8("فرع"), "Branch"});
    ds.addRow({2, 1, QString::fromUtf8("قسم"), "Section"});
    ds.addRow({1, 0, QString::fromUtf8("الإدارة"), "Head office"});
    ds.addRow({9, 42, QString::fromUtf8("يتيم"), "Orphan"});
    ds.open();
    auto* tree = new Tx11dbTreeView(form.get());
    tree->setShowKey(true);
    tree->setFields("Id", "Parent", "NameA", "NameE");
    tree->setDataSource(&ds);
    // The roots are record 1, whose parent 0 does not exist, and the orphan 9, whose parent 42
    // does not exist either. They keep the order of the rows.
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("1: Head office"));
    EXPECT_EQ(tree->nodeOf(3)->parent(), tree->nodeOf(2));
    // Building the tree reads every row, so it has to put the source back afterwards.
    EXPECT_EQ(ds.recNo(), 0); // back on the record it was on
    // Selection works both ways: choosing a node moves the source to its record, and moving the
    // source, as last() does below, selects the matching node. An unknown id is answered with
    // false.
    ASSERT_TRUE(tree->SelectNode(2));
    EXPECT_EQ(ds.value("Id").toInt(), 2);
    EXPECT_FALSE(tree->SelectNode(77));
    ds.last();
    EXPECT_EQ(Tx11dbTreeView::idOf(tree->currentItem()), 9);
    form->setLayoutDirection(Qt::RightToLeft);
    EXPECT_EQ(tree->nodeOf(1)->text(0), QString::fromUtf8("1: الإدارة"));
}

TEST(DataAction, OnlyTheIconButtonReportsAFailedCancel)
{
    struct RefusingCancel : Tx11MemoryDataSource {
        void cancel() override { throw std::runtime_error("cannot cancel"); }
    };
    enum Kind { Speed, Bit, Icon };
    // The speed and bit buttons swallow the exception from cancel, while the icon button shows it.
    const struct {
        Kind kind;
        int errors;
    } cases[] = {{Speed, 0}, {Bit, 0}, {Icon, 1}};
    for (const auto& c : cases) {
        ErrorRecorder errors;
        auto form = MakeForm();
        RefusingCancel ds;
        ds.addField("Name", TxFieldKind::Text);
        ds.addRow({QStringLiteral("P0")});
        ds.open();
        QAbstractButton* button = nullptr;
        if (c.kind == Speed) {
            auto* b = new Tx11dbSpeedButton(form.get());
            b->setDataSource(&ds);
            b->setDataAction(atCancel);
            button = b;
        } else if (c.kind == Bit) {
            auto* b = new Tx11dbBitBtn(form.get());
            b->setDataSource(&ds);
            b->setDataAction(atCancel);
            button = b;
        } else {
            auto* b = new Tx11dbIconButton(form.get());
            b->setDataSource(&ds);
            b->setDataAction(atCancel);
            button = b;
        }
        ds.edit();
        // Cancel is enabled only while editing, and click() does nothing on a disabled button.
        // Without this check the cases expecting no error could pass with cancel never called.
        ASSERT_TRUE(button->isEnabled());
        button->click();
        EXPECT_EQ(errors.texts.size(), c.errors) << c.kind;
    }
}

TEST(DbEdit, SixtyFourBitFieldTakesValuesBeyondThirtyTwoBits)
{
    const struct {
        // 9223372036854775807 is the largest signed 64-bit value, so one more is refused, as is
        // text that is not a number.
        QString typed;
        bool accepted;
    } cases[] = {{"2147483648", true}, {"9223372036854775807", true}, {"-9223372036854775808", true},
                 {"9223372036854775808", false}, {"12a", false}};
    for (const auto& c : cases) {
        ErrorRecorder errors;
        auto form = MakeForm();
        Tx11MemoryDataSource ds;
        // The last argument makes this a 64-bit field; without it an integer field takes 32-bit
        // values.
        ds.addField("Serial", TxFieldKind::Integer, true);
        ds.addRow({qlonglong(1)});
        ds.open();
        auto* serial = new Tx11dbEdit(form.get());
        serial->setDataSource(&ds);
        serial->setDataField("Serial");
        ds.edit();
        serial->setText(c.typed);
        // setText does not emit textEdited, so without this the control would not learn of a
        // user's edit.
        emit serial->textEdited(c.typed);
        // Writes the pending text of the bound controls and then posts; false means that a control
        // refused its value, which is reported once.
        EXPECT_EQ(ds.postWithControls(), c.accepted) << c.typed.toStdString();
        if (c.accepted) {
            EXPECT_EQ(ds.valueAt(0, "Serial").toLongLong(), c.typed.toLongLong());
        }
        EXPECT_EQ(errors.texts.size(), c.accepted ? 0 : 1) << c.typed.toStdString();
    }
    // A 32-bit field (BadNumberStopsTheSave) and the plain edit keep the 32-bit check.
    Tx11Edit plain;
    plain.setDataEntry(DeInteger);
    plain.setText("2147483648");
    EXPECT_FALSE(plain.hasValidNumber());
}

TEST(DbText, AmpersandInAValueIsShown)
{
    auto form = MakeForm();
    auto ds = People(1);
    ds->edit();
    ds->setValue("Name", QStringLiteral("A&B"));
    ds->post();
    auto* text = new Tx11dbText(form.get());
    text->setDataSource(ds.get());
    text->setDataField_e("Name");
    // text() gives "A&B" whether or not the "&" is drawn, so the width has to decide. A swallowed
    // "&" would leave room for "AB" only.
    ASSERT_EQ(text->text(), QStringLiteral("A&B"));
    // Drawn as an accelerator, "&" would take no room and underline the B.
    const QFontMetrics metrics(text->font());
    EXPECT_GE(text->sizeHint().width(), metrics.horizontalAdvance(QStringLiteral("A&B")) - 1);
    EXPECT_GT(text->sizeHint().width(), metrics.horizontalAdvance(QStringLiteral("AB")));
}
