/*
 * Exercises an in-memory dataset through its public calls: moving, editing, change log, indexes,
 * locating, calculated fields, filters and signals. Cases mostly start from the three rows of
 * makePeople, which are loaded rather than edited in, so the change log starts out empty and a
 * delta holds just what the case did. The order of the rows is read back through ids, which walks
 * the dataset and so moves its current record. Edits follow one path: edit, insert or append opens
 * the record, setValue fills it, and post or cancel returns to browsing.
 */
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSetError.h"

#include <QSignalSpy>
#include <cmath>
#include <limits>
#include <gtest/gtest.h>

using namespace prismara::dataset;

namespace {

// People(Id int32, Name widestring 20, Age int16) with rows 1 Sara 30, 2 adam 25, 3 Zaid 41.
void makePeople(ClientDataSet& ds, bool withRows = true)
{
    // Fields are defined before createDataSet, and rows are loaded after it. A loaded row lists
    // its values in the order of the stored fields; CalculatedFieldsAndFilter puts a calculated
    // field in front, and the same three values still fit.
    ds.addField({QStringLiteral("Id"), FieldType::Int32});
    ds.addField({QStringLiteral("Name"), FieldType::WideString, 20});
    ds.addField({QStringLiteral("Age"), FieldType::Int16});
    ds.createDataSet();
    if (!withRows)
        return;
    ds.beginLoad();
    ds.loadRow({1, QStringLiteral("Sara"), 30});
    ds.loadRow({2, QStringLiteral("adam"), 25});
    ds.loadRow({3, QStringLiteral("Zaid"), 41});
    ds.endLoad();
}

// Reads the Ids in view order, so an active index or filter shows in the result. The walk leaves
// the dataset on its last record with eof set; a caller that needs another record must move there
// afterwards.
QList<int> ids(ClientDataSet& ds)
{
    QList<int> out;
    for (ds.first(); !ds.eof(); ds.next())
        out << ds.value(QStringLiteral("id")).toInt();
    return out;
}

} // namespace

TEST(ClientDataSet, NavigationSetsPositionAndEnds)
{
    ClientDataSet ds;
    makePeople(ds);
    // Steps build on each other, so their order matters. Reaching record 3 does not set eof; one
    // more next does, and the record number stays 3. The prior after that gives 2, which shows
    // that eof is a flag on the last record and not a position behind it.
    struct Step { const char* op; int recNo; bool bof; bool eof; };
    const Step steps[] = {
        {"open", 1, true, false},  {"next", 2, false, false}, {"next", 3, false, false},
        {"next", 3, false, true},  {"prior", 2, false, false}, {"first", 1, true, false},
        {"prior", 1, true, false}, {"last", 3, false, true},  {"recno2", 2, false, false},
    };
    for (const Step& s : steps) {
        const std::string op = s.op;
        if (op == "next") ds.next();
        else if (op == "prior") ds.prior();
        else if (op == "first") ds.first();
        else if (op == "last") ds.last();
        else if (op == "recno2") ds.setRecNo(2);
        EXPECT_EQ(ds.recNo(), s.recNo) << op;
        EXPECT_EQ(ds.bof(), s.bof) << op;
        EXPECT_EQ(ds.eof(), s.eof) << op;
    }
    EXPECT_EQ(ds.recordCount(), 3);

    ClientDataSet empty;
    makePeople(empty, false);
    // With no rows both ends are true at once and the record number is 0, below the first valid
    // number 1. Moving is harmless here, but deleting has no record to work on and throws.
    EXPECT_TRUE(empty.bof() && empty.eof());
    EXPECT_EQ(empty.recNo(), 0);
    empty.next();
    EXPECT_TRUE(empty.eof());
    EXPECT_THROW(empty.deleteRecord(), DataSetError);
}

