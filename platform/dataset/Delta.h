#pragma once
#include "platform/dataset/FieldDef.h"

#include <QList>
#include <QVariant>
#include <QVector>

namespace prismara::dataset {

enum class ChangeKind { Inserted = 1, Modified = 2, Deleted = 3 };

// One changed record: inserted rows carry only current values, deleted rows
// only original values, modified rows both.
struct DeltaRow {
    ChangeKind kind = ChangeKind::Inserted;
    QVector<QVariant> original;
    QVector<QVariant> current;

    // For a modified row: whether field i differs from its original value.
    bool changed(int i) const { return kind == ChangeKind::Modified && !sameValue(original.value(i), current.value(i)); }
};

// The pending changes of a dataset, in the order they were first made. The
// fields are the stored, updatable fields of the dataset.
struct Delta {
    QList<FieldDef> fields;
    QList<DeltaRow> rows;

    bool isEmpty() const { return rows.isEmpty(); }
    int fieldIndex(const QString& name) const;
};

} // namespace prismara::dataset
