// What the replacing writer checks at its edges, each as a user whom file permissions bind: a
// target made read-only while its new content was written, and the leftovers of another user.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>

#include "platform/Os.h"
#include "platform/linux/ReplacingFile.h"
#include "support/AsUser.h"
#include "support/ForkedTestBody.h"

namespace tarvonel::platform {
namespace {

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The user sets the target read-only after the writer looked at it, while the new content is
// still being written: the commit looks again and refuses, as the system refuses the write.
TEST(ReplaceChecks, ATargetMadeReadOnlyWhileItsNewContentIsWrittenIsRefused) {
    const std::string report = forked_body::runUnprivileged([]() -> std::string {
        QTemporaryDir dir;
        if (!dir.isValid())
            return "skip: no temporary folder for this user";
        const QString probe = dir.filePath("probe");
        if (!writeFile(probe, "") || ::chmod(QFile::encodeName(probe).constData(), 0444) != 0)
            return "cannot make a read-only file";
        if (QFile writable(probe); writable.open(QIODevice::Append))
            return "skip: this user writes read-only files";
        QFile::remove(probe);
        const QString target = dir.filePath("report.txt");
        if (!writeFile(target, "old"))
            return "cannot write the target";
        bool locked = false;
        try {
            systemOs().writeFileAtomically(target, [&]() -> QByteArray {
                if (locked)
                    return {};
                locked = ::chmod(QFile::encodeName(target).constData(), 0444) == 0;
                return "new";
            });
            return "the read-only target was replaced";
        } catch (const OsError& error) {
            if (!locked)
                return "cannot make the target read-only";
            if (error.code() != EACCES)
                return "refused with error " + std::to_string(error.code());
        }
        if (readFile(target) != "old")
            return "the target changed";
        if (entries(dir.path()) != QStringList{"report.txt"})
            return "left beside the target: " + entries(dir.path()).join(", ").toStdString();
        return "";
    });
    if (report.rfind("skip:", 0) == 0)
        GTEST_SKIP() << report;
    EXPECT_EQ(report, "");
}

// In a folder several users may write (without the sticky bit, so each may remove the others'
// files), the user's own leftovers of a target are removed at its next write; another user's
// file under such a name is not the user's to remove.
TEST(ReplaceChecks, LeftoversOfAnotherUserAreLeftAlone) {
    using namespace as_user;
    if (const QString why = unavailable(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    SharedFolders folders;
    ASSERT_TRUE(folders.ok());
    const QString open = folders.shared("open");
    ASSERT_TRUE(QDir().mkdir(open) && setMode(open, 0777));
    const QByteArray prefix = linux_detail::temporaryPrefix("report.txt");
    const QString planted =
        folders.make(open + '/' + QFile::decodeName(prefix + "other1"), "another user's", kOtherUser);
    const QString ownLeftover = folders.make(open + '/' + QFile::decodeName(prefix + "mine01"), "half", kUser, 0600);
    ASSERT_FALSE(planted.isEmpty() || ownLeftover.isEmpty());

    EXPECT_EQ(run(kUser, QStringLiteral(TARVONEL_FILE_ACTOR), {"write", open + "/report.txt", "new"}), "ok");
    EXPECT_EQ(readFile(open + "/report.txt"), "new");
    EXPECT_EQ(readFile(planted), "another user's");
    EXPECT_FALSE(QFile::exists(ownLeftover));
}

} // namespace
} // namespace tarvonel::platform
