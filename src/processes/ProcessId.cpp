/*
 * Writes an ID as hexadecimal text and reads it back; reading also takes lower case and fewer than
 * four digits.
 */
#include "processes/ProcessId.h"

namespace tarvonel {

QString formatProcessId(std::uint32_t id) {
    return QStringLiteral("%1").arg(id, 4, 16, QLatin1Char('0')).toUpper();
}

std::optional<std::uint32_t> parseProcessId(const QString& text) {
    // Hexadecimal digits only: no sign, prefix or blanks, and never more than 32 bits.
    if (text.isEmpty() || text.size() > 8)
        return std::nullopt;
    std::uint32_t id = 0;
    for (QChar c : text) {
        const char16_t unit = c.unicode();
        std::uint32_t digit;
        if (unit >= u'0' && unit <= u'9')
            digit = unit - u'0';
        else if (unit >= u'A' && unit <= u'F')
            digit = unit - u'A' + 10;
        else if (unit >= u'a' && unit <= u'f')
            digit = unit - u'a' + 10;
        else
            return std::nullopt;
        // "04D2" gives 0, 4, 77, then 1234. Eight digits of four bits just fill id, so no digit is
        // shifted out.
        id = id << 4 | digit;
    }
    return id;
}

} // namespace tarvonel
