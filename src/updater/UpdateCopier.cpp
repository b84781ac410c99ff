/*
 * Performs one replacing copy and turns whatever it throws into a CopyOutcome, so no exception
 * reaches the caller.
 */
#include "updater/UpdateCopier.h"

#include <cerrno>

#include "platform/Os.h"

namespace tarvonel {

CopyOutcome copyForUpdate(platform::Os& os, const QString& source, const QString& target,
                          const std::atomic<bool>* cancel) {
    try {
        os.copyFileReplacing(source, target, cancel);
        return CopyOutcome::Copied;
    } catch (const OsError& error) {
        // ECANCELED marks a requested stop; other codes are failures.
        return error.code() == ECANCELED ? CopyOutcome::Cancelled : CopyOutcome::Failed;
    } catch (...) {
        return CopyOutcome::Error;
    }
}

} // namespace tarvonel
