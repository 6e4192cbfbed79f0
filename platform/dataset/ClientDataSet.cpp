/*
 * Holds a table in memory and lets callers browse, edit, sort, filter and undo changes to it.
 * Values live in one typed column per field, addressed by slot; records_ lists the slots in
 * natural order, view_ lists the visible ones in index order, and cur_ is a position in view_. An
 * edit works on buffer_ and reaches the columns only in post(), which also logs it for delta() and
 * cancelUpdates(). Bulk loading runs from beginLoad() through loadRow() or adoptColumns() to
 * endLoad(), which builds the view. Signals pass through the notify methods, which drop them
 * during a load and hold them back while controls are disabled.
 */
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSetError.h"

#include <algorithm>

namespace prismara::dataset {

// One log entry per changed slot. original is a full row indexed by field number, calculated
// fields included, as it was before the first logged change; it stays empty for an inserted row.
struct ClientDataSet::Change {
    ChangeKind kind = ChangeKind::Inserted;
    QVector<QVariant> original;
};

namespace {

// Splits a semicolon list, trims each name and drops the blank ones: " Code ; Name;;" gives Code
// and Name.
QStringList splitFieldNames(const QString& names)
{
    QStringList out;
    for (const QString& part : names.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString t = part.trimmed();
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

} // namespace

// --- RecordRef / CalcRecord ---------------------------------------------

QVariant RecordRef::value(const QString& fieldName) const
{
    // An unknown name becomes index -1, which the overload below answers with an invalid QVariant,
    // so a filter reading a missing field gets null and no exception.
    return value(ds_.fieldIndex(fieldName));
}

QVariant RecordRef::value(int fieldIndex) const
{
    // With values_ set the record is a row held in memory; otherwise the value is read straight
    // from the column at slot_.
    if (values_)
        return values_->value(fieldIndex);
    if (fieldIndex < 0 || fieldIndex >= ds_.fieldCount())
        return QVariant();
    return ds_.columns_[size_t(fieldIndex)].value(slot_);
}

QVariant CalcRecord::value(const QString& fieldName) const
{
    const int i = ds_.fieldIndex(fieldName);
    if (i < 0)
        throw DataSetError(QStringLiteral("Field '%1' not found").arg(fieldName));
    // Reads the row being calculated, so a handler can use a calculated field that it has set
    // earlier in the same call.
    return values_.value(i);
}

void CalcRecord::setValue(const QString& fieldName, const QVariant& value)
{
    const int i = ds_.fieldIndex(fieldName);
    if (i < 0)
        throw DataSetError(QStringLiteral("Field '%1' not found").arg(fieldName));
    const FieldDef& def = ds_.fields().at(i);
    // A handler may write calculated fields only; a stored field changed here would bypass the
    // edit buffer's checks.
    if (!def.calculated)
        throw DataSetError(QStringLiteral("Field '%1' is not a calculated field").arg(def.name));
    values_[i] = coerceValue(def, value);
}

// --- structure ------------------------------------------------------------

ClientDataSet::ClientDataSet(QObject* parent) : QObject(parent) {}
ClientDataSet::~ClientDataSet() = default;

void ClientDataSet::addField(const FieldDef& field)
{
    // columns_ is built from fields_ when the dataset opens, and column i belongs to field i. A
    // field added later would have no column.
    if (isActive())
        throw DataSetError(QStringLiteral("Cannot add field '%1' to an open dataset").arg(field.name));
    if (field.name.trimmed().isEmpty())
        throw DataSetError(QStringLiteral("A field needs a name"));
    if (fieldIndex(field.name) >= 0)
        throw DataSetError(QStringLiteral("Duplicate field name '%1'").arg(field.name));
    fields_.append(field);
    hasCalcFields_ = hasCalcFields_ || field.calculated;
}

void ClientDataSet::setFields(const QList<FieldDef>& fields)
{
    // Checked here as well as in addField(), because an empty list would otherwise clear the
    // fields of an open dataset without reaching that check.
    if (isActive())
        throw DataSetError(QStringLiteral("Cannot change the fields of an open dataset"));
    fields_.clear();
    hasCalcFields_ = false;
    for (const FieldDef& f : fields)
        addField(f);
}

// Names compare without case, so "code" finds "Code" and addField() treats the two as duplicates.
// Returns -1 when nothing matches; requireField() turns that into an exception.
int ClientDataSet::fieldIndex(const QString& name) const
{
    for (int i = 0; i < fields_.size(); ++i)
        if (fields_[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int ClientDataSet::requireField(const QString& name) const
{
    const int i = fieldIndex(name);
    if (i < 0)
        throw DataSetError(QStringLiteral("Field '%1' not found").arg(name));
    return i;
}

const FieldDef& ClientDataSet::fieldDef(const QString& name) const
{
    return fields_.at(requireField(name));
}

QList<FieldDef> ClientDataSet::storedFields() const
{
    QList<FieldDef> out;
    for (const FieldDef& f : fields_)
        if (!f.calculated)
            out.append(f);
    return out;
}

// Opens the dataset with no rows. Calling it on an open dataset discards the rows and the change
// log as well, since resetRows() clears both.
void ClientDataSet::createDataSet()
{
    if (fields_.isEmpty())
        throw DataSetError(QStringLiteral("The dataset has no fields"));
    resetRows();
    cur_ = -1;
    bof_ = eof_ = true;
    buffer_.clear();
    modified_ = false;
    setState(DataSetState::Browse);
    notifyData();
}

// Replaces the stored fields but keeps the calculated ones, which move behind them: with A, B and
// calculated T, opening with A and C gives A, C, T.
void ClientDataSet::openWithFields(const QList<FieldDef>& storedFields)
{
    QList<FieldDef> calculated;
    for (const FieldDef& f : fields_)
        if (f.calculated)
            calculated.append(f);
    // setFields() refuses an open dataset, so it has to be closed first. The calculated fields
    // were copied above because setFields() clears fields_.
    close();
    setFields(storedFields + calculated);
    const auto fits = [this](const QStringList& names) {
        return std::all_of(names.begin(), names.end(), [this](const QString& n) { return fieldIndex(n) >= 0; });
    };
    // An index naming a field that is gone would make requireField() throw as soon as indexOrder()
    // used it, so such indexes go, and then the selected name if it pointed at one of them.
    indexes_.erase(std::remove_if(indexes_.begin(), indexes_.end(), [&](const IndexDef& ix) { return !fits(ix.fields); }),
                   indexes_.end());
    if (!indexName_.isEmpty() && !std::any_of(indexes_.begin(), indexes_.end(), [this](const IndexDef& ix) {
            return ix.name.compare(indexName_, Qt::CaseInsensitive) == 0;
        }))
        indexName_.clear();
    if (!fits(fieldNamesIndex_.fields)) {
        indexFieldNames_.clear();
        fieldNamesIndex_ = IndexDef{};
    }
    createDataSet();
}

// Slot numbers start again at 0 and the change log is emptied, so a slot kept from before this
// call no longer identifies a row.
void ClientDataSet::resetRows()
{
    columns_.clear();
    columns_.reserve(size_t(fields_.size()));
    for (const FieldDef& f : fields_)
        columns_.emplace_back(f.type);
    deleted_.clear();
    records_.clear();
    view_.clear();
    changes_.clear();
    changeOrder_.clear();
}

void ClientDataSet::close()
{
    resetRows();
    // resetRows() has just made one empty column per field; a closed dataset keeps none. The field
    // definitions stay for the next opening.
    columns_.clear();
    cur_ = -1;
    bof_ = eof_ = true;
    buffer_.clear();
    setState(DataSetState::Inactive);
    notifyData();
}

void ClientDataSet::emptyDataSet()
{
    requireActive();
    // The pending edit is discarded before its row disappears. The rows then go without being
    // logged as deletions, so delta() is empty afterwards.
    if (state_ != DataSetState::Browse)
        cancel();
    resetRows();
    cur_ = -1;
    bof_ = eof_ = true;
    notifyData();
}

void ClientDataSet::requireActive() const
{
    if (!isActive())
        throw DataSetError(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

void ClientDataSet::beginLoad()
{
    requireActive();
    if (state_ != DataSetState::Browse)
        cancel();
    // While this is set the notify methods drop signals instead of queueing them; endLoad() clears
    // it and then announces the whole load once.
    loading_ = true;
}

void ClientDataSet::loadRow(const QVector<QVariant>& values)
{
    // Coerce every value first, so a bad one leaves no half row behind.
    QVector<QVariant> row(fields_.size());
    // values holds the stored fields only, so k counts those while i counts all fields. With A,
    // calculated T and B, the input (1, 2) becomes the row (1, null, 2).
    int k = 0;
    for (int i = 0; i < fields_.size(); ++i) {
        if (fields_[i].calculated)
            continue;
        row[i] = coerceValue(fields_[i], values.value(k++));
    }
    // deleted_ has one entry per slot ever handed out, so its size is the next free slot number.
    // It must grow together with every column.
    const Slot slot = Slot(deleted_.size());
    for (int i = 0; i < fields_.size(); ++i)
        columns_[size_t(i)].append(row[i]);
    deleted_.push_back(0);
    records_.push_back(slot);
}

ClientDataSet::Slot ClientDataSet::addSlot()
{
    // kNoSlot means "no row" throughout this class, so it must never be given to a real row.
    if (deleted_.size() >= size_t(kNoSlot))
        throw DataSetError(QStringLiteral("The dataset cannot hold more rows"));
    const Slot slot = Slot(deleted_.size());
    // Every column gets a null, which keeps them all the same length until storeRow() fills the
    // slot. The slot is not in records_ yet; the caller chooses its position there.
    for (TypedColumn& c : columns_)
        c.appendNull();
    deleted_.push_back(0);
    return slot;
}

void ClientDataSet::adoptColumns(std::vector<TypedColumn>&& stored, qsizetype rows)
{
    // Columns read from a peer's packet are checked whole before any is used.
    size_t storedFields = 0;
    for (const FieldDef& f : fields_)
        storedFields += f.calculated ? 0 : 1;
    // stored has no entries for calculated fields, so the counts must agree first; that is also
    // what keeps k inside stored in the loop below.
    bool fits = stored.size() == storedFields;
    for (size_t i = 0, k = 0; fits && i < size_t(fields_.size()); ++i) {
        if (fields_[int(i)].calculated)
            continue;
        const TypedColumn& c = stored[k++];
        fits = c.type() == fields_[int(i)].type && c.holdsRows(rows);
    }
    if (!fits)
        throw DataSetError(QStringLiteral("Invalid wire packet: the rows do not match the fields"));
    size_t k = 0;
    for (int i = 0; i < fields_.size(); ++i) {
        if (fields_[i].calculated) {
            // The packet carries nothing for calculated fields, so they are padded with nulls to
            // the same length until endLoad() calculates them. They are appended to and not
            // replaced, so the dataset must hold no rows before this call.
            TypedColumn& c = columns_[size_t(i)];
            for (qsizetype r = 0; r < rows; ++r)
                c.appendNull();
        } else {
            columns_[size_t(i)] = std::move(stored[k++]);
        }
    }
    deleted_.assign(size_t(rows), 0);
    records_.resize(size_t(rows));
    // Row r of the packet becomes slot r, so natural order is the order in which the rows arrived.
    for (qsizetype r = 0; r < rows; ++r)
        records_[size_t(r)] = Slot(r);
}

// Reads the columns and not buffer_, so an edit that is not posted yet does not show up.
// Calculated fields are included, and positions match field numbers.
QVector<QVariant> ClientDataSet::rowValues(Slot slot) const
{
    QVector<QVariant> out;
    out.reserve(fields_.size());
    for (const TypedColumn& c : columns_)
        out.append(c.value(slot));
    return out;
}

void ClientDataSet::storeRow(Slot slot, const QVector<QVariant>& values)
{
    // Writes every column, calculated ones included, without validation or logging; post() and
    // cancelUpdates() take care of those around it.
    for (size_t i = 0; i < columns_.size(); ++i)
        columns_[i].set(slot, values.value(qsizetype(i)));
}

void ClientDataSet::endLoad()
{
    loading_ = false;
    for (TypedColumn& c : columns_)
        c.squeeze();
    // Calculated values must exist before the view is built, because the filter or the index may
    // read them.
    if (hasCalcFields_ && calc_)
        for (Slot slot : records_)
            calculate(slot);
    rebuildView();
    cur_ = view_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = view_.empty();
    notifyData();
    notifyScroll();
}

int ClientDataSet::naturalRowCount() const
{
    // Counts the rows that are not deleted, whatever the filter hides, so it can be larger than
    // the number of visible rows.
    return int(std::count_if(records_.begin(), records_.end(), [this](Slot s) { return !deleted_[s]; }));
}

void ClientDataSet::forEachNaturalRow(const std::function<void(const QVector<QVariant>&)>& visit) const
{
    // One vector is reused for all rows, so a visitor that wants to keep a row must copy it. The
    // filter and the index play no part here.
    QVector<QVariant> stored;
    for (Slot slot : records_) {
        if (deleted_[slot])
            continue;
        stored.clear();
        for (int i = 0; i < fields_.size(); ++i)
            if (!fields_[i].calculated)
                stored.append(columns_[size_t(i)].value(slot));
        visit(stored);
    }
}

// --- view -------------------------------------------------------------------

const IndexDef* ClientDataSet::activeIndex() const
{
    // A named index wins over a field-name order, though the two setters clear each other's
    // choice. No result means natural order. The pointer is good only until indexes_ changes.
    if (!indexName_.isEmpty()) {
        for (const IndexDef& ix : indexes_)
            if (ix.name.compare(indexName_, Qt::CaseInsensitive) == 0)
                return &ix;
    }
    if (!indexFieldNames_.isEmpty())
        return &fieldNamesIndex_;
    return nullptr;
}

std::function<bool(ClientDataSet::Slot, ClientDataSet::Slot)> ClientDataSet::indexOrder(const IndexDef& ix) const
{
    // The comparator keeps pointers into columns_, so it must not outlive the next reset of the
    // rows.
    std::vector<const TypedColumn*> cols;
    for (const QString& f : ix.fields)
        cols.push_back(&columns_[size_t(requireField(f))]);
    return [cols, descending = ix.descending, ci = ix.caseInsensitive](Slot a, Slot b) {
        for (const TypedColumn* c : cols) {
            int cmp = c->compare(a, b, ci);
            // One flag reverses all the fields of the index. Fields are compared in turn until one
            // differs; full equality returns false, as the standard sorting algorithms require.
            if (descending)
                cmp = -cmp;
            if (cmp != 0)
                return cmp < 0;
        }
        return false;
    };
}

// Puts one changed or new record where the index puts it, without sorting
// the whole view again; it becomes current when it is visible.
void ClientDataSet::placeInView(Slot r)
{
    const IndexDef* ix = activeIndex();
    // Without an index the position follows from records_, so the view is simply built again
    // around this slot.
    if (!ix) {
        rebuildView(r);
        return;
    }
    const int oldCur = cur_;
    // The row may sit where its old key put it. It has to leave the view before the binary search,
    // which needs a sorted range.
    view_.erase(std::remove(view_.begin(), view_.end(), r), view_.end());
    if (deleted_[r] || !passesFilter(r)) {
        // The cursor keeps its position, which now holds the following row. When the last of 5
        // rows drops out, position 4 is clamped to 3.
        cur_ = view_.empty() ? -1 : std::clamp(oldCur, 0, int(view_.size()) - 1);
        return;
    }
    // The upper bound places the row behind others with equal keys. cur_ is taken before the
    // insertion, which may invalidate the iterators.
    const auto at = std::upper_bound(view_.begin(), view_.end(), r, indexOrder(*ix));
    cur_ = int(at - view_.begin());
    view_.insert(at, r);
}

bool ClientDataSet::passesFilter(Slot slot) const
{
    // Filtering without a filter function shows every row. The function sees posted values only,
    // since RecordRef is given a slot.
    if (!filtered_ || !filter_)
        return true;
    return filter_(RecordRef(*this, slot));
}

// Builds view_ from scratch and tries to leave the cursor on keep. Apart from the empty view, bof_
// and eof_ are left to the callers.
void ClientDataSet::rebuildView(Slot keep)
{
    const int oldCur = cur_;
    view_.clear();
    view_.reserve(records_.size());
    for (Slot r : records_)
        if (!deleted_[r] && passesFilter(r))
            view_.push_back(r);
    // The stable sort leaves rows with equal keys in natural order.
    if (const IndexDef* ix = activeIndex())
        std::stable_sort(view_.begin(), view_.end(), indexOrder(*ix));
    cur_ = -1;
    if (keep != kNoSlot) {
        const auto it = std::find(view_.begin(), view_.end(), keep);
        if (it != view_.end())
            cur_ = int(it - view_.begin());
    }
    // When keep is absent or hidden, the old position is clamped into the new view: position 7 in
    // a view of 3 rows becomes 2, and -1 becomes 0.
    if (cur_ < 0 && !view_.empty())
        cur_ = std::clamp(oldCur, 0, int(view_.size()) - 1);
    if (view_.empty())
        bof_ = eof_ = true;
}

ClientDataSet::Slot ClientDataSet::currentSlot() const
{
    return cur_ >= 0 && cur_ < int(view_.size()) ? view_[size_t(cur_)] : kNoSlot;
}

// --- navigation -------------------------------------------------------------

void ClientDataSet::checkBrowseMode()
{
    requireActive();
    // Leaves an edit before the cursor moves. A changed buffer is posted, an untouched one is
    // dropped, so append() followed by navigation adds no blank row. post() may throw, and then
    // the caller's move does not happen and the edit stays open.
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert) {
        if (modified_)
            post();
        else
            cancel();
    }
}

void ClientDataSet::moveTo(int index)
{
    // scrolled is announced only when the position really changes, so first() on the first row
    // stays silent.
    if (index != cur_) {
        cur_ = index;
        notifyScroll();
    }
}

void ClientDataSet::first()
{
    checkBrowseMode();
    moveTo(view_.empty() ? -1 : 0);
    bof_ = true;
    eof_ = view_.empty();
}

void ClientDataSet::last()
{
    checkBrowseMode();
    // For an empty view this gives -1, the same "no row" position that first() uses.
    moveTo(int(view_.size()) - 1);
    eof_ = true;
    bof_ = view_.empty();
}

void ClientDataSet::next()
{
    checkBrowseMode();
    if (view_.empty()) {
        bof_ = eof_ = true;
        return;
    }
    // eof_ is raised by trying to pass the last row, not by reaching it. With 2 rows the first
    // next() moves to the second with eof_ false, and another sets eof_; a loop until eof
    // therefore sees the last row too.
    if (cur_ < int(view_.size()) - 1) {
        moveTo(cur_ + 1);
        bof_ = eof_ = false;
    } else {
        eof_ = true;
        bof_ = false;
    }
}

void ClientDataSet::prior()
{
    checkBrowseMode();
    if (view_.empty()) {
        bof_ = eof_ = true;
        return;
    }
    // Mirrors next(): bof_ is set only by a step back from the first row.
    if (cur_ > 0) {
        moveTo(cur_ - 1);
        bof_ = eof_ = false;
    } else {
        bof_ = true;
        eof_ = false;
    }
}

void ClientDataSet::setRecNo(int recNo)
{
    checkBrowseMode();
    if (view_.empty())
        return;
    // Record numbers start at 1 and are clamped: in a view of 10 rows, 0 gives the first row and
    // 99 the last.
    moveTo(std::clamp(recNo, 1, int(view_.size())) - 1);
    bof_ = eof_ = false;
}

// Searches the visible rows from the top, whatever the current position, and stops at the first
// row where all the keys match. When none does, the cursor stays where it was.
bool ClientDataSet::locate(const QString& fieldNames, const QVariantList& values, LocateOptions options)
{
    checkBrowseMode();
    const QStringList names = splitFieldNames(fieldNames);
    if (names.isEmpty() || names.size() != values.size())
        throw DataSetError(QStringLiteral("Locate needs one value for each of the fields '%1'").arg(fieldNames));
    const bool ci = options.testFlag(LocateOption::CaseInsensitive);
    const bool partial = options.testFlag(LocateOption::PartialKey);

    struct Key { int field; QVariant value; bool text; bool impossible; QString textValue; };
    QVector<Key> keys;
    for (int k = 0; k < names.size(); ++k) {
        Key key{requireField(names[k]), values[k], false, false, QString()};
        const FieldDef& def = fields_[key.field];
        key.text = def.isText();
        // Other types are converted once here, so the row loop compares values of the field's own
        // type. Text keys skip this, since they are matched as strings, possibly in part.
        if (!key.text && !key.value.isNull()) {
            try {
                key.value = coerceValue(def, key.value);
            } catch (const DataSetError&) {
                key.impossible = true;   // a value the field cannot hold matches no row
            }
        }
        if (key.text)
            key.textValue = key.value.toString();
        keys << key;
    }
    const Qt::CaseSensitivity cs = ci ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (int row = 0; row < int(view_.size()); ++row) {
        const Slot slot = view_[size_t(row)];
        bool match = true;
        for (const Key& key : keys) {
            const TypedColumn& column = columns_[size_t(key.field)];
            if (key.impossible) { match = false; break; }
            // A null key matches only null fields. Nulls are settled in these two branches, so the
            // comparisons below see real values on both sides.
            if (key.value.isNull() || !key.value.isValid()) {
                match = column.isNull(slot);
            } else if (column.isNull(slot)) {
                match = false;
            } else if (key.text) {
                match = column.textMatches(slot, key.textValue, partial, cs);
            } else {
                match = column.compareTo(slot, key.value, false) == 0;
            }
            if (!match)
                break;
        }
        if (match) {
            moveTo(row);
            bof_ = eof_ = false;
            return true;
        }
    }
    return false;
}

// --- values -------------------------------------------------------------------

QVariant ClientDataSet::value(const QString& fieldName) const
{
    return value(requireField(fieldName));
}

QVariant ClientDataSet::value(int fieldIndex) const
{
    requireActive();
    if (fieldIndex < 0 || fieldIndex >= fields_.size())
        throw DataSetError(QStringLiteral("Field index %1 out of range").arg(fieldIndex));
    // During an edit or insert the pending values are returned, so readers of the current record
    // see them before post().
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert)
        return buffer_.value(fieldIndex);
    const Slot slot = currentSlot();
    return slot == kNoSlot ? QVariant() : columns_[size_t(fieldIndex)].value(slot);
}

QVariant ClientDataSet::valueAt(int row, int fieldIndex) const
{
    // Positions out of range give an invalid QVariant here, unlike value(), which throws for a bad
    // field index.
    if (row < 0 || row >= int(view_.size()) || fieldIndex < 0 || fieldIndex >= fields_.size())
        return QVariant();
    // Only an edit replaces a visible row by the buffer. A record being inserted has no row in the
    // view until it is posted, so the rows keep their own values.
    if (row == cur_ && state_ == DataSetState::Edit)
        return buffer_.value(fieldIndex);
    return columns_[size_t(fieldIndex)].value(view_[size_t(row)]);
}

void ClientDataSet::setValue(const QString& fieldName, const QVariant& value)
{
    setValue(requireField(fieldName), value);
}

void ClientDataSet::setValue(int fieldIndex, const QVariant& value)
{
    requireActive();
    if (fieldIndex < 0 || fieldIndex >= fields_.size())
        throw DataSetError(QStringLiteral("Field index %1 out of range").arg(fieldIndex));
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert)
        throw DataSetError(QStringLiteral("Dataset not in edit or insert mode"));
    const FieldDef& def = fields_[fieldIndex];
    if (def.readOnly || def.calculated)
        throw DataSetError(QStringLiteral("Field '%1' cannot be modified").arg(def.name));
    // The conversion comes first: if it throws, both the buffer and modified_ stay as they were.
    buffer_[fieldIndex] = coerceValue(def, value);
    modified_ = true;
    // A record being inserted has no row number to announce yet.
    if (state_ == DataSetState::Edit)
        notifyRecord(cur_);
}

// --- editing ------------------------------------------------------------------

void ClientDataSet::append()
{
    // This must come first, as it may post an earlier edit, which uses buffer_ and can add to
    // records_.
    checkBrowseMode();
    buffer_ = QVector<QVariant>(fields_.size());
    insertAt_ = int(records_.size());
    modified_ = false;
    setState(DataSetState::Insert);
}

void ClientDataSet::insert()
{
    checkBrowseMode();
    buffer_ = QVector<QVariant>(fields_.size());
    insertAt_ = int(records_.size());
    // The position is the current row's place in natural order, found in records_ and not in
    // view_. Under an index it decides only the natural order; the key decides where the row is
    // shown. Without a current row the record goes to the end.
    if (const Slot r = currentSlot(); r != kNoSlot)
        insertAt_ = int(std::find(records_.begin(), records_.end(), r) - records_.begin());
    modified_ = false;
    setState(DataSetState::Insert);
}

void ClientDataSet::edit()
{
    requireActive();
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert)
        return;
    // With no visible row to edit, a new record is started instead.
    if (view_.empty()) {
        append();
        return;
    }
    buffer_ = rowValues(currentSlot());
    modified_ = false;
    setState(DataSetState::Edit);
}

// Compares the values with all records, including rows the filter hides. self leaves out the row
// being edited, and deleted rows do not count, so their keys can be used again before the deletion
// is sent.
void ClientDataSet::checkUnique(const QVector<QVariant>& values, Slot self) const
{
    for (const IndexDef& ix : indexes_) {
        if (!ix.unique)
            continue;
        QVector<int> cols;
        for (const QString& f : ix.fields)
            cols << requireField(f);
        for (Slot r : records_) {
            if (r == self || deleted_[r])
                continue;
            const bool same = std::all_of(cols.begin(), cols.end(), [&](int c) {
                return columns_[size_t(c)].compareTo(r, values[c], ix.caseInsensitive) == 0;
            });
            if (same)
                throw DataSetError(QStringLiteral("Key violation: index '%1' already holds these values").arg(ix.name));
        }
    }
}

void ClientDataSet::calculate(QVector<QVariant>& values) const
{
    if (!hasCalcFields_ || !calc_)
        return;
    // Calculated fields start from null, so one that the handler leaves unset does not keep its
    // previous value.
    for (int i = 0; i < fields_.size(); ++i)
        if (fields_[i].calculated)
            values[i] = QVariant();
    CalcRecord rec(*this, values);
    calc_(rec);
}

void ClientDataSet::calculate(Slot slot)
{
    if (!hasCalcFields_ || !calc_)
        return;
    // The handler works on a copy and only the calculated columns are written back, so
    // recalculating never logs a change.
    QVector<QVariant> values = rowValues(slot);
    calculate(values);
    for (int i = 0; i < fields_.size(); ++i)
        if (fields_[i].calculated)
            columns_[size_t(i)].set(slot, values[i]);
}

void ClientDataSet::post()
{
    requireActive();
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert)
        return;
    // The checks run before anything is stored. If one throws, the dataset stays in its edit or
    // insert state with the buffer intact, and the user can correct it.
    for (int i = 0; i < fields_.size(); ++i) {
        const FieldDef& f = fields_[i];
        if (f.required && !f.calculated && buffer_[i].isNull())
            throw DataSetError(QStringLiteral("Field '%1' must have a value").arg(f.name));
    }
    const Slot self = state_ == DataSetState::Edit ? currentSlot() : kNoSlot;
    checkUnique(buffer_, self);

    if (state_ == DataSetState::Insert) {
        QVector<QVariant> values = buffer_;
        // Calculated before the slot is created, so an exception from the handler leaves no empty
        // row behind.
        calculate(values);
        const Slot r = addSlot();
        storeRow(r, values);
        records_.insert(records_.begin() + std::clamp(insertAt_, 0, int(records_.size())), r);
        logChange(r, int(ChangeKind::Inserted), {});
        buffer_.clear();
        modified_ = false;
        setState(DataSetState::Browse);
        placeInView(r);
        // The new row is normally current and between the ends; both flags are set only when the
        // filter leaves nothing visible.
        bof_ = eof_ = view_.empty();
        notifyData();
        notifyScroll();
        return;
    }

    // The old values have to be read before storeRow() overwrites them; they become the original
    // in the log.
    const QVector<QVariant> before = rowValues(self);
    QVector<QVariant> values = buffer_;
    calculate(values);
    storeRow(self, values);
    logChange(self, int(ChangeKind::Modified), before);
    buffer_.clear();
    modified_ = false;
    setState(DataSetState::Browse);
    // With an index or filter the row may move or vanish, which concerns the whole view. Otherwise
    // nothing but this one row has changed.
    if (activeIndex() || filtered_) {
        placeInView(self);
        notifyData();
    } else {
        notifyRecord(cur_);
    }
}

void ClientDataSet::cancel()
{
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert)
        return;
    // Remembered before the state changes. setValue() announced the edited values of a visible
    // row, so that row is announced again to show its stored ones.
    const bool wasEdit = state_ == DataSetState::Edit;
    buffer_.clear();
    modified_ = false;
    setState(DataSetState::Browse);
    if (wasEdit)
        notifyRecord(cur_);
}

void ClientDataSet::deleteRecord()
{
    requireActive();
    // Deleting while inserting only discards the new record; the row under the cursor stays.
    if (state_ == DataSetState::Insert) {
        cancel();
        return;
    }
    cancel();
    const Slot r = currentSlot();
    if (r == kNoSlot)
        throw DataSetError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    if (!logChanges_) {
        removeRecord(r);
    } else if (const auto existing = changes_.value(r); existing && existing->kind == ChangeKind::Inserted) {
        removeRecord(r);   // an insert that is deleted again leaves nothing to send
    } else {
        // The first change to this row is the deletion itself, so its stored values become the
        // original.
        if (!existing) {
            auto c = std::make_shared<Change>();
            c->kind = ChangeKind::Deleted;
            c->original = rowValues(r);
            changes_.insert(r, c);
            changeOrder_.push_back(r);
        } else {
            existing->kind = ChangeKind::Deleted;   // keeps the values from before the edit
        }
        // The row is only marked and keeps its place in records_, so cancelUpdates() can bring it
        // back at the same position.
        deleted_[r] = 1;
    }
    // No slot is kept, so the cursor stays at its position, which now shows the next row, or the
    // new last one.
    rebuildView();
    if (view_.empty())
        bof_ = eof_ = true;
    notifyData();
    notifyScroll();
}

// The slot itself stays in the columns, unused, until the rows are loaded again.
void ClientDataSet::removeRecord(Slot r)
{
    if (changes_.remove(r))
        changeOrder_.erase(std::remove(changeOrder_.begin(), changeOrder_.end(), quint64(r)), changeOrder_.end());
    view_.erase(std::remove(view_.begin(), view_.end(), r), view_.end());
    // The slot must be in records_: a failed search would return the end iterator, which may not
    // be erased.
    records_.erase(std::find(records_.begin(), records_.end(), r));
}

// Called after storeRow(), because storedSame() compares the columns as they are now. Changing a
// quantity from 5 to 8 logs 5 as the original, 8 to 9 keeps that 5, and going back to 5 removes
// the entry.
void ClientDataSet::logChange(Slot r, int kind, const QVector<QVariant>& before)
{
    if (!logChanges_)
        return;
    const auto existing = changes_.value(r);
    if (ChangeKind(kind) == ChangeKind::Inserted) {
        auto c = std::make_shared<Change>();
        c->kind = ChangeKind::Inserted;
        changes_.insert(r, c);
        changeOrder_.push_back(r);
        return;
    }
    const auto storedSame = [this, r](const QVector<QVariant>& a) {
        // Calculated fields are left out, so a row whose derived values alone differ does not
        // count as changed.
        for (int i = 0; i < fields_.size(); ++i)
            if (!fields_[i].calculated && !columns_[size_t(i)].sameAs(r, a.value(i)))
                return false;
        return true;
    };
    if (existing) {
        // An edit after an insert stays an insert; an edit back to the original drops the entry.
        if (existing->kind == ChangeKind::Modified && storedSame(existing->original)) {
            changes_.remove(r);
            changeOrder_.erase(std::remove(changeOrder_.begin(), changeOrder_.end(), quint64(r)), changeOrder_.end());
        }
        return;
    }
    // Posting an edit that altered nothing is not logged.
    if (storedSame(before))
        return;
    auto c = std::make_shared<Change>();
    c->kind = ChangeKind::Modified;
    c->original = before;
    changes_.insert(r, c);
    changeOrder_.push_back(r);
}

// --- change log -----------------------------------------------------------------

Delta ClientDataSet::delta() const
{
    // Builds the changes to send from the log and the columns; an edit that is not posted yet is
    // not part of it. Rows come in the order of their first logged change.
    Delta d;
    QVector<int> cols;
    for (int i = 0; i < fields_.size(); ++i)
        if (!fields_[i].calculated && fields_[i].updatable) {
            cols << i;
            d.fields.append(fields_[i]);
        }
    // Reduces a full row to the columns in cols, so positions in original and current match
    // d.fields and not the dataset's field numbers.
    const auto project = [&cols](const QVector<QVariant>& all) {
        QVector<QVariant> out;
        out.reserve(cols.size());
        for (int c : cols)
            out << all.value(c);
        return out;
    };
    for (quint64 id : changeOrder_) {
        const Change& c = *changes_.value(id);
        const Slot r = Slot(id);
        DeltaRow row;
        row.kind = c.kind;
        // An insert carries only current values, a deletion only original ones, and a modification
        // both.
        if (c.kind != ChangeKind::Inserted)
            row.original = project(c.original);
        if (c.kind != ChangeKind::Deleted)
            row.current = project(rowValues(r));
        if (c.kind == ChangeKind::Modified) {
            bool any = false;
            for (int i = 0; i < cols.size() && !any; ++i)
                any = row.changed(i);
            if (!any)
                continue;   // only calculated or read-only columns changed
        }
        d.rows.append(row);
    }
    return d;
}

void ClientDataSet::cancelUpdates()
{
    requireActive();
    cancel();
    Slot keep = currentSlot();
    // Works from a copy, since removeRecord() erases entries from changeOrder_ during the loop.
    // The newest entries are undone first.
    const std::vector<quint64> order = changeOrder_;
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        const auto c = changes_.value(*it);
        const Slot r = Slot(*it);
        if (!c)
            continue;
        if (c->kind == ChangeKind::Inserted) {
            // The current row is an insert about to disappear, so the cursor falls back to its old
            // position.
            if (keep == r)
                keep = kNoSlot;
            removeRecord(r);
            continue;
        }
        // The original dates from before the first edit, so a row that was edited and then deleted
        // returns with its earliest values, in its old place.
        storeRow(r, c->original);
        deleted_[r] = 0;
        calculate(r);
    }
    changes_.clear();
    changeOrder_.clear();
    rebuildView(keep);
    if (!view_.empty())
        bof_ = eof_ = false;
    notifyData();
    notifyScroll();
}

// Makes the present rows the new baseline: rows marked as deleted leave records_ for good, and
// later changes are logged against the current values. view_ holds no deleted rows, so it needs no
// rebuild.
void ClientDataSet::mergeChangeLog()
{
    records_.erase(std::remove_if(records_.begin(), records_.end(), [this](Slot r) { return deleted_[r] != 0; }),
                   records_.end());
    changes_.clear();
    changeOrder_.clear();
}

// --- indexes ------------------------------------------------------------------

void ClientDataSet::addIndex(const IndexDef& index)
{
    if (index.name.trimmed().isEmpty())
        throw DataSetError(QStringLiteral("An index needs a name"));
    for (const IndexDef& ix : indexes_)
        if (ix.name.compare(index.name, Qt::CaseInsensitive) == 0)
            throw DataSetError(QStringLiteral("Duplicate index name '%1'").arg(index.name));
    // An entry may itself be a list: "City;Name" becomes two fields, so the rest of the class can
    // expect one name per entry.
    IndexDef ix = index;
    ix.fields.clear();
    for (const QString& f : index.fields)
        ix.fields << splitFieldNames(f);
    if (ix.fields.isEmpty())
        throw DataSetError(QStringLiteral("Index '%1' has no fields").arg(index.name));
    for (const QString& f : ix.fields)
        requireField(f);
    if (ix.unique && isActive()) {
        // Refuse an index that the rows already violate.
        for (Slot r : records_)
            if (!deleted_[r]) {
                // checkUnique() looks only at indexes_, so the new index is added for the duration
                // of the check and taken out again on both paths. Each row is compared with all
                // others, so the cost grows with the square of the row count.
                indexes_.append(ix);
                try {
                    checkUnique(rowValues(r), r);
                } catch (...) {
                    indexes_.removeLast();
                    throw;
                }
                indexes_.removeLast();
            }
    }
    indexes_.append(ix);
}

void ClientDataSet::deleteIndex(const QString& name)
{
    for (int i = 0; i < indexes_.size(); ++i)
        if (indexes_[i].name.compare(name, Qt::CaseInsensitive) == 0) {
            // Found out before the removal. Clearing the selected name afterwards puts the view
            // back into natural order.
            const bool active = indexes_[i].name.compare(indexName_, Qt::CaseInsensitive) == 0;
            indexes_.removeAt(i);
            if (active)
                setIndexName(QString());
            return;
        }
    throw DataSetError(QStringLiteral("Index '%1' not found").arg(name));
}

void ClientDataSet::setIndexName(const QString& name)
{
    if (!name.isEmpty()) {
        const bool found = std::any_of(indexes_.begin(), indexes_.end(), [&](const IndexDef& ix) {
            return ix.name.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (!found)
            throw DataSetError(QStringLiteral("Index '%1' not found").arg(name));
    }
    // A pending edit is posted while the old order still applies; if that throws, the index
    // selection is unchanged.
    if (isActive())
        checkBrowseMode();
    indexName_ = name;
    indexFieldNames_.clear();
    if (isActive()) {
        // currentSlot() is evaluated against the old view, so the same record stays current at its
        // new position.
        rebuildView(currentSlot());
        notifyData();
    }
}

void ClientDataSet::setIndexFieldNames(const QString& fieldNames)
{
    const QStringList names = splitFieldNames(fieldNames);
    // All names are checked before the current order is touched, so an unknown field leaves it as
    // it was.
    for (const QString& f : names)
        requireField(f);
    if (isActive())
        checkBrowseMode();
    indexFieldNames_ = names.join(QLatin1Char(';'));
    // The unnamed index has all its flags off, so it sorts ascending and with case. An empty list
    // leaves indexFieldNames_ empty, which means natural order.
    fieldNamesIndex_ = IndexDef{QString(), names, false, false, false};
    indexName_.clear();
    if (isActive()) {
        rebuildView(currentSlot());
        notifyData();
    }
}

// --- filter and calculated fields -----------------------------------------------

void ClientDataSet::setFilter(RecordFilter filter)
{
    filter_ = std::move(filter);
    // While filtering is off the function is only stored; setFiltered(true) applies it.
    if (filtered_ && isActive()) {
        checkBrowseMode();
        rebuildView(currentSlot());
        notifyData();
    }
}

void ClientDataSet::setFiltered(bool on)
{
    if (on == filtered_)
        return;
    // The pending edit is finished under the old setting, before the flag changes which rows are
    // visible.
    if (isActive())
        checkBrowseMode();
    filtered_ = on;
    if (isActive()) {
        rebuildView(currentSlot());
        if (!view_.empty())
            bof_ = eof_ = false;
        notifyData();
    }
}

void ClientDataSet::setCalcFieldsHandler(CalcFieldsHandler handler)
{
    calc_ = std::move(handler);
    if (isActive())
        refreshCalcFields();
}

void ClientDataSet::refreshCalcFields()
{
    if (!hasCalcFields_ || !calc_)
        return;
    // Covers all records, so rows hidden by the filter or marked as deleted hold fresh values when
    // they become visible again.
    for (Slot r : records_)
        calculate(r);
    notifyData();
}

// --- signals ----------------------------------------------------------------------

void ClientDataSet::setState(DataSetState s)
{
    if (s == state_)
        return;
    state_ = s;
    emit stateChanged(s);
}

void ClientDataSet::notifyData()
{
    if (loading_)
        return;
    // However many data changes happen while controls are disabled, a single dataChanged follows.
    if (disableCount_ > 0) {
        pendingData_ = true;
        return;
    }
    emit dataChanged();
}

void ClientDataSet::notifyRecord(int row)
{
    // A negative row means there is no current record to announce.
    if (loading_ || row < 0)
        return;
    if (disableCount_ > 0) {
        if (!pendingRecords_.contains(row))
            pendingRecords_ << row;
        return;
    }
    emit recordChanged(row);
}

void ClientDataSet::notifyScroll()
{
    if (loading_)
        return;
    if (disableCount_ > 0) {
        pendingScroll_ = true;
        return;
    }
    emit scrolled();
}

void ClientDataSet::disableControls()
{
    ++disableCount_;
}

void ClientDataSet::enableControls()
{
    // Calls nest, and only the last one releases the signals. The test for 0 comes first, so a
    // surplus call does nothing and the count cannot go negative.
    if (disableCount_ == 0 || --disableCount_ > 0)
        return;
    // The pending marks are taken out and reset before anything is emitted, so a slot that
    // disables and enables controls again does not repeat these signals.
    const bool data = std::exchange(pendingData_, false);
    const QList<int> rows = std::exchange(pendingRecords_, {});
    const bool scroll = std::exchange(pendingScroll_, false);
    // dataChanged covers the whole view, so the single rows are not announced as well; their
    // positions may also have shifted since they were noted.
    if (data)
        emit dataChanged();
    else
        for (int row : rows)
            emit recordChanged(row);
    if (scroll)
        emit scrolled();
}

} // namespace prismara::dataset
