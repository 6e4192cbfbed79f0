#pragma once

#include "platform/rpc/Value.h"

#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

namespace prismara::rpc {

class Session;

// One remote call as the method sees it.
class Call {
public:
    Call(Session& session, QString method, Values params)
        : m_session(session), m_method(std::move(method)), m_params(std::move(params)) {}

    Session& session() const { return m_session; }
    const QString& method() const { return m_method; }  // "Class.Method"
    const Values& params() const { return m_params; }
    // The parameter at an ordinal; a missing one raises RpcError.
    const Value& param(int ordinal) const;

private:
    Session& m_session;
    QString m_method;
    Values m_params;
};

// The answer of a method: its out values in order, then its result (if any).
using MethodHandler = std::function<Values(Call&)>;

// Refuses a call by returning the error text, allows it by returning an
// empty text. The server uses it to require a login.
using CallGuard = std::function<QString(Session& session, const QString& method)>;

using LogSink = std::function<void(const QString& line)>;

struct ServerClassInfo {
    QString name;
    std::function<std::shared_ptr<void>(Session&)> create;
};

struct MethodInfo {
    QString name;                   // "Class.Method" as registered
    const ServerClassInfo* serverClass = nullptr;  // null for built-in calls
    QList<ValueType> params;        // declared parameter kinds, by position
    std::function<Values(void* instance, Call&)> invoke;
};

// The server classes and their methods. Filled before the server starts,
// then shared read-only by every session thread.
class ServerRegistry {
public:
    template <class T>
    class ClassBuilder {
    public:
        ClassBuilder(ServerRegistry& registry, const ServerClassInfo* info) : m_registry(registry), m_info(info) {}

        ClassBuilder& method(const QString& name, QList<ValueType> params,
                             std::function<Values(T&, Call&)> handler)
        {
            m_registry.addMethod(m_info, name, std::move(params),
                                 [h = std::move(handler)](void* instance, Call& call) {
                                     return h(*static_cast<T*>(instance), call);
                                 });
            return *this;
        }

    private:
        ServerRegistry& m_registry;
        const ServerClassInfo* m_info;
    };

    // A server class with session life cycle: each session gets its own
    // instance, made by the factory on the session's thread at the first
    // call of one of its methods, and destroyed there when the session ends.
    template <class T>
    ClassBuilder<T> addClass(const QString& className, std::function<std::unique_ptr<T>(Session&)> factory)
    {
        auto create = [f = std::move(factory)](Session& s) -> std::shared_ptr<void> {
            return std::shared_ptr<T>(f(s));
        };
        return ClassBuilder<T>(*this, addClassInfo(className, std::move(create)));
    }

    // A call that belongs to no class instance, for example "Provider.Open".
    void addBuiltin(const QString& fullName, QList<ValueType> params, MethodHandler handler);

    void setCallGuard(CallGuard guard) { m_guard = std::move(guard); }

    // Tells whether a session has logged in. Sessions that have not get small
    // budgets (streams, bodies, idle time); without a check every session
    // counts as logged in.
    void setSignedInCheck(std::function<bool(Session&)> check) { m_signedIn = std::move(check); }
    bool isAnonymous(Session& session) const { return m_signedIn && !m_signedIn(session); }
    bool tracksSignIn() const { return bool(m_signedIn); }

    // Names the user a signed-in session belongs to, so that one user's
    // sessions can be kept to a share of the worker threads. Without it, or
    // for an empty name, the session counts as nobody's.
    void setOwnerOf(std::function<QString(Session&)> owner) { m_owner = std::move(owner); }
    QString ownerOf(Session& session) const { return m_owner ? m_owner(session) : QString(); }

    // The method of a call name (letter case ignored), or null.
    const MethodInfo* find(const QString& fullName) const;

    // Looks the method up and asks the guard; raises RpcError with the text
    // the client gets when the call is unknown or refused.
    const MethodInfo& resolve(Session& session, const QString& fullName) const;

    // Checks the parameters against the declared kinds (integers of the other
    // width and numbers for Double are converted; Null stands for an absent
    // stream or callback) and raises RpcError when they do not fit.
    static Values conform(const MethodInfo& method, Values params);

    // Runs a resolved method on the calling (session) thread. Exceptions
    // that escape the method are logged as "ServerError" + message and
    // raised again as RpcError.
    Values execute(Session& session, const MethodInfo& method, Values params, const LogSink& log) const;

    QStringList methodNames() const;

private:
    const ServerClassInfo* addClassInfo(const QString& name, std::function<std::shared_ptr<void>(Session&)> create);
    void addMethod(const ServerClassInfo* cls, const QString& name, QList<ValueType> params,
                   std::function<Values(void*, Call&)> invoke);

    QList<std::shared_ptr<ServerClassInfo>> m_classes;
    QHash<QString, std::shared_ptr<MethodInfo>> m_methods;  // key: lower-case name
    CallGuard m_guard;
    std::function<bool(Session&)> m_signedIn;
    std::function<QString(Session&)> m_owner;
};

} // namespace prismara::rpc
