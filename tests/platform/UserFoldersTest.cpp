// The user's own folders, and folders made for the program.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "platform/Os.h"
#include "support/ScopedEnv.h"

namespace {

using tarvonel::platform::systemOs;

// The variables change while the program runs, so each userFolders() call has to answer from the
// environment as it stands then, not from a remembered result.
TEST(UserFolders, FollowXdgAndFallBackUnderHome) {
    QTemporaryDir home;
    ScopedEnv homeVariable("HOME", home.path().toUtf8());
    {
        ScopedEnv config("XDG_CONFIG_HOME", QByteArray("/somewhere/config"));
        // The trailing slash is deliberate: the folder comes back without it, as
        // "/somewhere/state".
        ScopedEnv state("XDG_STATE_HOME", QByteArray("/somewhere/state/"));
        EXPECT_EQ(systemOs().userFolders().config, "/somewhere/config");
        EXPECT_EQ(systemOs().userFolders().state, "/somewhere/state");
    }
    // Unset, empty and relative values are not to be used.
    for (const std::optional<QByteArray>& value :
         {std::optional<QByteArray>(), std::optional<QByteArray>(""), std::optional<QByteArray>("relative/dir")}) {
        ScopedEnv config("XDG_CONFIG_HOME", value);
        ScopedEnv state("XDG_STATE_HOME", value);
        EXPECT_EQ(systemOs().userFolders().config, home.path() + "/.config");
        EXPECT_EQ(systemOs().userFolders().state, home.path() + "/.local/state");
    }
}

TEST(MakeFolder, MakesParentsPrivateToTheUserAndKeepsWhatIsThere) {
    QTemporaryDir root;
    // None of the three levels exists yet, so one call has to create "a", "a/b" and
    // "a/b/tarvonel".
    const QString deep = root.filePath("a/b/tarvonel");
    systemOs().makeFolder(deep);
    ASSERT_TRUE(QFileInfo(deep).isDir());
    // Parents made along the way must be as private as the last folder. The mask drops the owner's
    // bits and demands that no others remain: mode 0700 passes, while 0750 leaves ReadGroup and
    // ExeGroup and fails.
    for (const QString& made : {root.filePath("a"), root.filePath("a/b"), deep})
        EXPECT_EQ(QFileInfo(made).permissions() & (QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                                   QFile::ExeOther | QFile::WriteGroup | QFile::WriteOther),
                  QFile::Permissions())
            << made.toStdString();
    EXPECT_TRUE(systemOs().isWritableFolder(deep));
    EXPECT_NO_THROW(systemOs().makeFolder(deep)); // already there
}

TEST(MakeFolder, RefusesWhereAFileStands) {
    QTemporaryDir root;
    QFile file(root.filePath("taken"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // Here the file stands in the place of a parent; in the next call it is the target itself.
    EXPECT_THROW(systemOs().makeFolder(root.filePath("taken/tarvonel")), tarvonel::OsError);
    EXPECT_THROW(systemOs().makeFolder(root.filePath("taken")), tarvonel::OsError);
    // Unlike makeFolder, this query reports a file or a missing path as false.
    EXPECT_FALSE(systemOs().isWritableFolder(root.filePath("taken")));
    EXPECT_FALSE(systemOs().isWritableFolder(root.filePath("missing")));
}

} // namespace
