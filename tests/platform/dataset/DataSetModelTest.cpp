/*
 * Checks the table model that puts a dataset behind a Qt view. Reads go from a model index to a
 * record and field, and writes through setData become an edit and a post on the dataset, so its
 * change log, current record and order show the result. The second test covers how dates and times
 * are turned into display text.
 */
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSetModel.h"
#include "platform/dataset/TemporalDisplay.h"

#include <QSignalSpy>
#include <QTableView>
#include <gtest/gtest.h>

using namespace prismara::dataset;

TEST(DataSetModel, ShowsAndEditsThroughTheDataSet)
{
    ClientDataSet ds;
    ds.addField({QStringLiteral("Id"), FieldType::Int32});
    ds.addField({QStringLiteral("Name"), FieldType::WideString, 20});
    FieldDef fixed{QStringLiteral("Fixed"), FieldType::WideString, 5};
    fixed.readOnly = true;
    ds.addField(fixed);
    ds.createDataSet();
    ds.beginLoad();
    ds.loadRow({1, QStringLiteral("b"), QStringLiteral("x")});
    ds.loadRow({2, QStringLiteral("a"), QStringLiteral("y")});
    ds.endLoad();

    DataSetModel model(&ds);
    QTableView view;
    view.setModel(&model);
    view.show();
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.columnCount(), 3);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Name"));
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), QStringLiteral("b"));
    EXPECT_FALSE(model.flags(model.index(0, 2)).testFlag(Qt::ItemIsEditable));
    EXPECT_TRUE(model.flags(model.index(0, 1)).testFlag(Qt::ItemIsEditable));

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // Model row 1 is record 2. The write makes that record current and posts at once, which leaves
    // one change in the log.
    EXPECT_TRUE(model.setData(model.index(1, 1), QStringLiteral("c")));
    EXPECT_EQ(changed.count(), 2);   // the edit buffer, then the post
    EXPECT_EQ(model.data(model.index(1, 1)).toString(), QStringLiteral("c"));
    EXPECT_EQ(ds.changeCount(), 1);
    EXPECT_EQ(ds.recNo(), 2);

    // A refused value must not leave the record in editing: the dataset is browsing again, the old
    // value stands and the reason is kept in lastError.
    EXPECT_FALSE(model.setData(model.index(0, 0), QStringLiteral("not a number")));
    EXPECT_FALSE(model.lastError().isEmpty());
    EXPECT_EQ(ds.state(), DataSetState::Browse);
    EXPECT_EQ(model.data(model.index(0, 0)).toInt(), 1);

    // Order and row count follow the dataset.
    ds.setIndexFieldNames(QStringLiteral("Name"));
    // The names are now b and c, so b stays first. The row added below is named a and sorts to the
    // top.
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), QStringLiteral("b"));
    ds.append();
    ds.setValue(QStringLiteral("Id"), 3);
    ds.setValue(QStringLiteral("Name"), QStringLiteral("a"));
    ds.post();
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.data(model.index(0, 0)).toInt(), 3);
}

TEST(DataSetModel, WritesDatesAndTimesInTheFormsItIsGiven)
{
    ClientDataSet ds;
    ds.addField({QStringLiteral("Day"), FieldType::DateTime});
    ds.addField({QStringLiteral("At"), FieldType::Time});
    ds.createDataSet();
    ds.beginLoad();
    ds.loadRow({QDateTime(QDate(2026, 12, 17), QTime(0, 0)), QTime(9, 5)});
    ds.loadRow({QDateTime(QDate(2024, 1, 31), QTime(8, 15)), QVariant()});
    ds.endLoad();
    DataSetModel model(&ds);

    // The forms are set apart from any model and apply to one that already exists. They stay until
    // replaced, so the end of the test puts the default back for later tests.
    SetTemporalDisplay({[](const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); },
                        [](const QTime& t) { return t.toString(QStringLiteral("hh:mm")); }});
    const struct {
        int row, column;
        QString shown;
    } cases[] = {
        {0, 0, QStringLiteral("17/12/2026")},          // midnight: the day alone
        {0, 1, QStringLiteral("09:05")},
        {1, 0, QStringLiteral("31/01/2024 08:15")},
        {1, 1, QString()},                              // null stays empty
    };
    for (const auto& c : cases)
        EXPECT_EQ(model.data(model.index(c.row, c.column)).toString(), c.shown) << c.row << "," << c.column;
    // The edit role keeps the typed value for editors.
    EXPECT_EQ(model.data(model.index(1, 0), Qt::EditRole).toDateTime(), QDateTime(QDate(2024, 1, 31), QTime(8, 15)));
    SetTemporalDisplay({});
}
