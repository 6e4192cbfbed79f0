/*
 * Checks the message holder, the in-memory rights switches and the data store, mostly as plain
 * objects without a shown window. The holder is taken through its binary stored form, plain and
 * encrypted, and through damaged input, which must leave it as it was. Boxes are caught by a
 * recorder, so refusals and questions are compared word for word. The store is fed control and
 * property pairs and must drop them when a control is destroyed.
 */
#include "framework/older/Q60Base64.h"
#include "framework/ui/SilentAbort.h"
#include "framework/older/Tx60DataStore.h"
#include "framework/older/Tx60MsgHolder.h"
#include "framework/ui/StoredForm.h"
#include "framework/older/Tx60Security.h"
#include "tests/framework/older/Q60BoxRecorder.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <gtest/gtest.h>

namespace prismara {
namespace {

// Lists IDs by index, so that tests can see the order the holder itself keeps.
QList<qint32> Ids(const Tx60MsgHolder& h)
{
    QList<qint32> ids;
    for (int i = 0; i < h.Count(); ++i) ids.append(h.GetItemRec(i).ID);
    return ids;
}

// The round trip replaces the old content and orders it by ID: 5, -70000, 300 come back as -70000,
// 5, 300. Add() alone appends, so 2 ends up after 300. GetStrE() takes an ID but GetItemRec() an
// index, which makes index 1 the item with ID 5.
TEST(Tx60MsgHolder, StoredFormRoundTripsAndSortsById)
{
    for (bool encrypt : {false, true}) {
        Tx60MsgHolder source;
        source.setEncrypt(encrypt);
        source.Add(5, QStringLiteral("خمسة"), "five");
        source.Add(-70000, QStringLiteral("سالب"), "negative");
        source.Add(300, QString(), "three hundred");
        const QByteArray stored = source.WriteItems();
        EXPECT_EQ(stored.contains("five"), !encrypt);

        Tx60MsgHolder copy;
        copy.setEncrypt(encrypt);
        copy.Add(1, "x", "old");
        copy.ReadItems(stored);
        EXPECT_EQ(Ids(copy), QList<qint32>({-70000, 5, 300})) << encrypt;
        EXPECT_EQ(copy.GetStrE(5), "five");
        EXPECT_EQ(copy.GetItemRec(1).Arabic, QStringLiteral("خمسة"));
        copy.Add(2, "b", "two");
        EXPECT_EQ(Ids(copy), QList<qint32>({-70000, 5, 300, 2}));
    }
}

TEST(Tx60MsgHolder, DamagedStoredFormChangesNothing)
{
    Tx60MsgHolder source;
    source.Add(1, "a", "one");
    source.Add(2, "b", "two");
    const QByteArray good = source.WriteItems();

    QList<QByteArray> damaged = {QByteArray(), QByteArray("\x02\x00", 2), good + 'x'};
    // Adds every shorter prefix, so a cut at any byte, even between two items, must be noticed.
    for (int cut = 1; cut < good.size(); ++cut) damaged.append(good.left(cut));
    QByteArray badTag = good;
    badTag[3] = char(99); // the first item's ID tag
    damaged.append(badTag);
    QByteArray hugeLength = good;
    hugeLength[5] = char(0x7f); // the first text's length
    damaged.append(hugeLength);

    for (const QByteArray& bytes : damaged) {
        Tx60MsgHolder target;
        target.Add(9, "k", "kept");
        EXPECT_THROW(target.ReadItems(bytes), EStoredFormError) << bytes.toHex().toStdString();
        EXPECT_EQ(Ids(target), QList<qint32>({9}));
    }

    // With encryption on, texts are read as Base64, so plain bytes fail with a different exception
    // type. The count of 0 shows that no item was left behind.
    Tx60MsgHolder encrypted;
    encrypted.setEncrypt(true);
    EXPECT_THROW(encrypted.ReadItems(good), Base64Error); // "one" is no Base64 text
    EXPECT_EQ(encrypted.Count(), 0);
}

TEST(Tx60MsgHolder, RepeatedIdAsksBeforeReplacing)
{
    // Answers no at first, so the old text stays; once the answer is yes, the item is replaced and
    // the count stays at 1.
    test::Q60BoxRecorder boxes(false);
    Tx60MsgHolder h;
    h.Add(4, "a", "old");
    h.Add(4, "b", "new");
    EXPECT_EQ(h.GetStrE(4), "old");
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(boxes.boxes[0].text, "Item number 4 already exists. Do you want to replace ?");
    EXPECT_FALSE(boxes.boxes[0].defaultYes);
    boxes.answer(true);
    h.Add(4, "b", "new");
    EXPECT_EQ(h.GetStrE(4), "new");
    EXPECT_EQ(h.Count(), 1);
}

// GetStrE() puts the form's name before the holder's, while GetItemRec() gives the holder's alone.
// In an empty holder even index 0 is out of range.
TEST(Tx60MsgHolder, MissingItemsAbortWithTheirNames)
{
    test::Q60BoxRecorder boxes;
    QObject form;
    form.setObjectName("FormLog");
    Tx60MsgHolder h(&form);
    h.setObjectName("Msgs");
    EXPECT_THROW(h.GetStrE(7), EAbortSilent);
    EXPECT_THROW(h.GetItemRec(0), EAbortSilent);
    EXPECT_EQ(boxes.texts(), QStringList({"FormLog.Msgs.GetStrE\nItem ID (7) not found.",
                                          "Msgs.GetItemRec\nIndex (0) out of range."}));
}

TEST(Tx60MsgHolder, AssignCopiesAndIgnoresItself)
{
    Tx60MsgHolder a, b;
    a.Add(1, "a", "one");
    b.Add(2, "b", "two");
    b.Assign(&a);
    EXPECT_EQ(Ids(b), QList<qint32>({1}));
    // Clearing before copying would empty b here; neither this call nor the null one may touch its
    // item.
    b.Assign(&b);
    b.Assign(nullptr);
    EXPECT_EQ(Ids(b), QList<qint32>({1}));
}

TEST(Tx60Security, GrantedAtCreationAndRefusalsInTheUiLanguage)
{
    test::Q60BoxRecorder boxes;
    Tx60Security sec;
    EXPECT_TRUE(sec.CanAdd() && sec.CanDelete() && sec.CanEdit());
    sec.MayDelete = false;
    EXPECT_FALSE(sec.CanDelete()); // ShowError off: silent
    EXPECT_TRUE(boxes.boxes.isEmpty());

    sec.ShowError = true;
    sec.MayAdd = false;
    EXPECT_FALSE(sec.CanAdd());
    // The application's layout direction picks the language of the refusal. It is process-wide, so
    // it goes back to left-to-right straight after the call.
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    EXPECT_FALSE(sec.CanDelete());
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    EXPECT_EQ(boxes.texts(), QStringList({"Sorry, you don't have Add permission.",
                                          QStringLiteral("عفواً ليس لديك صلاحية الإلغاء.")}));
}

TEST(Tx60DataStore, RegistersSimplePropertiesAndForgetsDestroyedControls)
{
    test::Q60BoxRecorder boxes;
    QObject form;
    form.setObjectName("FormOptions");
    Tx60DataStore store(&form);
    store.setObjectName("Store");
    EXPECT_EQ(store.SectionName(), "FormOptions");

    auto* box = new QCheckBox;
    box->setObjectName("ChkBeep");
    QCheckBox other;
    other.setObjectName("ChkSound");
    // An entry is a control with one property, so box counts twice and two controls make 3
    // entries. Text, boolean and enumeration properties are accepted; a font is not.
    store.AddControl(box, "checked");
    store.AddControl(&other, "text");
    store.AddControl(box, "layoutDirection"); // an enumeration
    EXPECT_EQ(store.Count(), 3);
    EXPECT_EQ(store.IndexOf("chkbeep"), 0);

    EXPECT_THROW(store.AddControl(&other, "font"), EAbortSilent);
    EXPECT_EQ(boxes.texts(), QStringList({"Store.AddControl ()\nChkSound.font: not of accepted data type."}));

    // Both entries of the box go with it, 3 down to 1, so the store keeps no pointer to a dead
    // control.
    delete box;
    EXPECT_EQ(store.Count(), 1);
    EXPECT_EQ(store.IndexOf("ChkBeep"), -1);
    store.RemoveControl("CHKSOUND");
    EXPECT_EQ(store.Count(), 0);
}

} // namespace
} // namespace prismara
