// The wire interface of TMethodAdmin: each method with the kinds of its
// parameters, by position; answers are the out values, then the result.
#include "platform/rpc/ServerRegistry.h"
#include "platform/rpc/Session.h"
#include "server/methods/MethodAdmin.h"
#include "server/methods/ProviderCalls.h"
#include "server/printing/RegisterCardPrintCalls.h"

namespace prismara {

namespace {

using rpc::Call;
using rpc::Value;
using rpc::Values;
using T = rpc::ValueType;

// Positions count from zero and follow the list of kinds given at registration.
QString Text(const Call& c, int i) { return c.param(i).toText(); }
qint32 Int(const Call& c, int i) { return c.param(i).toInt32(); }
// A null stream becomes an empty value instead of being left out, so the answer keeps its number
// of values and the client can still read them by position.
Value Stream(const rpc::StreamPtr& s) { return s ? Value::stream(s) : Value(); }

} // namespace

// Builds the class entry as one chain, then adds the calls that share its class info. In each
// entry the list of kinds and the positions read in the handler describe the same parameters, so a
// parameter added, removed or moved has to change in both, and in the client's call. The handlers
// hold no logic of their own: they unpack, call the module and pack the answer.
void RegisterMethodAdmin(rpc::ServerRegistry& registry)
{
    registry
        .addClass<TMethodAdmin>(QStringLiteral("TMethodAdmin"),
                                [](rpc::Session& s) { return std::make_unique<TMethodAdmin>(s); })
        .method(QStringLiteral("Get_Next_ID"), {T::Text, T::Text, T::Text},
                [](TMethodAdmin& m, Call& c) {
                    return Values{Value::int32(m.Get_Next_ID(Text(c, 0), Text(c, 1), Text(c, 2)))};
                })
        .method(QStringLiteral("SetDefaultDesign"), {T::Int32, T::Int32},
                [](TMethodAdmin& m, Call& c) {
                    return Values{Value::boolean(m.SetDefaultDesign(Int(c, 0), Int(c, 1)))};
                })
        .method(QStringLiteral("ErrorMessage"), {},
                [](TMethodAdmin& m, Call&) { return Values{Value::text(m.ErrorMessage())}; })
        .method(QStringLiteral("ErrorMessageCode"), {},
                [](TMethodAdmin& m, Call&) { return Values{Value::int32(m.ErrorMessageCode())}; })
        .method(QStringLiteral("FreeFileList"), {T::Int32},
                [](TMethodAdmin& m, Call& c) { return Values{Value::boolean(m.FreeFileList(Int(c, 0)))}; })
        .method(QStringLiteral("GetVersion"), {},
                [](TMethodAdmin& m, Call&) { return Values{Value::text(m.GetVersion())}; })
        .method(QStringLiteral("SetProviderParams"), {T::Text, T::Text},
                [](TMethodAdmin& m, Call& c) {
                    return Values{Value::boolean(m.SetProviderParams(Text(c, 0), Text(c, 1)))};
                })
        .method(QStringLiteral("SetProviderSQL"), {T::Text, T::Text, T::Text},
                [](TMethodAdmin& m, Call& c) {
                    return Values{Value::boolean(m.SetProviderSQL(Text(c, 0), Text(c, 1), Text(c, 2)))};
                })
        .method(QStringLiteral("RefreshProvider"), {T::Text},
                [](TMethodAdmin& m, Call& c) { return Values{Value::boolean(m.RefreshProvider(Text(c, 0)))}; })
        .method(QStringLiteral("SetProviderSQLEncr"), {T::Text, T::Text, T::Text},
                [](TMethodAdmin& m, Call& c) {
                    // A provider set here can be opened afterwards by the same name with
                    // Provider.Open, as that call searches this module's own provider list.
                    return Values{Value::boolean(m.SetProviderSQLEncr(Text(c, 0), Text(c, 1), Text(c, 2)))};
                })
        .method(QStringLiteral("CloseProvider"), {T::Text},
                [](TMethodAdmin& m, Call& c) { return Values{Value::boolean(m.CloseProvider(Text(c, 0)))}; })
        .method(QStringLiteral("CreateTableSchema"), {T::Text, T::Stream, T::Callback, T::Int32},
                [](TMethodAdmin& m, Call& c) {
                    // Streams and callbacks take up positions like any other parameter, which is
                    // why the number after them is read at 3.
                    return Values{Value::boolean(m.CreateTableSchema(Text(c, 0), c.param(1).toStream(),
                                                                     c.param(2).toCallback(), Int(c, 3)))};
                })
        .method(QStringLiteral("GetTableSchema"), {T::Text, T::Callback, T::Int32},
                [](TMethodAdmin& m, Call& c) {
                    // The value the client gets as index if the method leaves it unset.
                    qint32 index = -1;
                    // The call needs a statement of its own before the answer is built. Braced
                    // values are evaluated from left to right, so a call placed inside the list
                    // would come after index was read, and the client would get -1 each time.
                    const auto s = m.GetTableSchema(Text(c, 0), c.param(1).toCallback(), Int(c, 2), index);
                    // The out value goes first and the result second, the order clients read them
                    // in.
                    return Values{Value::int32(index), Stream(s)};
                })
        .method(QStringLiteral("MigrateTableData"), {T::Text, T::Text, T::Stream, T::Callback, T::Int32},
                [](TMethodAdmin& m, Call& c) {
                    return Values{Value::boolean(m.MigrateTableData(Text(c, 0), Text(c, 1), c.param(2).toStream(),
                                                                    c.param(3).toCallback(), Int(c, 4)))};
                })
        .method(QStringLiteral("UpdateTableSchema"), {T::Text, T::Stream, T::Text, T::Text, T::Callback, T::Int32},
                [](TMethodAdmin& m, Call& c) {
                    // Two texts sit between the stream and the callback here, so the callback is
                    // at 4 and the number at 5; in CreateTableSchema they are at 2 and 3.
                    return Values{Value::boolean(m.UpdateTableSchema(Text(c, 0), c.param(1).toStream(), Text(c, 2),
                                                                     Text(c, 3), c.param(4).toCallback(), Int(c, 5)))};
                })
        .method(QStringLiteral("UpgradeImageToArchive"), {T::Text, T::Callback},
                [](TMethodAdmin& m, Call& c) {
                    return Values{Value::boolean(m.UpgradeImageToArchive(Text(c, 0), c.param(1).toCallback()))};
                })
        .method(QStringLiteral("Update_TableList_Schema"), {T::Text, T::Text, T::Text, T::Text},
                [](TMethodAdmin& m, Call& c) {
                    // The method returns nothing, so the answer is an empty list and a client
                    // learns of a failure only through an error or by asking ErrorMessage.
                    m.Update_TableList_Schema(Text(c, 0), Text(c, 1), Text(c, 2), Text(c, 3));
                    return Values{};
                })
        .method(QStringLiteral("RepairDB"), {T::Int32, T::Callback, T::Boolean},
                [](TMethodAdmin& m, Call& c) {
                    m.RepairDB(Int(c, 0), c.param(1).toCallback(), c.param(2).toBoolean());
                    return Values{};
                })
        .method(QStringLiteral("FixAutoEmpty"), {T::Text, T::Callback, T::Int32},
                [](TMethodAdmin& m, Call& c) {
                    return Values{Value::boolean(m.FixAutoEmpty(Text(c, 0), c.param(1).toCallback(), Int(c, 2)))};
                })
        .method(QStringLiteral("UpdateLogUser"), {T::Int32, T::Int32, T::Int32, T::Text, T::Int16, T::Double},
                [](TMethodAdmin& m, Call& c) {
                    // Position 4 is declared Int16 and position 5 Double, so they are read with
                    // their own accessors and not with Int, which reads an Int32.
                    m.UpdateLogUser(Int(c, 0), Int(c, 1), Int(c, 2), Text(c, 3), c.param(4).toInt16(),
                                    c.param(5).toDouble());
                    return Values{};
                })
        .method(QStringLiteral("DLookup"), {T::Text, T::Text, T::Text},
                [](TMethodAdmin& m, Call& c) {
                    return Values{Value::text(m.DLookup(Text(c, 0), Text(c, 1), Text(c, 2)))};
                })
        .method(QStringLiteral("DCount"), {T::Text, T::Text},
                [](TMethodAdmin& m, Call& c) { return Values{Value::int32(m.DCount(Text(c, 0), Text(c, 1)))}; })
        .method(QStringLiteral("DeleteRecord"), {T::Text, T::Text},
                [](TMethodAdmin& m, Call& c) {
                    return Values{Value::boolean(m.DeleteRecord(Text(c, 0), Text(c, 1)))};
                })
        .method(QStringLiteral("DocCopyOutForPreview"), {T::Int32, T::Int32, T::Text, T::Text, T::Text},
                [](TMethodAdmin& m, Call& c) {
                    qint32 index = -1;
                    // Run before the answer is built, as in GetTableSchema, because it fills
                    // index.
                    const auto s = m.DocCopyOutForPreview(Int(c, 0), Int(c, 1), Text(c, 2), Text(c, 3), Text(c, 4), index);
                    return Values{Value::int32(index), Stream(s)};
                })
        .method(QStringLiteral("DocCheckIn"),
                {T::Int32, T::Int32, T::Text, T::Text, T::Stream, T::Callback, T::Text},
                [](TMethodAdmin& m, Call& c) {
                    // Answers with a text, although DocDelete takes exactly the same kinds in the
                    // same order and answers with a boolean; the two entries cannot be swapped or
                    // merged without changing what clients read.
                    return Values{Value::text(m.DocCheckIn(Int(c, 0), Int(c, 1), Text(c, 2), Text(c, 3),
                                                           c.param(4).toStream(), c.param(5).toCallback(), Text(c, 6)))};
                })
        .method(QStringLiteral("DocDiscard"), {T::Text},
                [](TMethodAdmin& m, Call& c) { return Values{Value::boolean(m.DocDiscard(Text(c, 0)))}; })
        .method(QStringLiteral("DocDelete"), {T::Int32, T::Int32, T::Text, T::Text, T::Stream, T::Callback, T::Text},
                [](TMethodAdmin& m, Call& c) {
                    return Values{Value::boolean(m.DocDelete(Int(c, 0), Int(c, 1), Text(c, 2), Text(c, 3),
                                                             c.param(4).toStream(), c.param(5).toCallback(),
                                                             Text(c, 6)))};
                })
        .method(QStringLiteral("DeleteVlaueLists"), {T::Int32, T::Int32, T::Text},
                [](TMethodAdmin& m, Call& c) {
                    // The name is registered in this spelling, and a client's call has to match
                    // it, so correcting it on one side alone would break the call.
                    return Values{Value::boolean(m.DeleteVlaueLists(Int(c, 0), Int(c, 1), Text(c, 2)))};
                })
        .method(QStringLiteral("DeleteListItem"), {T::Int32, T::Int32},
                [](TMethodAdmin& m, Call& c) {
                    return Values{Value::boolean(m.DeleteListItem(Int(c, 0), Int(c, 1)))};
                })
        .method(QStringLiteral("GetList"), {T::Int32},
                [](TMethodAdmin& m, Call& c) {
                    QString list;
                    // Fills list, so it has to finish before the answer is put together.
                    const bool ok = m.GetList(Int(c, 0), list);
                    // The list is sent along even when the result is false; clients should look at
                    // the second value before they use the first.
                    return Values{Value::text(list), Value::boolean(ok)};
                })
        .method(QStringLiteral("Exec"), {T::Text},
                [](TMethodAdmin& m, Call& c) { return Values{Value::boolean(m.Exec(Text(c, 0)))}; })
        .method(QStringLiteral("CheckIfTableExist"), {T::Text},
                [](TMethodAdmin& m, Call& c) { return Values{Value::boolean(m.CheckIfTableExist(Text(c, 0)))}; })
        .method(QStringLiteral("ListExistingTables"), {},
                [](TMethodAdmin& m, Call&) { return Values{Value::text(m.ListExistingTables())}; })
        .method(QStringLiteral("GetConnectionType"), {},
                [](TMethodAdmin& m, Call&) {
                    bool isAccess = false;
                    // The result tells whether the question could be answered, and isAccess
                    // carries the answer itself; both are booleans, so mixing up their order would
                    // go unnoticed by the kinds.
                    const bool ok = m.GetConnectionType(isAccess);
                    return Values{Value::boolean(isAccess), Value::boolean(ok)};
                })
        .method(QStringLiteral("DocCheckIn_2"), {T::Int32, T::Text, T::Stream, T::Callback},
                [](TMethodAdmin& m, Call& c) {
                    // The short form has no text after the callback: number, text, stream,
                    // callback.
                    return Values{Value::text(
                        m.DocCheckIn_2(Int(c, 0), Text(c, 1), c.param(2).toStream(), c.param(3).toCallback()))};
                })
        .method(QStringLiteral("DocCopyOutForPreview_2"), {T::Int32, T::Text},
                [](TMethodAdmin& m, Call& c) {
                    qint32 index = -1;
                    const auto s = m.DocCopyOutForPreview_2(Int(c, 0), Text(c, 1), index);
                    return Values{Value::int32(index), Stream(s)};
                })
        .method(QStringLiteral("DocCheckIn_1"), {T::Int32, T::Text, T::Text, T::Text, T::Stream, T::Callback, T::Text},
                [](TMethodAdmin& m, Call& c) {
                    // Seven parameters as in DocCheckIn, with stream and callback still at 4 and
                    // 5, but position 1 is a text here and a number there. Copying the handler
                    // from one to the other would read that position as the wrong kind.
                    return Values{Value::text(m.DocCheckIn_1(Int(c, 0), Text(c, 1), Text(c, 2), Text(c, 3),
                                                             c.param(4).toStream(), c.param(5).toCallback(),
                                                             Text(c, 6)))};
                })
        .method(QStringLiteral("DocCopyOutForPreview_1"), {T::Int32, T::Text, T::Text, T::Text, T::Text},
                [](TMethodAdmin& m, Call& c) {
                    qint32 index = -1;
                    // The fifth parameter is the text at 4, and index comes last as an out
                    // argument that is not among the wire parameters.
                    const auto s =
                        m.DocCopyOutForPreview_1(Int(c, 0), Text(c, 1), Text(c, 2), Text(c, 3), Text(c, 4), index);
                    return Values{Value::int32(index), Stream(s)};
                });

    // Any method of the class would serve, as only its class info is wanted. The lookup works by
    // the registered name and only after the chain above has run, so renaming GetVersion there
    // means changing this line too.
    const rpc::MethodInfo* any = registry.find(QStringLiteral("TMethodAdmin.GetVersion"));
    // Passed by reference to the registry's own entry, whose address the provider handlers keep
    // for later calls.
    RegisterProviderCalls(registry, *any->serverClass);
    RegisterCardPrintCalls(registry, *any->serverClass);
}

} // namespace prismara
