#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace tarvonel {

// Process and module IDs as the lists show them: upper-case hexadecimal, at least four digits,
// no prefix (4 is "0004", 1234 is "04D2").
QString formatProcessId(std::uint32_t id);
// The ID a list's ID column holds; nothing for text that is not such an ID.
std::optional<std::uint32_t> parseProcessId(const QString& text);

} // namespace tarvonel
