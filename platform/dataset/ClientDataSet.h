#pragma once
#include "platform/dataset/Delta.h"
#include "platform/dataset/FieldDef.h"
#include "platform/dataset/TypedColumn.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <vector>

namespace prismara::dataset {

class ClientDataSet;

enum class DataSetState { Inactive, Browse, Edit, Insert };

enum class LocateOption { CaseInsensitive = 0x1, PartialKey = 0x2 };
Q_DECLARE_FLAGS(LocateOptions, LocateOption)

struct IndexDef {
    QString name;
    QStringList fields;
    bool descending = false;
    bool unique = false;
    bool caseInsensitive = false;
};

// Read access to one record of a dataset (for filters and calculations).
class RecordRef {
public:
    RecordRef(const ClientDataSet& dataSet, const QVector<QVariant>& values) : ds_(dataSet), values_(&values) {}
    QVariant value(const QString& fieldName) const;
    QVariant value(int fieldIndex) const;

private:
    friend class ClientDataSet;
    // A stored row, its values made only when asked for.
    RecordRef(const ClientDataSet& dataSet, quint32 slot) : ds_(dataSet), slot_(slot) {}

    const ClientDataSet& ds_;
    const QVector<QVariant>* values_ = nullptr;
    quint32 slot_ = 0;
};

// Access to a record being calculated: stored fields read, calculated fields written.
class CalcRecord {
public:
    CalcRecord(const ClientDataSet& dataSet, QVector<QVariant>& values) : ds_(dataSet), values_(values) {}
    QVariant value(const QString& fieldName) const;
    void setValue(const QString& fieldName, const QVariant& value);

private:
    const ClientDataSet& ds_;
    QVector<QVariant>& values_;
};

using CalcFieldsHandler = std::function<void(CalcRecord&)>;
using RecordFilter = std::function<bool(const RecordRef&)>;

// An in-memory table with a current record, edit states, indexes, a filter
// and a change log that yields the delta sent back to a provider.
class ClientDataSet : public QObject {
    Q_OBJECT
public:
    explicit ClientDataSet(QObject* parent = nullptr);
    ~ClientDataSet() override;

    // --- structure -------------------------------------------------------
    void addField(const FieldDef& field);   // only while inactive
    void setFields(const QList<FieldDef>& fields);
    const QList<FieldDef>& fields() const { return fields_; }
    int fieldCount() const { return int(fields_.size()); }
    int fieldIndex(const QString& name) const;                // -1 when missing; ignores case
    const FieldDef& fieldDef(const QString& name) const;      // throws when missing
    QVariantMap& params() { return params_; }                 // datapacket PARAMS attributes
    const QVariantMap& params() const { return params_; }

    // Opens an empty dataset with the defined fields.
    void createDataSet();
    // Replaces the stored fields (calculated ones are kept after them), drops
    // indexes that no longer fit, and opens the dataset empty: used before a load.
    void openWithFields(const QList<FieldDef>& storedFields);
    void close();                                             // keeps the fields, drops the rows
    bool isActive() const { return state_ != DataSetState::Inactive; }
    DataSetState state() const { return state_; }

    // Bulk load without change log (datapackets, providers): beginLoad, rows, endLoad.
    void beginLoad();
    void loadRow(const QVector<QVariant>& values);            // values of the stored fields, in order
    void endLoad();
    // Drops every row and the change log; the dataset stays open.
    void emptyDataSet();

    // --- navigation ------------------------------------------------------
    void first();
    void last();
    void next();
    void prior();
    bool bof() const { return bof_; }
    bool eof() const { return eof_; }
    bool isEmpty() const { return view_.empty(); }
    int recordCount() const { return int(view_.size()); }
    int recNo() const { return cur_ + 1; }                    // 1-based, 0 when empty
    void setRecNo(int recNo);
    bool locate(const QString& fieldNames, const QVariantList& values, LocateOptions options = {});

    // --- values ----------------------------------------------------------
    QVariant value(const QString& fieldName) const;
    QVariant value(int fieldIndex) const;
    void setValue(const QString& fieldName, const QVariant& value);
    void setValue(int fieldIndex, const QVariant& value);
    bool isNull(const QString& fieldName) const { return value(fieldName).isNull(); }
    // A visible row's value without moving the cursor (for views).
    QVariant valueAt(int row, int fieldIndex) const;

    // --- editing ---------------------------------------------------------
    void append();
    void insert();
    void edit();
    void post();
    void cancel();
    void deleteRecord();
    bool isModified() const { return modified_; }

