#include "platform/PathName.h"

#include <gtest/gtest.h>

// The process list, the updater and the process walk all take a file's name from here; the
// updater's and the process list's headers together still compile.
#include "processes/ProcessRows.h"
#include "updater/PathFunctions.h"

namespace tarvonel {
namespace {

TEST(PathName, TheBytesFormAgreesWithTheTextForm) {
    const QByteArray paths[] = {"/usr/bin/看门", "/opt/a b/", "name", "", "/", "/tmp/evil\r\nline", "a/b/c.exe"};
    for (const QByteArray& path : paths) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(QString::fromUtf8(fileNamePart(path)), fileNamePart(QString::fromUtf8(path), PathStyle::Posix));
    }
    // Bytes that are no UTF-8 stay as they were: the name is a view into the path.
    const QByteArray gbk = "/opt/\xbf\xb4\xc3\xc5.bin";
    EXPECT_EQ(fileNamePart(gbk).toByteArray(), QByteArray("\xbf\xb4\xc3\xc5.bin"));
    EXPECT_EQ(fileNamePart(gbk).data(), gbk.constData() + 5);
}

} // namespace
} // namespace tarvonel
