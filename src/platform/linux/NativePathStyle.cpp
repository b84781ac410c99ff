/*
 * Picks "/" paths for the Linux build of the program.
 */
#include "platform/PathStyle.h"

namespace tarvonel {

PathStyle nativePathStyle() {
    return PathStyle::Posix;
}

} // namespace tarvonel