TEST(ClientDataSet, EditingStatesAndPositions)
{
    ClientDataSet ds;
    makePeople(ds);
    QSignalSpy states(&ds, &ClientDataSet::stateChanged);

    ds.setRecNo(2);
    ds.insert();   // goes before the current record
    EXPECT_EQ(ds.state(), DataSetState::Insert);
    ds.setValue(QStringLiteral("ID"), 9);
    ds.setValue(QStringLiteral("name"), QStringLiteral("Huda"));
    ds.post();
    EXPECT_EQ(ds.state(), DataSetState::Browse);
    // The new record takes number 2 and pushes the old second record to 3, which gives 1, 9, 2, 3.
    EXPECT_EQ(ds.recNo(), 2);
    EXPECT_EQ(ids(ds), (QList<int>{1, 9, 2, 3}));

    ds.append();
    ds.setValue(QStringLiteral("Id"), 10);
    ds.post();
    EXPECT_EQ(ids(ds), (QList<int>{1, 9, 2, 3, 10}));

    ds.first();
    ds.edit();
    ds.setValue(QStringLiteral("Age"), 31);
    ds.cancel();
    EXPECT_EQ(ds.value(QStringLiteral("Age")).toInt(), 30);

    ds.edit();
    // The text is converted to the field's integer type, so it reads back as the number 32.
    ds.setValue(QStringLiteral("Age"), QStringLiteral("32"));
    ds.next();   // moving posts a modified record
    ds.first();
    EXPECT_EQ(ds.value(QStringLiteral("Age")).toInt(), 32);

    // The rows are now 1, 9, 2, 3, 10, so record 2 is the inserted Id 9. Deleting it moves Id 2
    // into its place and leaves four.
    ds.setRecNo(2);
    ds.deleteRecord();
    EXPECT_EQ(ds.value(QStringLiteral("Id")).toInt(), 2);   // the next record becomes current
    EXPECT_EQ(ds.recordCount(), 4);
    EXPECT_GE(states.count(), 6);
}

TEST(ClientDataSet, RefusesBadInput)
{
    ClientDataSet ds;
    ds.addField({QStringLiteral("Id"), FieldType::Int16, 0, 0, /*required*/ true});
    FieldDef ro{QStringLiteral("Code"), FieldType::WideString, 10};
    ro.readOnly = true;
    ds.addField(ro);
    EXPECT_THROW(ds.addField({QStringLiteral("ID"), FieldType::Int32}), DataSetError);   // names ignore case
    ds.createDataSet();
    EXPECT_THROW(ds.setValue(QStringLiteral("Id"), 1), DataSetError);   // not editing
    ds.append();
    // An Int16 ends at 32767. A refused setValue leaves the dataset in its insert state, so the
    // next lines can go on with the same record.
    EXPECT_THROW(ds.setValue(QStringLiteral("Id"), 40000), DataSetError);
    EXPECT_THROW(ds.setValue(QStringLiteral("Id"), QStringLiteral("x")), DataSetError);
    EXPECT_THROW(ds.setValue(QStringLiteral("Code"), QStringLiteral("a")), DataSetError);
    EXPECT_THROW(ds.setValue(QStringLiteral("Nope"), 1), DataSetError);
    // The refused post keeps the record open: the Id is filled in below and the same record is
    // posted again without a new append.
    EXPECT_THROW(ds.post(), DataSetError);   // required Id is null
    ds.setValue(QStringLiteral("Id"), 7);
    ds.post();
    // The two flags are descending and unique. The row already there has Id 7, so a second 7 must
    // fail at post, not at setValue.
    ds.addIndex({QStringLiteral("ixId"), {QStringLiteral("Id")}, false, true});
    ds.append();
    ds.setValue(QStringLiteral("Id"), 7);
    EXPECT_THROW(ds.post(), DataSetError);   // unique index
    // Cancel drops the refused record, which leaves the one posted before.
    ds.cancel();
    EXPECT_EQ(ds.recordCount(), 1);

    // Doubles for integer fields: whole and in range only (2^63 is one past
    // the largest 64-bit integer, though the two are equal as doubles).
    const FieldDef big{QStringLiteral("Big"), FieldType::Int64};
    // 2^53 is a whole number a double holds exactly, so it must convert without loss. The lowest
    // 64-bit value, -2^63, is exact too and is still in range, unlike its positive twin.
    EXPECT_EQ(coerceValue(big, 9007199254740992.0).toLongLong(), 9007199254740992LL);
    EXPECT_EQ(coerceValue(big, -9223372036854775808.0).toLongLong(), std::numeric_limits<qint64>::min());
    for (const double bad : {9223372036854775808.0, 1e300, -1e300, 2.5, std::nan("")})
        EXPECT_THROW(coerceValue(big, bad), DataSetError) << bad;
    const FieldDef small{QStringLiteral("Small"), FieldType::Int16};
    EXPECT_EQ(coerceValue(small, 32767.0).toInt(), 32767);
    EXPECT_THROW(coerceValue(small, 32768.0), DataSetError);
}

