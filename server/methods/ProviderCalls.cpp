/*
 * Client datasets are served here over rpc: a provider's rows go out as a packet, a delta comes
 * back to be applied, and the audit log has an opening call of its own. A provider call finds the
 * session's TMethodAdmin, and PrepareProvider then stores the provider's settled SQL in the
 * session's provider data, from which both opening and applying work. Opening has two phases: the
 * checks run while the call is answered, the query when the stream is produced, so the producer
 * carries its own copies of what it needs. Two helpers look for a column in a finished packet or
 * take it out.
 */
#include "server/methods/ProviderCalls.h"
#include "framework/data/Tx11ProviderList.h"
#include "platform/dataset/DataSetError.h"
#include "platform/dataset/WirePacket.h"
#include "platform/dataset/provider/ProviderQuery.h"
#include "platform/dataset/provider/ProviderSession.h"
#include "platform/rpc/RpcError.h"
#include "platform/rpc/ServerRegistry.h"
#include "platform/rpc/Session.h"
#include "platform/sql/PgExtendedDriver.h"
#include "platform/sql/SqlDialect.h"
#include "server/core/ClientSql.h"
#include "server/core/DataModule.h"
#include "server/core/OwnRecords.h"
#include "server/core/TableRights.h"
#include "server/core/SessionUser.h"
#include "server/security/UserLogQuery.h"
#include "server/methods/ExceptionText.h"
#include "server/methods/MethodAdmin.h"
#include "server/methods/StreamCopy.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborStreamReader>
#include <QCborValue>

