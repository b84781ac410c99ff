// The version tree measures itself in 16 bits: however large the resource the file declares, the
// reader reads no more than 64 KB of it.
#include <gtest/gtest.h>

#include "versioninfo/MemoryBytes.h"
#include "versioninfo/TVerInfoRes.h"
#include "versioninfo/VersionBuilders.h"
#include "versioninfo/VersionResource.h"

using namespace tarvonel;
using namespace versionbuilders;

namespace {

// Counts what the reader asks of the file.
class CountingBytes : public MemoryBytes {
public:
    using MemoryBytes::MemoryBytes;
    bool readAt(std::uint64_t offset, qsizetype length, char* into) override {
        bytesRead += length;
        return MemoryBytes::readAt(offset, length, into);
    }
    qint64 bytesRead = 0;
};

// A tree of version 3.1, followed inside its resource by far more than 64 KB of other bytes.
QByteArray oversizedResource(Layout layout) {
    Tree tree;
    tree.fixed.fileVersionMS = 0x00030001;
    tree.fixed.fileVersionLS = 0;
    return versionTree(tree, layout) + QByteArray(300 * 1024, 'x');
}

} // namespace

TEST(VersionTreeCap, AResourceDeclaredLargerThan64KBIsReadOnlyToItsFirst64KB) {
    const struct {
        const char* what;
        QByteArray file;
    } cases[] = {
        {"PE", peFile({{16, 1u, 0, oversizedResource(Layout::Win32)}})},
        {"NE", neFile({{0x8000 | 16, 0x8000 | 1, oversizedResource(Layout::Win16)}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_GT(c.file.size(), 300 * 1024);
        CountingBytes file(c.file);
        const TVerInfoRes info("large", file);
        EXPECT_EQ(info.GetFileVersion(), QStringLiteral("3.1.0.0"));
        // The headers and directories take a few hundred bytes; the tree at most 0xFFFF.
        EXPECT_LE(file.bytesRead, qint64(largestVersionTree) + 4096);
    }
}
