#include "widgets/ErrorGuard.h"

namespace tarvonel::widgets {

void runGuarded(const std::function<void()>& handler) noexcept {
    try {
        handler();
    } catch (...) {
        // Discarded on purpose: the user is told only through the message boxes of the handlers.
    }
}

} // namespace tarvonel::widgets
