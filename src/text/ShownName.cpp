#include "text/ShownName.h"

#include <algorithm>

namespace tarvonel::text {

namespace {

bool isControl(QChar c) {
    return c.unicode() < 0x20 || c.unicode() == 0x7f;
}

} // namespace

QString shownName(const QString& name) {
    if (std::none_of(name.begin(), name.end(), isControl))
        return name;
    QString shown;
    shown.reserve(name.size() + 8);
    for (const QChar c : name) {
        if (!isControl(c)) {
            shown.append(c);
            continue;
        }
        switch (c.unicode()) {
        case u'\r':
            shown.append(QLatin1String("\\r"));
            break;
        case u'\n':
            shown.append(QLatin1String("\\n"));
            break;
        case u'\t':
            shown.append(QLatin1String("\\t"));
            break;
        default:
            shown.append(QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0')));
        }
    }
    return shown;
}

} // namespace tarvonel::text
