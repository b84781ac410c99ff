#include "processes/ProcessId.h"

namespace tarvonel {

QString formatProcessId(std::uint32_t id) {
    return QStringLiteral("%1").arg(id, 4, 16, QLatin1Char('0')).toUpper();
}

std::optional<std::uint32_t> parseProcessId(const QString& text) {
    if (text.isEmpty() || text.size() > 8)
        return std::nullopt;
    for (QChar c : text)
        if (!c.isDigit() && !(c >= 'A' && c <= 'F') && !(c >= 'a' && c <= 'f'))
            return std::nullopt;
    bool ok = false;
    const std::uint32_t id = text.toUInt(&ok, 16);
    return ok ? std::optional<std::uint32_t>(id) : std::nullopt;
}

} // namespace tarvonel
