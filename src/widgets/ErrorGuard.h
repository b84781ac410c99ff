#pragma once

#include <QObject>

#include <functional>
#include <type_traits>
#include <utility>

namespace tarvonel::widgets {

// The program's one error handler: an error escaping a handler is discarded without a message,
// so the handler simply stops at the step that failed and the program goes on.
void runGuarded(const std::function<void()>& handler) noexcept;

// Connects a signal to a handler entered through the guard, so no exception crosses Qt's event loop.
template <typename Sender, typename Signal, typename Handler>
QMetaObject::Connection connectGuarded(Sender* sender, Signal signal, const QObject* context, Handler handler) {
    return QObject::connect(sender, signal, context, [handler = std::move(handler)](auto&&... args) {
        runGuarded([&] {
            // Like Qt's own connections, a handler may ignore the signal's arguments.
            if constexpr (std::is_invocable_v<const Handler&, decltype(args)...>)
                handler(std::forward<decltype(args)>(args)...);
            else
                handler();
        });
    });
}

} // namespace tarvonel::widgets
