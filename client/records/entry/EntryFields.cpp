/*
 * Turns the rows of a table's field list into EntryField records in design order, and holds the
 * helpers for component names, list items and column positions. LoadEntryFields fills a dataset
 * and hands it to FieldsFromRows, which does the conversion.
 */
#include "client/records/entry/EntryFields.h"

#include "client/session/TableSchemaFields.h"
#include "platform/dataset/ClientDataSet.h"

#include <algorithm>

namespace prismara {

namespace {

bool IsTrue(const QVariant& v)
{
    return !v.isNull() && v.toBool();
}

} // namespace

const QStringList& SystemFieldNames()
{
    static const QStringList names{QStringLiteral("AutoNo"),        QStringLiteral("User_ID"),
                                   QStringLiteral("Card_Date"),     QStringLiteral("Print_Card_Before_Expire"),
                                   QStringLiteral("Exp_date"),      QStringLiteral("Print_count"),
                                   QStringLiteral("PImage"),        QStringLiteral("PImage2")};
    return names;
}

bool IsSystemField(const QString& name)
{
    return SystemFieldNames().contains(name, Qt::CaseInsensitive);
}

QList<EntryField> FieldsFromRows(dataset::ClientDataSet& rows)
{
    // The sort key is kept beside the field because it is needed only until the list is sorted.
    struct Ordered {
        int order;
        EntryField field;
    };
    QList<Ordered> ordered;
    for (rows.first(); !rows.eof(); rows.next()) {
        EntryField f;
        f.name = rows.value(QStringLiteral("Field_name")).toString();
        f.dataType = rows.value(QStringLiteral("Data_type")).toInt();
        f.size = rows.value(QStringLiteral("FSize")).toInt();
        // A null would read as 0 and make the field unique, so null is ruled out first: only an
        // explicit 0 means unique.
        f.unique = !rows.isNull(QStringLiteral("Duplicate")) && rows.value(QStringLiteral("Duplicate")).toInt() == 0;
        const QVariant allowNull = rows.value(QStringLiteral("AllowNull"));
        // The same care applies here: a null AllowNull leaves the field optional, and only an
        // explicit false makes it required.
        f.required = !allowNull.isNull() && !allowNull.toBool();
        f.isImage = IsTrue(rows.value(QStringLiteral("ISIMAge")));
        f.listId = rows.value(QStringLiteral("List_ID")).toInt();
        f.isParent = IsTrue(rows.value(QStringLiteral("IsParentF")));
        f.isColor = IsTrue(rows.value(QStringLiteral("ISColor")));
        ordered.append({rows.value(QStringLiteral("Design_order")).toInt(), f});
    }
    // A null Design_order reads as 0. The stable sort keeps fields with equal numbers in the order
    // their rows came.
    std::stable_sort(ordered.begin(), ordered.end(), [](const Ordered& a, const Ordered& b) { return a.order < b.order; });
    QList<EntryField> out;
    for (const Ordered& o : ordered)
        out.append(o.field);
    return out;
}

QList<EntryField> LoadEntryFields(const QString& tableName, const QString& schemaFile, int userId)
{
    dataset::ClientDataSet rows;
    LoadFieldListRows(rows, tableName, schemaFile, userId);
    return FieldsFromRows(rows);
}

QString SafeComponentName(const QString& fieldName)
{
    QString out = fieldName;
    out.replace(u' ', u'_');
    out.replace(u'#', u'_');
    return out;
}

// Takes the text between the first and second dot of each part, or all after the first dot when
// there is no second. "1.Red|2.Blue.x|Green" gives Red and Blue; Green has no dot and is skipped.
QStringList ListItemsFromText(const QString& listText)
{
    QStringList out;
    for (const QString& raw : listText.split(u'|')) {
        const QString item = raw.trimmed();
        const int first = item.indexOf(u'.');
        if (first < 0)
            continue;
        const int second = item.indexOf(u'.', first + 1);
        out.append(second < 0 ? item.mid(first + 1) : item.mid(first + 1, second - first - 1));
    }
    return out;
}

QString ColorListText()
{
    // Every entry needs its number and dot, since ListItemsFromText skips a part without a dot.
    return QStringLiteral("1.None|1.Black|1.Maroon|1.Green|1.Olive|1.Navy|1.Purple|1.Teal|1.Gray|1.Silver|1.Red|1.Lime|"
                          "1.Yellow|1.Blue|1.Fuchsia|1.Aqua|1.White|1.MoneyGreen|1.SkyBlue|1.Cream|1.MedGray");
}

// Gives the left edges of a column's label (width w1) and editor (width w2) on a form W wide; any
// column other than 1 or 2 gets the first place.
ColumnPlace PlaceOfColumn(int column, bool rightToLeft, int w1, int w2, int W)
{
    ColumnPlace ltr;
    switch (column) {
    case 1: ltr = {3 * w1 + 10, 4 * w1 + 20}; break;
    case 2: ltr = {6 * w1 - 25, 7 * w1 - 20}; break;
    default: ltr = {5, w1 + 10}; break;
    }
    if (!rightToLeft)
        return ltr;
    // Right to left mirrors the whole placement, so no column runs into the next.
    return {W - ltr.labelLeft - w1, W - ltr.editorLeft - w2};
}

} // namespace prismara
