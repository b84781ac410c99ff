/*
 * Converts text to GB18030 bytes and back; each call makes its own converter, so no state carries
 * over between calls.
 */
#include "text/Gbk.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace tarvonel::text {

QByteArray toGbk(const QString& text) {
    QStringEncoder encoder("GB18030");
    return encoder.encode(text);
}

QString fromGbk(const QByteArray& bytes) {
    QStringDecoder decoder("GB18030");
    return decoder.decode(bytes);
}

} // namespace tarvonel::text
