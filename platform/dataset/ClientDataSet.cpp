#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSetError.h"

#include <algorithm>

namespace prismara::dataset {

struct ClientDataSet::Record {
    quint64 id = 0;
    QVector<QVariant> values;   // one slot per field, calculated ones included
    bool deleted = false;       // kept until the change log is merged or cancelled
};

struct ClientDataSet::Change {
    ChangeKind kind = ChangeKind::Inserted;
    QVector<QVariant> original;
};

namespace {

int compareField(const FieldDef& def, const QVariant& a, const QVariant& b, bool caseInsensitive)
{
    if (def.type == FieldType::Bcd && !a.isNull() && !b.isNull()) {
        const double x = a.toString().toDouble();
        const double y = b.toString().toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    return compareValues(a, b, caseInsensitive);
}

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
    return values_.value(ds_.fieldIndex(fieldName));
}

QVariant CalcRecord::value(const QString& fieldName) const
{
    const int i = ds_.fieldIndex(fieldName);
    if (i < 0)
        throw DataSetError(QStringLiteral("Field '%1' not found").arg(fieldName));
    return values_.value(i);
}

void CalcRecord::setValue(const QString& fieldName, const QVariant& value)
{
    const int i = ds_.fieldIndex(fieldName);
    if (i < 0)
        throw DataSetError(QStringLiteral("Field '%1' not found").arg(fieldName));
    const FieldDef& def = ds_.fields().at(i);
    if (!def.calculated)
        throw DataSetError(QStringLiteral("Field '%1' is not a calculated field").arg(def.name));
    values_[i] = coerceValue(def, value);
}

// --- structure ------------------------------------------------------------

ClientDataSet::ClientDataSet(QObject* parent) : QObject(parent) {}
ClientDataSet::~ClientDataSet() = default;

void ClientDataSet::addField(const FieldDef& field)
{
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
    if (isActive())
        throw DataSetError(QStringLiteral("Cannot change the fields of an open dataset"));
    fields_.clear();
    hasCalcFields_ = false;
    for (const FieldDef& f : fields)
        addField(f);
}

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

void ClientDataSet::createDataSet()
{
    if (fields_.isEmpty())
        throw DataSetError(QStringLiteral("The dataset has no fields"));
    records_.clear();
    view_.clear();
    changes_.clear();
    changeOrder_.clear();
    cur_ = -1;
    bof_ = eof_ = true;
    buffer_.clear();
    modified_ = false;
    setState(DataSetState::Browse);
    notifyData();
}

void ClientDataSet::openWithFields(const QList<FieldDef>& storedFields)
{
    QList<FieldDef> calculated;
    for (const FieldDef& f : fields_)
        if (f.calculated)
            calculated.append(f);
    close();
    setFields(storedFields + calculated);
    const auto fits = [this](const QStringList& names) {
        return std::all_of(names.begin(), names.end(), [this](const QString& n) { return fieldIndex(n) >= 0; });
    };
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

void ClientDataSet::close()
{
    records_.clear();
    view_.clear();
    changes_.clear();
    changeOrder_.clear();
    cur_ = -1;
    bof_ = eof_ = true;
    buffer_.clear();
    setState(DataSetState::Inactive);
    notifyData();
}

void ClientDataSet::emptyDataSet()
{
    requireActive();
    if (state_ != DataSetState::Browse)
        cancel();
    records_.clear();
    view_.clear();
    changes_.clear();
    changeOrder_.clear();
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
    loading_ = true;
}

void ClientDataSet::loadRow(const QVector<QVariant>& values)
{
    auto r = std::make_unique<Record>();
    r->id = nextId_++;
    r->values.resize(fields_.size());
    int k = 0;
    for (int i = 0; i < fields_.size(); ++i) {
        if (fields_[i].calculated)
            continue;
        r->values[i] = coerceValue(fields_[i], values.value(k++));
    }
    records_.push_back(std::move(r));
}

void ClientDataSet::endLoad()
{
    loading_ = false;
    if (hasCalcFields_ && calc_)
        for (auto& r : records_)
            calculate(r->values);
    rebuildView();
    cur_ = view_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = view_.empty();
    notifyData();
    notifyScroll();
}

int ClientDataSet::naturalRowCount() const
{
    return int(std::count_if(records_.begin(), records_.end(), [](const auto& r) { return !r->deleted; }));
}

void ClientDataSet::forEachNaturalRow(const std::function<void(const QVector<QVariant>&)>& visit) const
{
    QVector<QVariant> stored;
    for (const auto& r : records_) {
        if (r->deleted)
            continue;
        stored.clear();
        for (int i = 0; i < fields_.size(); ++i)
            if (!fields_[i].calculated)
                stored.append(r->values[i]);
        visit(stored);
    }
}

// --- view -------------------------------------------------------------------

const IndexDef* ClientDataSet::activeIndex() const
{
    if (!indexName_.isEmpty()) {
        for (const IndexDef& ix : indexes_)
            if (ix.name.compare(indexName_, Qt::CaseInsensitive) == 0)
                return &ix;
    }
    if (!indexFieldNames_.isEmpty())
        return &fieldNamesIndex_;
    return nullptr;
}

std::function<bool(const ClientDataSet::Record*, const ClientDataSet::Record*)>
ClientDataSet::indexOrder(const IndexDef& ix) const
{
    QVector<int> cols;
    for (const QString& f : ix.fields)
        cols << requireField(f);
    return [this, cols, descending = ix.descending, ci = ix.caseInsensitive](const Record* a, const Record* b) {
        for (int c : cols) {
            int cmp = compareField(fields_[c], a->values[c], b->values[c], ci);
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
void ClientDataSet::placeInView(Record* r)
{
    const IndexDef* ix = activeIndex();
    if (!ix) {
        rebuildView(r);
        return;
    }
    const int oldCur = cur_;
    view_.erase(std::remove(view_.begin(), view_.end(), r), view_.end());
    if (r->deleted || !passesFilter(*r)) {
        cur_ = view_.empty() ? -1 : std::clamp(oldCur, 0, int(view_.size()) - 1);
        return;
    }
    const auto at = std::upper_bound(view_.begin(), view_.end(), r, indexOrder(*ix));
    cur_ = int(at - view_.begin());
    view_.insert(at, r);
}

bool ClientDataSet::passesFilter(const Record& r) const
{
    if (!filtered_ || !filter_)
        return true;
    return filter_(RecordRef(*this, r.values));
}

void ClientDataSet::rebuildView(const Record* keep)
{
    const int oldCur = cur_;
    view_.clear();
    view_.reserve(records_.size());
    for (const auto& r : records_)
        if (!r->deleted && passesFilter(*r))
            view_.push_back(r.get());
    if (const IndexDef* ix = activeIndex())
        std::stable_sort(view_.begin(), view_.end(), indexOrder(*ix));
    cur_ = -1;
    if (keep) {
        const auto it = std::find(view_.begin(), view_.end(), keep);
        if (it != view_.end())
            cur_ = int(it - view_.begin());
    }
    if (cur_ < 0 && !view_.empty())
        cur_ = std::clamp(oldCur, 0, int(view_.size()) - 1);
    if (view_.empty())
        bof_ = eof_ = true;
}

ClientDataSet::Record* ClientDataSet::currentRecord() const
{
    return cur_ >= 0 && cur_ < int(view_.size()) ? view_[cur_] : nullptr;
}

const QVector<QVariant>* ClientDataSet::currentValues() const
{
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert)
        return &buffer_;
    const Record* r = currentRecord();
    return r ? &r->values : nullptr;
}

// --- navigation -------------------------------------------------------------

void ClientDataSet::checkBrowseMode()
{
    requireActive();
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert) {
        if (modified_)
            post();
        else
            cancel();
    }
}

void ClientDataSet::moveTo(int index)
{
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
    moveTo(std::clamp(recNo, 1, int(view_.size())) - 1);
    bof_ = eof_ = false;
}

bool ClientDataSet::locate(const QString& fieldNames, const QVariantList& values, LocateOptions options)
{
    checkBrowseMode();
    const QStringList names = splitFieldNames(fieldNames);
    if (names.isEmpty() || names.size() != values.size())
        throw DataSetError(QStringLiteral("Locate needs one value for each of the fields '%1'").arg(fieldNames));
    const bool ci = options.testFlag(LocateOption::CaseInsensitive);
    const bool partial = options.testFlag(LocateOption::PartialKey);

    struct Key { int field; QVariant value; bool text; bool impossible; };
    QVector<Key> keys;
    for (int k = 0; k < names.size(); ++k) {
        Key key{requireField(names[k]), values[k], false, false};
        const FieldDef& def = fields_[key.field];
        key.text = def.isText();
        if (!key.text && !key.value.isNull()) {
            try {
                key.value = coerceValue(def, key.value);
            } catch (const DataSetError&) {
                key.impossible = true;   // a value the field cannot hold matches no row
            }
        }
        keys << key;
    }
    for (int row = 0; row < int(view_.size()); ++row) {
        const QVector<QVariant>& v = view_[row]->values;
        bool match = true;
        for (const Key& key : keys) {
            const QVariant& have = v[key.field];
            if (key.impossible) { match = false; break; }
            if (key.value.isNull() || !key.value.isValid()) {
                match = have.isNull();
            } else if (have.isNull()) {
                match = false;
            } else if (key.text) {
                const QString want = key.value.toString();
                const QString got = have.toString();
                const Qt::CaseSensitivity cs = ci ? Qt::CaseInsensitive : Qt::CaseSensitive;
                match = partial ? got.startsWith(want, cs) : got.compare(want, cs) == 0;
            } else {
                match = compareField(fields_[key.field], have, key.value, false) == 0;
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
    const QVector<QVariant>* v = currentValues();
    return v ? v->value(fieldIndex) : QVariant();
}

QVariant ClientDataSet::valueAt(int row, int fieldIndex) const
{
    if (row < 0 || row >= int(view_.size()) || fieldIndex < 0 || fieldIndex >= fields_.size())
        return QVariant();
    if (row == cur_ && state_ == DataSetState::Edit)
        return buffer_.value(fieldIndex);
    return view_[row]->values.value(fieldIndex);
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
    buffer_[fieldIndex] = coerceValue(def, value);
    modified_ = true;
    if (state_ == DataSetState::Edit)
        notifyRecord(cur_);
}

// --- editing ------------------------------------------------------------------

void ClientDataSet::append()
{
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
    if (const Record* r = currentRecord()) {
        const auto it = std::find_if(records_.begin(), records_.end(), [r](const auto& p) { return p.get() == r; });
        insertAt_ = int(it - records_.begin());
    }
    modified_ = false;
    setState(DataSetState::Insert);
}

void ClientDataSet::edit()
{
    requireActive();
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert)
        return;
    if (view_.empty()) {
        append();
        return;
    }
    buffer_ = currentRecord()->values;
    modified_ = false;
    setState(DataSetState::Edit);
}

void ClientDataSet::checkUnique(const QVector<QVariant>& values, const Record* self) const
{
    for (const IndexDef& ix : indexes_) {
        if (!ix.unique)
            continue;
        QVector<int> cols;
        for (const QString& f : ix.fields)
            cols << requireField(f);
        for (const auto& r : records_) {
            if (r.get() == self || r->deleted)
                continue;
            const bool same = std::all_of(cols.begin(), cols.end(), [&](int c) {
                return compareField(fields_[c], r->values[c], values[c], ix.caseInsensitive) == 0;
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
    for (int i = 0; i < fields_.size(); ++i)
        if (fields_[i].calculated)
            values[i] = QVariant();
    CalcRecord rec(*this, values);
    calc_(rec);
}

void ClientDataSet::post()
{
    requireActive();
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert)
        return;
    for (int i = 0; i < fields_.size(); ++i) {
        const FieldDef& f = fields_[i];
        if (f.required && !f.calculated && buffer_[i].isNull())
            throw DataSetError(QStringLiteral("Field '%1' must have a value").arg(f.name));
    }
    Record* self = state_ == DataSetState::Edit ? currentRecord() : nullptr;
    checkUnique(buffer_, self);

    if (state_ == DataSetState::Insert) {
        auto rec = std::make_unique<Record>();
        rec->id = nextId_++;
        rec->values = buffer_;
        calculate(rec->values);
        Record* r = rec.get();
        records_.insert(records_.begin() + std::clamp(insertAt_, 0, int(records_.size())), std::move(rec));
        logChange(r, int(ChangeKind::Inserted), {});
        buffer_.clear();
        modified_ = false;
        setState(DataSetState::Browse);
        placeInView(r);
        bof_ = eof_ = view_.empty();
        notifyData();
        notifyScroll();
        return;
    }

    const QVector<QVariant> before = self->values;
    self->values = buffer_;
    calculate(self->values);
    logChange(self, int(ChangeKind::Modified), before);
    buffer_.clear();
    modified_ = false;
    setState(DataSetState::Browse);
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
    if (state_ == DataSetState::Insert) {
        cancel();
        return;
    }
    cancel();
    Record* r = currentRecord();
    if (!r)
        throw DataSetError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    if (!logChanges_) {
        removeRecord(r);
    } else if (const auto existing = changes_.value(r->id); existing && existing->kind == ChangeKind::Inserted) {
        removeRecord(r);   // an insert that is deleted again leaves nothing to send
    } else {
        if (!existing) {
            auto c = std::make_shared<Change>();
            c->kind = ChangeKind::Deleted;
            c->original = r->values;
            changes_.insert(r->id, c);
            changeOrder_.push_back(r->id);
        } else {
            existing->kind = ChangeKind::Deleted;   // keeps the values from before the edit
        }
        r->deleted = true;
    }
    rebuildView();
    if (view_.empty())
        bof_ = eof_ = true;
    notifyData();
    notifyScroll();
}

void ClientDataSet::removeRecord(Record* r)
{
    const quint64 id = r->id;
    if (changes_.remove(id))
        changeOrder_.erase(std::remove(changeOrder_.begin(), changeOrder_.end(), id), changeOrder_.end());
    view_.erase(std::remove(view_.begin(), view_.end(), r), view_.end());
    records_.erase(std::find_if(records_.begin(), records_.end(), [r](const auto& p) { return p.get() == r; }));
}

void ClientDataSet::logChange(Record* r, int kind, const QVector<QVariant>& before)
{
    if (!logChanges_)
        return;
    const auto existing = changes_.value(r->id);
    if (ChangeKind(kind) == ChangeKind::Inserted) {
        auto c = std::make_shared<Change>();
        c->kind = ChangeKind::Inserted;
        changes_.insert(r->id, c);
        changeOrder_.push_back(r->id);
        return;
    }
    const auto storedSame = [this](const QVector<QVariant>& a, const QVector<QVariant>& b) {
        for (int i = 0; i < fields_.size(); ++i)
            if (!fields_[i].calculated && !sameValue(a.value(i), b.value(i)))
                return false;
        return true;
    };
    if (existing) {
        // An edit after an insert stays an insert; an edit back to the original drops the entry.
        if (existing->kind == ChangeKind::Modified && storedSame(existing->original, r->values)) {
            changes_.remove(r->id);
            changeOrder_.erase(std::remove(changeOrder_.begin(), changeOrder_.end(), r->id), changeOrder_.end());
        }
        return;
    }
    if (storedSame(before, r->values))
        return;
    auto c = std::make_shared<Change>();
    c->kind = ChangeKind::Modified;
    c->original = before;
    changes_.insert(r->id, c);
    changeOrder_.push_back(r->id);
}

// --- change log -----------------------------------------------------------------

Delta ClientDataSet::delta() const
{
    Delta d;
    QVector<int> cols;
    for (int i = 0; i < fields_.size(); ++i)
        if (!fields_[i].calculated && fields_[i].updatable) {
            cols << i;
            d.fields.append(fields_[i]);
        }
    QHash<quint64, const Record*> byId;
    for (const auto& r : records_)
        byId.insert(r->id, r.get());
    const auto project = [&cols](const QVector<QVariant>& all) {
        QVector<QVariant> out;
        out.reserve(cols.size());
        for (int c : cols)
            out << all.value(c);
        return out;
    };
    for (quint64 id : changeOrder_) {
        const Change& c = *changes_.value(id);
        const Record* r = byId.value(id);
        DeltaRow row;
        row.kind = c.kind;
        if (c.kind != ChangeKind::Inserted)
            row.original = project(c.original);
        if (c.kind != ChangeKind::Deleted)
            row.current = project(r->values);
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
    const Record* keep = currentRecord();
    QHash<quint64, Record*> byId;
    for (const auto& r : records_)
        byId.insert(r->id, r.get());
    const std::vector<quint64> order = changeOrder_;
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        const auto c = changes_.value(*it);
        Record* r = byId.value(*it);
        if (!c || !r)
            continue;
        if (c->kind == ChangeKind::Inserted) {
            if (keep == r)
                keep = nullptr;
            removeRecord(r);
            continue;
        }
        r->values = c->original;
        r->deleted = false;
        calculate(r->values);
    }
    changes_.clear();
    changeOrder_.clear();
    rebuildView(keep);
    if (!view_.empty())
        bof_ = eof_ = false;
    notifyData();
    notifyScroll();
}

void ClientDataSet::mergeChangeLog()
{
    records_.erase(std::remove_if(records_.begin(), records_.end(), [](const auto& r) { return r->deleted; }),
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
        for (const auto& r : records_)
            if (!r->deleted) {
                indexes_.append(ix);
                try {
                    checkUnique(r->values, r.get());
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
    if (isActive())
        checkBrowseMode();
    indexName_ = name;
    indexFieldNames_.clear();
    if (isActive()) {
        rebuildView(currentRecord());
        notifyData();
    }
}

void ClientDataSet::setIndexFieldNames(const QString& fieldNames)
{
    const QStringList names = splitFieldNames(fieldNames);
    for (const QString& f : names)
        requireField(f);
    if (isActive())
        checkBrowseMode();
    indexFieldNames_ = names.join(QLatin1Char(';'));
    fieldNamesIndex_ = IndexDef{QString(), names, false, false, false};
    indexName_.clear();
    if (isActive()) {
        rebuildView(currentRecord());
        notifyData();
    }
}

// --- filter and calculated fields -----------------------------------------------

void ClientDataSet::setFilter(RecordFilter filter)
{
    filter_ = std::move(filter);
    if (filtered_ && isActive()) {
        checkBrowseMode();
        rebuildView(currentRecord());
        notifyData();
    }
}

void ClientDataSet::setFiltered(bool on)
{
    if (on == filtered_)
        return;
    if (isActive())
        checkBrowseMode();
    filtered_ = on;
    if (isActive()) {
        rebuildView(currentRecord());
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
    for (auto& r : records_)
        calculate(r->values);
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
    if (disableCount_ > 0) {
        pendingData_ = true;
        return;
    }
    emit dataChanged();
}

void ClientDataSet::notifyRecord(int row)
{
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
    if (disableCount_ == 0 || --disableCount_ > 0)
        return;
    const bool data = std::exchange(pendingData_, false);
    const QList<int> rows = std::exchange(pendingRecords_, {});
    const bool scroll = std::exchange(pendingScroll_, false);
    if (data)
        emit dataChanged();
    else
        for (int row : rows)
            emit recordChanged(row);
    if (scroll)
        emit scrolled();
}

} // namespace prismara::dataset
