#pragma once

#include <QByteArray>
#include <QString>

// Text stored in files is in code page 936. GB18030 reads every GBK byte sequence the same way
// and keeps characters that GBK lacks instead of turning them into question marks.
namespace tarvonel::text {

QByteArray toGbk(const QString& text);
QString fromGbk(const QByteArray& bytes);

} // namespace tarvonel::text
