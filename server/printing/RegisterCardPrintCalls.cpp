// The wire interface of the card print calls and the admin print password,
// added to TMethodAdmin's class.
#include "platform/rpc/ServerRegistry.h"
#include "server/methods/MethodAdmin.h"
#include "server/printing/RegisterCardPrintCalls.h"

namespace prismara {

// Each entry pairs a wire name and its parameter types with a lambda that unpacks the values by
// position, so the type list, the param indexes and the method's argument order must change
// together.
void RegisterCardPrintCalls(rpc::ServerRegistry& registry, const rpc::ServerClassInfo& methodAdmin)
{
    using rpc::Call;
    using rpc::Value;
    using rpc::Values;
    using T = rpc::ValueType;
    rpc::ServerRegistry::ClassBuilder<TMethodAdmin>(registry, &methodAdmin)
        .method(QStringLiteral("CheckCardPrint"), {T::Text, T::Text, T::Text},
                [](TMethodAdmin& m, Call& c) {
                    // The answer holds one letter per key in the order sent, such as "10P"; an
                    // empty text can mean the call failed.
                    return Values{Value::text(
                        m.CheckCardPrint(c.param(0).toText(), c.param(1).toText(), c.param(2).toText()))};
                })
        .method(QStringLiteral("RecordCardPrint"), {T::Text, T::Double, T::Text},
                [](TMethodAdmin& m, Call& c) {
                    // One key as a number here, unlike the comma-separated key text of
                    // CheckCardPrint.
                    return Values{Value::boolean(
                        m.RecordCardPrint(c.param(0).toText(), c.param(1).toDouble(), c.param(2).toText()))};
                })
        .method(QStringLiteral("SetPrintPassword"), {T::Text}, [](TMethodAdmin& m, Call& c) {
            return Values{Value::boolean(m.SetPrintPassword(c.param(0).toText()))};
        });
}

} // namespace prismara
