/*
 * Keeps the callable methods under lower-case names and carries a call from its name to its
 * answer. Registration fills the table; afterwards resolve finds a method and asks the guard, and
 * execute fits the parameters, fetches the session's instance and invokes the method. Execute does
 * not ask the guard, so callers must go through resolve first. Nothing here locks, so registration
 * has to be over before session threads read the table.
 */
#include "platform/rpc/ServerRegistry.h"

#include "platform/rpc/RpcError.h"
#include "platform/rpc/Session.h"

#include <limits>

namespace prismara::rpc {

const Value& Call::param(int ordinal) const
{
    if (ordinal < 0 || ordinal >= m_params.size())
        throw RpcError(QStringLiteral("%1: no parameter %2").arg(m_method).arg(ordinal));
    return m_params[ordinal];
}

const ServerClassInfo* ServerRegistry::addClassInfo(const QString& name,
                                                    std::function<std::shared_ptr<void>(Session&)> create)
{
    auto info = std::make_shared<ServerClassInfo>(ServerClassInfo{name, std::move(create)});
    // The list shares ownership, so the raw pointer returned stays valid for the registry's
    // lifetime, even when the list grows.
    m_classes.append(info);
    return info.get();
}

void ServerRegistry::addMethod(const ServerClassInfo* cls, const QString& name, QList<ValueType> params,
                               std::function<Values(void*, Call&)> invoke)
{
    auto info = std::make_shared<MethodInfo>();
    info->name = cls->name + QLatin1Char('.') + name;
    info->serverClass = cls;
    info->params = std::move(params);
    info->invoke = std::move(invoke);
    // A later name that differs only in letter case replaces the earlier entry.
    m_methods.insert(info->name.toLower(), info);
}

void ServerRegistry::addBuiltin(const QString& fullName, QList<ValueType> params, MethodHandler handler)
{
    auto info = std::make_shared<MethodInfo>();
    info->name = fullName;
    info->params = std::move(params);
    // With serverClass left null, execute passes a null instance, which this wrapper ignores.
    info->invoke = [h = std::move(handler)](void*, Call& call) { return h(call); };
    m_methods.insert(fullName.toLower(), info);
}

const MethodInfo* ServerRegistry::find(const QString& fullName) const
{
    const auto it = m_methods.constFind(fullName.toLower());
    return it == m_methods.cend() ? nullptr : it->get();
}

const MethodInfo& ServerRegistry::resolve(Session& session, const QString& fullName) const
{
    const MethodInfo* method = find(fullName);
    if (!method)
        throw RpcError(QStringLiteral("Method %1 not found").arg(fullName));
    if (m_guard) {
        // The guard gets the registered spelling, not the client's, so it can compare names
        // exactly.
        const QString refusal = m_guard(session, method->name);
        if (!refusal.isEmpty())
            throw RpcError(refusal);
    }
    return *method;
}

Values ServerRegistry::conform(const MethodInfo& method, Values params)
{
    if (params.size() != method.params.size())
        throw RpcError(QStringLiteral("%1 takes %2 parameters, not %3")
                           .arg(method.name)
                           .arg(method.params.size())
                           .arg(params.size()));
    for (int i = 0; i < params.size(); ++i) {
        const ValueType want = method.params[i];
        Value& v = params[i];
        if (v.type() == want)
            continue;
        const bool optional = want == ValueType::Stream || want == ValueType::Callback;
        if (v.isNull() && optional)
            continue;
        // An Int16 7 becomes 7.0 for a Double parameter, but a Double for an Int32 is refused. The
        // empty error only jumps to the catch, where v still has its original type for the
        // message.
        try {
            if (want == ValueType::Int32 && v.type() == ValueType::Int16)
                v = Value::int32(v.toInt32());
            else if (want == ValueType::Int16 && v.type() == ValueType::Int32)
                v = Value::int16(v.toInt16());
            else if (want == ValueType::Double && (v.type() == ValueType::Int32 || v.type() == ValueType::Int16))
                v = Value::real(v.toDouble());
            else
                throw RpcError(QString());
        } catch (const RpcError&) {
            throw RpcError(QStringLiteral("%1: parameter %2 must be %3, not %4")
                               .arg(method.name)
                               .arg(i)
                               .arg(valueTypeName(want), valueTypeName(v.type())));
        }
    }
    return params;
}

Values ServerRegistry::execute(Session& session, const MethodInfo& method, Values params, const LogSink& log) const
{
    // Outside the try, so a parameter mismatch reaches the caller without being logged here.
    Call call(session, method.name, conform(method, std::move(params)));
    QString failure;
    try {
        // Inside the try, so a failing class factory is logged and reported like a failing method.
        void* instance = method.serverClass ? session.instanceOf(*method.serverClass) : nullptr;
        return method.invoke(instance, call);
    } catch (const RpcError& e) {
        failure = e.message();
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = QStringLiteral("Unknown error in %1").arg(method.name);
    }
    if (log)
        log(QStringLiteral("ServerError") + failure);
    // Subclasses such as TransportError also leave as plain RpcError; only their text survives.
    throw RpcError(failure);
}

QStringList ServerRegistry::methodNames() const
{
    QStringList names;
    for (const auto& m : m_methods)
        names.append(m->name);
    names.sort();
    return names;
}

} // namespace prismara::rpc
