#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Text stored in files is in code page 936, exactly as the system converts it (its published
// table, tests/text/data/bestfit936.txt): GBK with the single bytes 0x80 (the euro sign) and
// 0xff (U+F8F5). Reading: a lead byte 0x81-0xfe and the byte after it are one character, '?'
// when the table has none for them (a lead byte before a NUL or at the end is '?' alone).
// Writing: a character the table lacks is written as the system writes it, its best fit where
// the table names one, else '?' (for each UTF-16 unit); never as a four-byte GB18030 sequence.
namespace tarvonel::text {

QByteArray toGbk(const QString& text);
QString fromGbk(QByteArrayView bytes);

// True when every byte of `bytes` belongs to a character of code page 936: fromGbk gives no '?'
// that was not there, and toGbk gives the same bytes back.
bool isCodePage936(QByteArrayView bytes);

// Reads code page 936 that arrives in pieces, as fromGbk reads the whole: a lead byte at the end
// of one piece pairs with the first byte of the next.
class GbkDecoder {
public:
    QString decode(QByteArrayView bytes);
    void resetState() { pendingLead_ = 0; }

private:
    unsigned char pendingLead_ = 0; // 0 when none waits
};

} // namespace tarvonel::text