namespace prismara {

namespace {

// The password column of secUsers never reaches a client.
const QString kSecretColumn = QStringLiteral("User_pass");

using rpc::Value;
using rpc::Values;
using T = rpc::ValueType;

// The cast holds only while cls is the info under which TMethodAdmin was registered; the info of
// another class would make the result undefined.
TMethodAdmin& ModuleOf(rpc::Call& call, const rpc::ServerClassInfo& cls)
{
    return *static_cast<TMethodAdmin*>(call.session().instanceOf(cls));
}

// Hands the provider's current SQL (its markers filled from the defaults
// when the client never set them) to the session's provider data.
void PrepareProvider(TMethodAdmin& module, const QString& name)
{
    TMethodAdmin::EnsureConnected();
    Tx11ProviderItem* item = module.Provs().Find(name);
    if (!item)
        throw rpc::RpcError(QStringLiteral("Provider '%1' not found").arg(name));
    QString sql = item->CommandText();
    if (HasProviderMarkers(sql))
        sql = FillProviderTemplate(sql, item->DefaultValues());
    // Trimmed for the test only: a text of nothing but blanks counts as no SQL, while a real one
    // is stored with its spacing.
    if (sql.trimmed().isEmpty())
        throw rpc::RpcError(QStringLiteral("Provider '%1' has no SQL text").arg(name));
    // OpenPacket reads this text back with providerSql, so PrepareProvider has to run before it.
    module.ProviderData().setProviderSql(name, sql);
}

// What a producer throws, as the client reads it.
template <class Work>
void RunProduced(Work&& work)
{
    // Run cannot cover a producer, since it has returned by the time the stream is written; the
    // same translation is therefore repeated inside the stream.
    try {
        work();
    } catch (const rpc::RpcError&) {
        // Caught ahead of the general case so that a refusal already worded for the client keeps
        // its text.
        throw;
    } catch (const std::exception& e) {
        throw rpc::RpcError(ExceptionText(e));
    }
}

// A packet past the bound on a result's bytes fails whole: the client gets
// the refusal, never a dataset cut short.
template <class Write>
void WriteCappedPacket(QIODevice& out, Write&& write)
{
    // Zero or a negative limit means no bound, and the packet is then written straight to the
    // device.
    const qint64 limit = ClientResultLimitBytes();
    if (limit <= 0) {
        write(out);
        return;
    }
    const QString refusal = sql::ResultLimitText(limit);
    CappedWriter capped(out, limit, refusal);
    try {
        write(capped);
    } catch (const std::exception& e) {
        // On PostgreSQL the rows' own bound may have been passed first.
        if (capped.passedLimit() || ExceptionText(e).contains(refusal))
            throw rpc::RpcError(refusal);
        // Failures that have nothing to do with the bound keep their own type and text for
        // RunProduced to translate.
        throw;
    }
}

// The packet goes to the client as the query reads it, in chunks: no size of
// dataset is held whole, in memory or in a file. The read rule covers the
// reading of every row, and the secret column is left out of the packet.
rpc::Value OpenPacket(TMethodAdmin& module, const QString& name)
{
    PrepareProvider(module, name);
    const TzSecUserInfo user = RequireSessionUser(module.session());
    QSqlDatabase db = DM().Conn.database();
    // Only card list providers get the rule on own records, which is applied to the stored text
    // before the dialect is adapted.
    const QString text = IsCardListProvider(name)
                             ? OwnRecordsRule(name, module.ProviderData().providerSql(name), user,
                                              TableKinds::Read(DM().Conn))
                             : module.ProviderData().providerSql(name);
    const QString select = sql::DialectForDriver(db.driverName()).adaptSql(text);
    // The check is made on the adapted text because that is the exact text the producer runs; a
    // change to the text after this point would go unchecked.
    RequireSingleStatement(DM().Conn, select);
    // User and text are captured by value: the locals of OpenPacket are gone when the producer
    // runs. The connection is looked up anew inside it.
    return rpc::Value::producedStream([user, select](QIODevice& out) {
        RunProduced([&] {
            RunClientRead(DM().Conn, user, [&] {
                QSqlDatabase db = DM().Conn.database();
                WriteCappedPacket(out, [&](QIODevice& packet) {
                    // The empty braces stand where UserLog.Open passes its bind values; a
                    // provider's text is run without any.
                    dataset::writeQueryPacket(db, select, &packet, dataset::catalogueTableInfo, {}, {kSecretColumn});
                });
            });
        });
    });
}

template <class Work>
Values Run(Work&& work)
{
    try {
        return work();
    } catch (const rpc::RpcError&) {
        throw;
    } catch (const std::exception& e) {
        throw rpc::RpcError(ExceptionText(e));
    }
}

} // namespace

// Entries are decoded one at a time from the stream, and the device's position is not put back, so
// a caller that needs the packet afterwards has to seek back itself.
bool PacketHasColumn(QIODevice& packet, const QString& column)
{
    // The map's fields come before its rows: read entries up to the fields and
    // never touch a row.
    QCborStreamReader reader(&packet);
    // An empty device or a packet that is not a map counts as not having the column.
    if (!reader.isMap() || !reader.enterContainer())
        return false;
    while (reader.lastError() == QCborError::NoError && reader.hasNext()) {
        const QString key = QCborValue::fromCbor(reader).toString();
        if (key == QLatin1String("rows"))
            return false;
        // The value is decoded even for entries of no interest, because that is what moves the
        // reader on to the next key.
        const QCborValue value = QCborValue::fromCbor(reader);
        if (key != QLatin1String("fields"))
            continue;
        for (const QCborValue& field : value.toArray())
            if (field.toMap().value(QStringLiteral("name")).toString().compare(column, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }
    // Reached when the map ends, or the data breaks off, before any fields were seen.
    return false;
}

// Decodes the whole packet in memory, rows included, unlike PacketHasColumn.
QByteArray DropPacketColumn(const QByteArray& packet, const QString& column)
{
    QCborMap map = QCborValue::fromCbor(packet).toMap();
    const QCborArray fields = map.value(QStringLiteral("fields")).toArray();
    qsizetype at = -1;
    for (qsizetype i = 0; i < fields.size(); ++i)
        if (fields.at(i).toMap().value(QStringLiteral("name")).toString().compare(column, Qt::CaseInsensitive) == 0)
            at = i;
    // The original bytes go back without being encoded again, also when they do not decode to a
    // map, since the field list is then empty.
    if (at < 0)
        return packet;
    QCborArray keptFields = fields;
    keptFields.removeAt(at);
    QCborArray rows;
    // Values are matched to fields by position, so the same index leaves every row: with fields
    // id, User_pass, name the index is 1, and the row 7, x, Ann becomes 7, Ann.
    for (const QCborValue& row : map.value(QStringLiteral("rows")).toArray()) {
        QCborArray values = row.toArray();
        // A row too short to reach the column is kept as it is.
        if (at < values.size())
            values.removeAt(at);
        rows.append(values);
    }
    // Inserting under an existing key replaces its value, so the packet's other entries survive.
    map.insert(QStringLiteral("fields"), keptFields);
    map.insert(QStringLiteral("rows"), rows);
    return QCborValue(map).toCbor();
}

void RegisterProviderCalls(rpc::ServerRegistry& registry, const rpc::ServerClassInfo& methodAdmin)
{
    // The handlers keep this pointer, so the class info must outlive the registration.
    const rpc::ServerClassInfo* cls = &methodAdmin;
    // Both names share one handler: a refresh runs the whole query again, and the request bytes
    // are not looked at.
    for (const char* name : {"Provider.Open", "Provider.Refresh"}) {
        registry.addBuiltin(QString::fromLatin1(name), {T::Text, T::Bytes}, [cls](rpc::Call& c) {
            return Run([&] { return Values{OpenPacket(ModuleOf(c, *cls), c.param(0).toText())}; });
        });
    }
    // The delta comes as a stream: edited photos kept as blobs can make it
    // larger than one frame.
    registry.addBuiltin(QStringLiteral("Provider.Apply"), {T::Text, T::Stream}, [cls](rpc::Call& c) {
        TMethodAdmin& module = ModuleOf(c, *cls);
        const QString name = c.param(0).toText();
        return Run([&] {
            const rpc::StreamPtr upload = c.param(1).toStream();
            if (!upload)
                throw rpc::RpcError(QStringLiteral("Provider.Apply needs a delta."));
            const QByteArray packet = upload->readAll();
            const dataset::Delta delta = dataset::decodeDelta(packet);
            // The delta is decoded here only for this check; apply gets the raw packet. The column
            // is refused as soon as the delta lists it, whether or not its value changed.
            for (const dataset::FieldDef& f : delta.fields)
                if (f.name.compare(kSecretColumn, Qt::CaseInsensitive) == 0)
                    throw rpc::RpcError(QStringLiteral("The column %1 cannot be changed through a provider.")
                                            .arg(kSecretColumn));
            // Comes after the check, so a refused delta leaves the provider data untouched.
            PrepareProvider(module, name);
            try {
                return Values{Value::int32(module.ProviderData().apply(name, packet))};
            } catch (const std::exception& e) {
                // The error is noted in the module as well as thrown on, where Run turns it into
                // the client's text.
                module.ProvsUpdateError(1, ExceptionText(e));
                throw;
            }
        });
    });
    // The audit log, by typed filters only (server/security/UserLogQuery.h).
    registry.addBuiltin(QStringLiteral("UserLog.Open"), {T::Int32, T::Int32, T::Int32, T::Int32, T::Double},
                        [](rpc::Call& c) {
                            return Run([&] {
                                TMethodAdmin::EnsureConnected();
                                UserLogFilter filter;
                                filter.userId = c.param(0).toInt32();
                                filter.dateFrom = c.param(1).toInt32();
                                filter.dateTo = c.param(2).toInt32();
                                filter.tableId = c.param(3).toInt32();
                                filter.autoNo = c.param(4).toDouble();
                                // An empty refusal means the user may read with this filter; it is
                                // settled before any stream is handed out.
                                const QString refusal = UserLogRefusal(RequireSessionUser(c.session()), filter);
                                if (!refusal.isEmpty())
                                    throw rpc::RpcError(refusal);
                                return Values{Value::producedStream([filter](QIODevice& out) {
                                    RunProduced([&] {
                                        QSqlDatabase db = DM().Conn.database();
                                        // The filter's values are bound as parameters and never
                                        // become part of the SQL text.
                                        dataset::writeQueryPacket(db, DM().Conn.AdaptSQL(UserLogSelect()), &out,
                                                                  dataset::catalogueTableInfo,
                                                                  UserLogValues(filter));
                                    });
                                })};
                            });
                        });
    registry.addBuiltin(QStringLiteral("Provider.Close"), {T::Text, T::Bytes}, [cls](rpc::Call& c) {
        return Run([&] {
            TMethodAdmin& module = ModuleOf(c, *cls);
            module.ProviderData().close(c.param(0).toText());
            return Values{};
        });
    });
}

} // namespace prismara