// Each case edits the loaded People rows and states the delta it must give.
TEST(ClientDataSet, ChangeLogMergesRepeatedChanges)
{
    // An empty check means that comparing the kinds is enough for the case.
    struct Case {
        const char* name;
        std::function<void(ClientDataSet&)> act;
        QList<ChangeKind> kinds;
        std::function<void(const Delta&)> check;
    };
    // Leaves the edited record current, which the delete-after-edit case relies on. The ASSERT
    // ends just this lambda, so a failed locate skips the edit while the case itself runs on.
    const auto editAge = [](ClientDataSet& ds, int id, int age) {
        ASSERT_TRUE(ds.locate(QStringLiteral("Id"), {id}));
        ds.edit();
        ds.setValue(QStringLiteral("Age"), age);
        ds.post();
    };
    const Case cases[] = {
        {"edit after insert stays an insert",
         [&](ClientDataSet& ds) {
             // Only Id is set; Name and Age stay null until the edit gives Age 50. The result is
             // one insert with the final values and no original.
             ds.append(); ds.setValue(QStringLiteral("Id"), 4); ds.post();
             editAge(ds, 4, 50);
         },
         {ChangeKind::Inserted},
         [](const Delta& d) { EXPECT_EQ(d.rows[0].current[2].toInt(), 50); EXPECT_TRUE(d.rows[0].original.isEmpty()); }},
        {"delete after insert removes both",
         [&](ClientDataSet& ds) {
             ds.append(); ds.setValue(QStringLiteral("Id"), 4); ds.post();
             ds.deleteRecord();
         },
         {}, {}},
        {"two edits keep the first original",
         [&](ClientDataSet& ds) { editAge(ds, 2, 26); editAge(ds, 2, 27); },
         {ChangeKind::Modified},
         [](const Delta& d) {
             // Index 2 is Age: 25 was loaded, then 26 and 27 were posted. The middle value appears
             // nowhere in the delta. Index 1 is Name, which was not touched.
             EXPECT_EQ(d.rows[0].original[2].toInt(), 25);
             EXPECT_EQ(d.rows[0].current[2].toInt(), 27);
             EXPECT_TRUE(d.rows[0].changed(2));
             EXPECT_FALSE(d.rows[0].changed(1));
         }},
        {"edit back to the original leaves no change",
         [&](ClientDataSet& ds) { editAge(ds, 2, 26); editAge(ds, 2, 25); },
         {}, {}},
        {"delete after edit sends the original values",
         [&](ClientDataSet& ds) { editAge(ds, 3, 99); ds.deleteRecord(); },
         {ChangeKind::Deleted},
         [](const Delta& d) { EXPECT_EQ(d.rows[0].original[2].toInt(), 41); }},
        {"changes in the order made",
         [&](ClientDataSet& ds) {
             // The edit is on the last row and the delete on the first, so a delta built in row
             // order would give a different list than the expected one.
             editAge(ds, 3, 1);
             ds.first(); ds.deleteRecord();
             ds.append(); ds.setValue(QStringLiteral("Id"), 8); ds.post();
         },
         {ChangeKind::Modified, ChangeKind::Deleted, ChangeKind::Inserted}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClientDataSet ds;
        makePeople(ds);
        c.act(ds);
        const Delta d = ds.delta();
        QList<ChangeKind> kinds;
        for (const DeltaRow& r : d.rows)
            kinds << r.kind;
        EXPECT_EQ(kinds, c.kinds);
        EXPECT_EQ(d.fields.size(), 3);
        // The checks index d.rows[0], so they run only when the kinds, and with them the number of
        // rows, are as expected.
        if (c.check && kinds == c.kinds)
            c.check(d);
        // Undoing must bring back deleted rows at their old places, remove inserted ones and
        // restore edited values. Id 3 is checked by value because two cases change its Age.
        ds.cancelUpdates();
        EXPECT_EQ(ids(ds), (QList<int>{1, 2, 3}));
        ds.setRecNo(3);
        EXPECT_EQ(ds.value(QStringLiteral("Age")).toInt(), 41);
        EXPECT_EQ(ds.changeCount(), 0);
    }
}

TEST(ClientDataSet, MergeChangeLogKeepsDataAndForgetsChanges)
{
    ClientDataSet ds;
    makePeople(ds);
    // Id 1 is current after loading. Its deletion makes Id 2 current, so the edit below changes Id
    // 2.
    ds.deleteRecord();
    ds.edit();
    ds.setValue(QStringLiteral("Age"), 5);
    ds.post();
    ds.mergeChangeLog();
    EXPECT_TRUE(ds.delta().isEmpty());
    // After the merge there is nothing left to undo: Id 1 stays deleted and the Age of Id 2 stays
    // 5.
    ds.cancelUpdates();
    EXPECT_EQ(ids(ds), (QList<int>{2, 3}));
    ds.first();
    EXPECT_EQ(ds.value(QStringLiteral("Age")).toInt(), 5);
}

TEST(ClientDataSet, IndexesOrderTheView)
{
    ClientDataSet ds;
    makePeople(ds);
    ds.setIndexFieldNames(QStringLiteral("Name"));   // case-sensitive: upper case first
    // Upper case sorts before lower case, so Sara and Zaid come before adam.
    EXPECT_EQ(ids(ds), (QList<int>{1, 3, 2}));
    ds.addIndex({QStringLiteral("byAgeDesc"), {QStringLiteral("Age")}, true});
    ds.addIndex({QStringLiteral("byNameCI"), {QStringLiteral("Name")}, false, false, true});
    ds.setIndexName(QStringLiteral("BYAGEDESC"));
    // Ages 41, 30 and 25 in descending order. The index is found although its name is written in
    // another case.
    EXPECT_EQ(ids(ds), (QList<int>{3, 1, 2}));
    ds.setIndexName(QStringLiteral("byNameCI"));
    EXPECT_EQ(ids(ds), (QList<int>{2, 1, 3}));
    // Choosing an index by name clears the field list set earlier, so only one of the two orders
    // the view.
    EXPECT_TRUE(ds.indexFieldNames().isEmpty());
    // An edit re-sorts and the edited record stays current.
    ASSERT_TRUE(ds.locate(QStringLiteral("Id"), {2}));
    ds.edit();
    ds.setValue(QStringLiteral("Name"), QStringLiteral("zz"));
    ds.post();
    EXPECT_EQ(ds.value(QStringLiteral("Id")).toInt(), 2);
    EXPECT_EQ(ds.recNo(), 3);
    // An empty index name returns to the order in which the rows were loaded.
    ds.setIndexName(QString());
    EXPECT_EQ(ids(ds), (QList<int>{1, 2, 3}));
    EXPECT_THROW(ds.setIndexName(QStringLiteral("missing")), DataSetError);
    EXPECT_THROW(ds.addIndex({QStringLiteral("ixAge"), {QStringLiteral("Nope")}}), DataSetError);
}

TEST(ClientDataSet, LocateOnSeveralFieldsWithOptions)
{
    ClientDataSet ds;
    makePeople(ds);
    // A foundId of 0 stands for no match, since no row has that Id.
    struct Case { QString fields; QVariantList values; LocateOptions options; int foundId; };
    const Case cases[] = {
        {QStringLiteral("Name"), {QStringLiteral("Zaid")}, {}, 3},
        {QStringLiteral("Name"), {QStringLiteral("zaid")}, {}, 0},
        {QStringLiteral("Name"), {QStringLiteral("zaid")}, LocateOption::CaseInsensitive, 3},
        {QStringLiteral("Name"), {QStringLiteral("Za")}, LocateOption::PartialKey, 3},
        {QStringLiteral("Name"), {QStringLiteral("AD")}, LocateOption::PartialKey | LocateOption::CaseInsensitive, 2},
        {QStringLiteral("name;AGE"), {QStringLiteral("Sara"), 30}, {}, 1},
        {QStringLiteral("Name;Age"), {QStringLiteral("Sara"), QStringLiteral("31")}, {}, 0},
        {QStringLiteral("Age"), {QStringLiteral("not a number")}, {}, 0},
    };
    for (const Case& c : cases) {
        // Starting from record 2 each time makes a failed search visible: it must leave Id 2
        // current. A value that cannot be converted, such as text for Age, counts as no match,
        // while a wrong number of values throws.
        ds.setRecNo(2);
        const bool found = ds.locate(c.fields, c.values, c.options);
        EXPECT_EQ(found, c.foundId != 0) << c.fields.toStdString();
        EXPECT_EQ(ds.value(QStringLiteral("Id")).toInt(), found ? c.foundId : 2) << c.fields.toStdString();
    }
    EXPECT_THROW(ds.locate(QStringLiteral("Name;Age"), {1}), DataSetError);
}

TEST(ClientDataSet, CalculatedFieldsAndFilter)
{
    ClientDataSet ds;
    FieldDef label{QStringLiteral("Label"), FieldType::WideString, 40};
    label.calculated = true;
    ds.addField(label);
    makePeople(ds);
    // The handler sees one record at a time and may write the calculated field, which setValue on
    // the dataset refuses even while editing.
    ds.setCalcFieldsHandler([](CalcRecord& r) {
        r.setValue(QStringLiteral("label"), r.value(QStringLiteral("Name")).toString() + QLatin1Char('/') +
                                                r.value(QStringLiteral("Age")).toString());
    });
    EXPECT_EQ(ds.value(QStringLiteral("Label")).toString(), QStringLiteral("Sara/30"));
    ds.edit();
    EXPECT_THROW(ds.setValue(QStringLiteral("Label"), QStringLiteral("x")), DataSetError);
    ds.setValue(QStringLiteral("Age"), 33);
    ds.post();
    EXPECT_EQ(ds.value(QStringLiteral("Label")).toString(), QStringLiteral("Sara/33"));
    EXPECT_EQ(ds.storedFields().size(), 3);

    // Age of Id 1 is 33 by now, so it passes; the loaded 30 would not. Setting the filter and
    // switching it on are separate calls, and switching it off brings all three rows back.
    ds.setFilter([](const RecordRef& r) { return r.value(QStringLiteral("Age")).toInt() > 30; });
    ds.setFiltered(true);
    EXPECT_EQ(ids(ds), (QList<int>{1, 3}));
    EXPECT_EQ(ds.recordCount(), 2);
    ds.setFiltered(false);
    EXPECT_EQ(ds.recordCount(), 3);
}

TEST(ClientDataSet, SignalsAreHeldWhileControlsAreDisabled)
{
    ClientDataSet ds;
    makePeople(ds);
    QSignalSpy data(&ds, &ClientDataSet::dataChanged);
    QSignalSpy scroll(&ds, &ClientDataSet::scrolled);
    QSignalSpy record(&ds, &ClientDataSet::recordChanged);

    ds.next();
    EXPECT_EQ(scroll.count(), 1);
    ds.edit();
    ds.setValue(QStringLiteral("Age"), 1);
    ds.post();
    EXPECT_GE(record.count(), 1);
    // The signal carries a row counted from 0: record 2 is reported as 1.
    EXPECT_EQ(record.last().at(0).toInt(), 1);

    data.clear();
    scroll.clear();
    // Disabling nests, so two calls need two enables. The first enable must still send nothing;
    // the second sends one dataChanged and one scrolled for all the edits, moves and the append in
    // between.
    ds.disableControls();
    ds.disableControls();
    for (ds.first(); !ds.eof(); ds.next()) {
        ds.edit();
        ds.setValue(QStringLiteral("Age"), 2);
        ds.post();
    }
    ds.append();
    ds.setValue(QStringLiteral("Id"), 4);
    ds.post();
    ds.enableControls();
    EXPECT_EQ(data.count() + scroll.count(), 0);
    ds.enableControls();
    EXPECT_EQ(data.count(), 1);
    EXPECT_EQ(scroll.count(), 1);
}
