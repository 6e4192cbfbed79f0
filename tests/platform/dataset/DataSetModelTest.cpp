#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSetModel.h"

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
    EXPECT_TRUE(model.setData(model.index(1, 1), QStringLiteral("c")));
    EXPECT_EQ(changed.count(), 2);   // the edit buffer, then the post
    EXPECT_EQ(model.data(model.index(1, 1)).toString(), QStringLiteral("c"));
    EXPECT_EQ(ds.changeCount(), 1);
    EXPECT_EQ(ds.recNo(), 2);

    EXPECT_FALSE(model.setData(model.index(0, 0), QStringLiteral("not a number")));
    EXPECT_FALSE(model.lastError().isEmpty());
    EXPECT_EQ(ds.state(), DataSetState::Browse);
    EXPECT_EQ(model.data(model.index(0, 0)).toInt(), 1);

    // Order and row count follow the dataset.
    ds.setIndexFieldNames(QStringLiteral("Name"));
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), QStringLiteral("b"));
    ds.append();
    ds.setValue(QStringLiteral("Id"), 3);
    ds.setValue(QStringLiteral("Name"), QStringLiteral("a"));
    ds.post();
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.data(model.index(0, 0)).toInt(), 3);
}
