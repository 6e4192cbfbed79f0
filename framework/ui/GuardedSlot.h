#pragma once

#include <QString>

#include <cstddef>
#include <exception>
#include <tuple>
#include <type_traits>
#include <utility>

namespace prismara {

// Reports a failure that reached the handler which started a user action:
// nothing for the silent abort; otherwise "<context>: <message>" goes to the
// program log and the message to the error box.
void ReportException(const QString& context, std::exception_ptr error) noexcept;

// Runs fn and reports anything it throws; true when it finished normally.
// Every slot, event handler and timer callback runs its work through this,
// so that no exception ever unwinds through Qt's event loop.
template <class Fn>
bool RunGuarded(const QString& context, Fn&& fn) noexcept
{
    try {
        std::forward<Fn>(fn)();
        return true;
    } catch (...) {
        ReportException(context, std::current_exception());
        return false;
    }
}

namespace detail {

template <class Fn, class Tuple, std::size_t... I>
constexpr bool TakesPrefix(std::index_sequence<I...>)
{
    return std::is_invocable_v<Fn&, std::tuple_element_t<I, Tuple>&...>;
}

// Calls fn with the longest leading run of args that it accepts, as Qt does
// for a slot that takes fewer arguments than its signal.
template <std::size_t N, class Fn, class Tuple>
void CallWithPrefix(Fn& fn, Tuple& args)
{
    if constexpr (TakesPrefix<Fn, Tuple>(std::make_index_sequence<N>{})) {
        [&]<std::size_t... I>(std::index_sequence<I...>) { fn(std::get<I>(args)...); }(std::make_index_sequence<N>{});
    } else if constexpr (N == 0) {
        static_assert(N != 0, "GuardedSlot: the function cannot be called with the signal's arguments");
    } else {
        CallWithPrefix<N - 1>(fn, args);
    }
}

} // namespace detail

// Wraps fn for connect(): the returned functor takes the signal's arguments,
// calls fn with as many of them as it accepts, and reports whatever fn throws.
//   connect(button, &QPushButton::clicked, this, GuardedSlot("Save", [this] { save(); }));
template <class Fn>
auto GuardedSlot(QString context, Fn fn)
{
    return [context = std::move(context), fn = std::move(fn)](auto&&... args) mutable {
        auto arguments = std::forward_as_tuple(std::forward<decltype(args)>(args)...);
        RunGuarded(context, [&] { detail::CallWithPrefix<sizeof...(args)>(fn, arguments); });
    };
}

} // namespace prismara
