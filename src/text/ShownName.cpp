#include "text/ShownName.h"

#include <QList>

#include <algorithm>

#include "text/FileNameBytes.h"
#include "text/Gbk.h"

namespace tarvonel::text {

namespace {

bool isControl(QChar c) {
    return c.unicode() < 0x20 || c.unicode() == 0x7f;
}

// One part of a path held with the bytes that are no UTF-8 (fileNameFromBytes), decoded as well
// as it can be.
QString decodedPart(QStringView name) {
    const QByteArray bytes = fileNameToBytes(name);
    if (isCodePage936(bytes))
        return fromGbk(bytes);
    QString shown;
    for (qsizetype at = 0; at < name.size(); ++at) {
        if (isEscapedByteAt(name, at))
            shown.append(QStringLiteral("\\x%1").arg(name[at].unicode() - 0xdc00, 2, 16, QLatin1Char('0')));
        else
            shown.append(name[at]);
    }
    return shown;
}

// Part by part: a folder named in UTF-8 may hold a file named in code page 936.
QString decodedName(const QString& held) {
    QString name;
    const QList<QStringView> parts = QStringView(held).split(u'/');
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            name.append(u'/');
        const QStringView part = parts[i];
        name.append(holdsEscapedBytes(part) ? decodedPart(part) : part.toString());
    }
    return name;
}

} // namespace

QString shownName(const QString& held) {
    const QString name = holdsEscapedBytes(held) ? decodedName(held) : held;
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
