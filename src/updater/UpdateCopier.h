#pragma once

#include <QString>

#include <atomic>
#include <optional>

namespace tarvonel {

namespace platform {
class Os;
}

// How one copy of the update pass ended.
enum class CopyOutcome {
    Copied,    // the target now holds the source's content and date
    Failed,    // the system refused; the old target is intact
    Error,     // something unexpected went wrong inside the copy step
    Cancelled, // stopped on request (the window closing); the old target is intact
};

// Copies `source` over `target` and says how it went; never throws. `cancel`, when given, may be
// set from another thread to stop the copy between two chunks.
CopyOutcome copyForUpdate(platform::Os& os, const QString& source, const QString& target,
                          const std::atomic<bool>* cancel = nullptr);

// Does the copies of an update pass, either at once or elsewhere.
class UpdateCopier {
public:
    virtual ~UpdateCopier() = default;
    // The outcome when the copy was done at once; nothing when it runs elsewhere, in which case its
    // end is handed to the pass's copyEnded later, on the pass's thread.
    virtual std::optional<CopyOutcome> start(const QString& source, const QString& target) = 0;
};

// Copies at once, on the caller's thread.
class CopyInPlace final : public UpdateCopier {
public:
    explicit CopyInPlace(platform::Os& os) : os_(os) {}
    std::optional<CopyOutcome> start(const QString& source, const QString& target) override {
        return copyForUpdate(os_, source, target);
    }

private:
    platform::Os& os_;
};

} // namespace tarvonel