    // --- indexes ---------------------------------------------------------
    void addIndex(const IndexDef& index);
    void deleteIndex(const QString& name);
    const QList<IndexDef>& indexes() const { return indexes_; }
    void setIndexName(const QString& name);                   // "" = natural order
    QString indexName() const { return indexName_; }
    void setIndexFieldNames(const QString& fieldNames);       // "A;B" ascending; "" = natural order
    QString indexFieldNames() const { return indexFieldNames_; }

    // --- filter and calculated fields -----------------------------------
    void setFilter(RecordFilter filter);
    void setFiltered(bool on);
    bool isFiltered() const { return filtered_; }
    void setCalcFieldsHandler(CalcFieldsHandler handler);
    void refreshCalcFields();

    // --- change log ------------------------------------------------------
    void setLogChanges(bool on) { logChanges_ = on; }
    bool logChanges() const { return logChanges_; }
    int changeCount() const { return int(changeOrder_.size()); }
    Delta delta() const;
    void cancelUpdates();
    void mergeChangeLog();

    // --- controls --------------------------------------------------------
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return disableCount_ > 0; }

    // Stored (non-calculated) fields, in order; rows of the natural order.
    QList<FieldDef> storedFields() const;
    int naturalRowCount() const;
    // Visits the rows in natural (insertion) order with the stored values only.
    void forEachNaturalRow(const std::function<void(const QVector<QVariant>&)>& visit) const;

signals:
    void stateChanged(prismara::dataset::DataSetState state);
    void dataChanged();            // rows added, removed, reordered or reloaded
    void recordChanged(int row);   // the values of one visible row changed (0-based)
    void scrolled();               // the current record moved

private:
    friend class RecordRef;
    friend class PacketLoader;
    // A row's place in the columns; it never moves while the rows are loaded.
    using Slot = quint32;
    static constexpr Slot kNoSlot = ~Slot(0);
    struct Change;

    void requireActive() const;
    void requireBrowse(const char* what) const;
    void checkBrowseMode();
    void resetRows();
    Slot currentSlot() const;
    int requireField(const QString& name) const;
    QVector<QVariant> rowValues(Slot slot) const;
    void storeRow(Slot slot, const QVector<QVariant>& values);
    Slot addSlot();
    // Takes the stored fields' columns of a finished load, in stored-field order.
    void adoptColumns(std::vector<TypedColumn>&& stored, qsizetype rows);
    void rebuildView(Slot keep = kNoSlot);
    void placeInView(Slot slot);
    bool passesFilter(Slot slot) const;
    std::function<bool(Slot, Slot)> indexOrder(const IndexDef& ix) const;
    const IndexDef* activeIndex() const;
    void checkUnique(const QVector<QVariant>& values, Slot self) const;
    void calculate(QVector<QVariant>& values) const;
    void calculate(Slot slot);
    void setState(DataSetState s);
    void moveTo(int index);
    void notifyData();
    void notifyRecord(int row);
    void notifyScroll();
    void logChange(Slot slot, int kind, const QVector<QVariant>& before);
    void removeRecord(Slot slot);

    QList<FieldDef> fields_;
    QVariantMap params_;
    std::vector<TypedColumn> columns_;               // one per field (calculated ones too), by slot
    std::vector<quint8> deleted_;                    // by slot: deleted, kept for cancelUpdates
    std::vector<Slot> records_;                      // natural order
    std::vector<Slot> view_;                         // visible rows in index order
    int cur_ = -1;
    bool bof_ = true;
    bool eof_ = true;
    DataSetState state_ = DataSetState::Inactive;
    QVector<QVariant> buffer_;                       // edit/insert buffer
    bool modified_ = false;
    int insertAt_ = -1;                              // natural position of a record being inserted
    bool loading_ = false;

    QList<IndexDef> indexes_;
    QString indexName_;
    QString indexFieldNames_;
    IndexDef fieldNamesIndex_;

    RecordFilter filter_;
    bool filtered_ = false;
    CalcFieldsHandler calc_;
    bool hasCalcFields_ = false;

    bool logChanges_ = true;
    QHash<quint64, std::shared_ptr<Change>> changes_;
    std::vector<quint64> changeOrder_;

    int disableCount_ = 0;
    bool pendingData_ = false;
    bool pendingScroll_ = false;
    QList<int> pendingRecords_;
};

} // namespace prismara::dataset

Q_DECLARE_OPERATORS_FOR_FLAGS(prismara::dataset::LocateOptions)
