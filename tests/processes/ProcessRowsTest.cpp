/*
 * Checks how a walk entry becomes the three columns of a row and which paths may be deleted; both
 * turn on whether the text begins with a slash.
 */
#include <gtest/gtest.h>

#include "processes/ProcessRows.h"

namespace tarvonel {
namespace {

struct RowCase {
    const char* exeFile;
    const char* name;
};

class ProcessRowName : public testing::TestWithParam<RowCase> {};

TEST_P(ProcessRowName, IsTheFileNamePartOfAPathAndABareNameAsItStands) {
    // 0x4D2 has three hexadecimal digits and is padded to four: 04D2.
    const ListRow row = processRow({0x4D2, QString::fromUtf8(GetParam().exeFile)});
    EXPECT_EQ(row.name, QString::fromUtf8(GetParam().name));
    EXPECT_EQ(row.id, "04D2");
    EXPECT_EQ(row.path, QString::fromUtf8(GetParam().exeFile));
}

INSTANTIATE_TEST_SUITE_P(Rows, ProcessRowName,
                         testing::Values(RowCase{"/usr/bin/看门程序", "看门程序"}, RowCase{"/opt/a b/app", "app"},
                                         RowCase{"kworker/0:1-events", "kworker/0:1-events"},
                                         RowCase{"systemd", "systemd"}));

TEST(ProcessRows, OnlyAnAbsolutePathMayBeDeleted) {
    EXPECT_TRUE(isDeletablePath("/tmp/sleeper"));
    EXPECT_FALSE(isDeletablePath("sleeper"));
    // A relative path would depend on the current folder, so it is refused like a bare name.
    EXPECT_FALSE(isDeletablePath("./sleeper"));
    EXPECT_FALSE(isDeletablePath(""));
}

} // namespace
} // namespace tarvonel
