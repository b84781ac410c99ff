#pragma once

namespace tarvonel {

// How paths are spelled: with "\" and drive letters (the Windows form of the stored lists), or
// with "/" alone, where ":" and drive letters mean nothing.
enum class PathStyle { Windows, Posix };

// The style of the system the program was built for (CMake picks its definition).
PathStyle nativePathStyle();

} // namespace tarvonel
