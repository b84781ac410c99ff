// Where the files live: beside a portable copy, in the user's folders for an install.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "BuildInfo.h"
#include "app/CommandLine.h"
#include "app/ProgramFolders.h"
#include "platform/Os.h"
#include "support/ScopedEnv.h"

namespace {

using tarvonel::ProgramFolders;
using tarvonel::ProgramSurroundings;

// The name becomes part of the test's name, so it may hold only letters, digits and underscores.
// The next three fields are the input and the last is the expected choice.
struct FolderCase {
    const char* name;
    bool writable;
    bool marker;
    bool installed;
    bool portable;
};

class ChosenFolders : public testing::TestWithParam<FolderCase> {};

// The choice depends only on the values passed in, so these paths need not exist. An empty data
// folder stands for a copy that is not installed.
TEST_P(ChosenFolders, FollowTheCopysSurroundings) {
    const FolderCase& c = GetParam();
    ProgramSurroundings s;
    s.executableFolder = "/opt/t/bin";
    s.executableFolderWritable = c.writable;
    s.portableMarker = c.marker;
    s.installedDataFolder = c.installed ? "/opt/t/share/tarvonel" : "";
    s.userConfigFolder = "/home/u/.config";
    s.userStateFolder = "/home/u/.local/state";
    const ProgramFolders folders = tarvonel::chooseProgramFolders(s);
    EXPECT_EQ(folders.portable, c.portable);
    if (c.portable) {
        EXPECT_EQ(folders.settings, "/opt/t/bin");
        EXPECT_EQ(folders.log, "/opt/t/bin");
        EXPECT_EQ(folders.help, "/opt/t/bin");
    } else {
        EXPECT_EQ(folders.settings, "/home/u/.config/tarvonel");
        EXPECT_EQ(folders.log, "/home/u/.local/state/tarvonel");
        // A copy that is neither portable nor installed, such as one in a read-only folder, still
        // looks for its help beside the executable, while settings and log go to the user's
        // folders.
        EXPECT_EQ(folders.help, c.installed ? "/opt/t/share/tarvonel" : "/opt/t/bin");
    }
}

// Together the cases fix one rule: a marker makes the copy portable whatever else holds; without
// it the folder must be writable and no installed data found. InstalledAndWritable has a writable
// folder but also installed data, so it is not portable.
INSTANTIATE_TEST_SUITE_P(Cases, ChosenFolders,
                         testing::Values(FolderCase{"BuildFolder", true, false, false, true},
                                         FolderCase{"ReadOnlyCopy", false, false, false, false},
                                         FolderCase{"InstalledForAllUsers", false, false, true, false},
                                         // root may write /usr/bin; an install is still an install
                                         FolderCase{"InstalledAndWritable", true, false, true, false},
                                         FolderCase{"MarkerInReadOnlyFolder", false, true, false, true},
                                         FolderCase{"MarkerBesideAnInstall", false, true, true, true}),
                         [](const testing::TestParamInfo<FolderCase>& info) { return std::string(info.param.name); });

// The real system's answers, on real folders laid out as an install and as a portable copy.
TEST(ProgramSurroundings, AreReadFromTheDisk) {
    // The steps build on each other in one folder: first a bare bin, then the data folder, then
    // the marker. Their order matters, as each check expects what the earlier steps left behind.
    QTemporaryDir prefix;
    const QString bin = prefix.filePath("bin");
    ASSERT_TRUE(QDir().mkpath(bin));
    // Both variables are set before the surroundings are read, so the expected paths lie in the
    // temporary folder and not in the home of whoever runs the test.
    ScopedEnv config("XDG_CONFIG_HOME", prefix.filePath("config").toUtf8());
    ScopedEnv state("XDG_STATE_HOME", prefix.filePath("state").toUtf8());
    tarvonel::platform::Os& os = tarvonel::platform::systemOs();

    ProgramSurroundings portable = tarvonel::surroundingsOf(os, bin);
    EXPECT_TRUE(portable.executableFolderWritable);
    EXPECT_FALSE(portable.portableMarker);
    EXPECT_TRUE(portable.installedDataFolder.isEmpty());
    EXPECT_TRUE(tarvonel::chooseProgramFolders(portable).portable);

    // The build gives the data folder relative to the binary's folder. cleanPath resolves any
    // parent steps in it, so that the result can be compared as text with the help folder.
    const QString data = QDir::cleanPath(bin + "/" + QString::fromUtf8(tarvonel::build::dataFolderFromBinary));
    ASSERT_TRUE(QDir().mkpath(data));
    const ProgramFolders installed = tarvonel::chooseProgramFolders(tarvonel::surroundingsOf(os, bin));
    EXPECT_FALSE(installed.portable);
    EXPECT_EQ(installed.settings, prefix.filePath("config") + "/tarvonel");
    EXPECT_EQ(installed.log, prefix.filePath("state") + "/tarvonel");
    EXPECT_EQ(installed.help, data);

    // The file stays empty, since its presence alone counts. The data folder is still there, so
    // this also shows that the marker outweighs an install.
    QFile marker(bin + "/" + QLatin1String(tarvonel::portableMarkerName));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    EXPECT_TRUE(tarvonel::chooseProgramFolders(tarvonel::surroundingsOf(os, bin)).portable);
}

// The version must be followed at once by a line end, so a longer version number that merely
// begins the same way fails.
TEST(CommandLine, TextsNameTheOptionsAndTheVersion) {
    EXPECT_TRUE(tarvonel::helpText().contains("--help"));
    EXPECT_TRUE(tarvonel::helpText().contains("--version"));
    EXPECT_TRUE(tarvonel::versionText().startsWith(QStringLiteral("tarvonel %1\n").arg(tarvonel::build::version)));
}

} // namespace
