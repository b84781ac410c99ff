#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <ostream>

#include "platform/FileDate.h"
#include "platform/Os.h"
#include "support/ScopedEnv.h"
#include "text/Gbk.h"
#include "updater/PathFunctions.h"
#include "updater/UpdateCase.h"
#include "updater/UpdaterFiles.h"

static void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace tarvonel {
namespace {

using namespace updater_test;

// 乗 is 0x81 0x5C in code page 936: its second byte is the byte of "\".
const QString trailByteBackslash = QStringLiteral("乗");

TEST(WithBackslash, SecondByteOfADoubleByteCharacterIsNotABackslash) {
    // Makes sure of the premise: looking at the last byte would take this name for one that
    // already ends in a separator, and none would be added.
    ASSERT_EQ(text::toGbk(trailByteBackslash).back(), '\\');
    EXPECT_EQ(WithBackslash(QStringLiteral("C:\\工具\\") + trailByteBackslash, PathStyle::Windows),
              QStringLiteral("C:\\工具\\") + trailByteBackslash + QStringLiteral("\\"));
    EXPECT_EQ(WithBackslash(QStringLiteral("/opt/") + trailByteBackslash, PathStyle::Posix),
              QStringLiteral("/opt/") + trailByteBackslash + QStringLiteral("/"));
}

// One row for both functions. In Posix rows withBackslash holds the path with "/" added.
struct PathCase {
    PathStyle style;
    const char16_t* path;
    const char16_t* withBackslash;
    const char16_t* fileName;
};

// Lies in the namespace of PathCase, where gtest looks for it; without it a failing row would be
// shown as raw bytes.
void PrintTo(const PathCase& c, std::ostream* out) {
    *out << '"' << QString::fromUtf16(c.path).toStdString() << '"';
}

class PathFunctions : public ::testing::TestWithParam<PathCase> {};

TEST_P(PathFunctions, AsDescribed) {
    const PathCase& c = GetParam();
    const QString path = QString::fromUtf16(c.path);
    EXPECT_EQ(WithBackslash(path, c.style), QString::fromUtf16(c.withBackslash));
    EXPECT_EQ(fileNamePart(path, c.style), QString::fromUtf16(c.fileName));
}

// A single ASCII letter counts as a drive, so "D" becomes "D:\", while "1" and "文" just get the
// separator. "C:" stays as it is, since "C:\" would mean the root and not the current folder. A
// file name also starts after a colon: "C:a.exe" gives "a.exe".
INSTANTIATE_TEST_SUITE_P(
    Windows, PathFunctions,
    ::testing::Values(PathCase{PathStyle::Windows, u"", u"", u""},
                      PathCase{PathStyle::Windows, u"C:", u"C:", u""}, // a drive's current folder
                      PathCase{PathStyle::Windows, u"C:\\", u"C:\\", u""},
                      PathCase{PathStyle::Windows, u"D", u"D:\\", u"D"}, // a lone drive letter
                      PathCase{PathStyle::Windows, u"d", u"d:\\", u"d"},
                      PathCase{PathStyle::Windows, u"1", u"1\\", u"1"},
                      PathCase{PathStyle::Windows, u"文", u"文\\", u"文"}, // one character, no letter
                      PathCase{PathStyle::Windows, u"C:\\工具", u"C:\\工具\\", u"工具"},
                      PathCase{PathStyle::Windows, u"C:a.exe", u"C:a.exe\\", u"a.exe"},
                      PathCase{PathStyle::Windows, u"\\\\server\\share", u"\\\\server\\share\\", u"share"}));

// Only "/" separates here, so "\" and ":" are ordinary parts of a name: "/a\b" has the file name
// "a\b". An empty path stays empty, because a lone "/" would turn it into the root.
INSTANTIATE_TEST_SUITE_P(Posix, PathFunctions,
                         ::testing::Values(PathCase{PathStyle::Posix, u"", u"", u""},
                                           PathCase{PathStyle::Posix, u"/", u"/", u""},
                                           PathCase{PathStyle::Posix, u"/opt/工具", u"/opt/工具/", u"工具"},
                                           PathCase{PathStyle::Posix, u"/opt/工具/", u"/opt/工具/", u""},
                                           PathCase{PathStyle::Posix, u"d", u"d/", u"d"}, // no drive letters here
                                           PathCase{PathStyle::Posix, u"/mnt/c:", u"/mnt/c:/", u"c:"}, // nor ":"
                                           PathCase{PathStyle::Posix, u"/a\\b", u"/a\\b/", u"a\\b"},
                                           PathCase{PathStyle::Posix, u"a.exe", u"a.exe/", u"a.exe"}));

// ---- getfiledate ------------------------------------------------------------------------------

class FileDate : public ::testing::Test {
protected:
    // Local time eight hours ahead of UTC, so "local" is tested, not assumed.
    FileDate() {
        // The sign in TZ is reversed: CST-8 means UTC+8. The C library takes up the new value at
        // tzset.
        timeZone_.emplace("TZ", QByteArray("CST-8"));
        tzset();
    }
    ~FileDate() override {
        // Ended by hand: members are destroyed only after this body, which would be too late for
        // tzset to read the environment without this zone.
        timeZone_.reset();
        tzset();
    }

    QString path(const QString& name) const { return folder_.filePath(name); }
    // Takes UTC seconds, so the step to local time is left to getfiledate. The time is set after
    // the write, which would otherwise move it to now.
    QString fileModifiedAt(const QString& name, time_t utcSeconds, long nanoseconds = 0) const {
        const QString file = path(name);
        EXPECT_TRUE(writeFile(file, "x"));
        EXPECT_TRUE(setModifiedAt(file, utcSeconds, nanoseconds));
        return file;
    }

    std::optional<ScopedEnv> timeZone_;
    QTemporaryDir folder_;
    platform::Os& os_ = platform::systemOs();
};

// timegm reads the fields as UTC whatever TZ says, where mktime would apply the fixture's zone.
// Years count from 1900 and months from 0, so March 2024 is 124 and 2.
time_t utc(int year, int month, int day, int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return timegm(&t);
}

// The time is the fraction of the day: 13:45:30 is 49530 seconds, and divided by 86400 that is
// about 0.5733.
double dayAndTime(int days, int hour, int minute, int second) {
    return days + (hour * 3600 + minute * 60 + second) / 86400.0;
}

TEST_F(FileDate, LocalTimeCutToEvenSecondsAsDaysSince1899) {
    const struct {
        time_t utcSeconds;
        long nanoseconds;
        double expected;
    } cases[] = {
        // 05:45:31.9 UTC is 13:45:31.9 in UTC+8; the DOS date keeps 13:45:30.
        {utc(2024, 3, 15, 5, 45, 31), 900000000, dayAndTime(45366, 13, 45, 30)},
        {utc(2024, 3, 15, 5, 45, 30), 0, dayAndTime(45366, 13, 45, 30)},
        {utc(2024, 3, 15, 5, 45, 32), 0, dayAndTime(45366, 13, 45, 32)},
        // 20:00 UTC on 30 June is already 1 July locally.
        {utc(2024, 6, 30, 20, 0, 1), 0, dayAndTime(45474, 4, 0, 0)},
        {utc(1979, 12, 31, 16, 0, 0), 0, dayAndTime(29221, 0, 0, 0)},      // the first DOS date, locally
        {utc(2107, 12, 31, 15, 59, 59), 0, dayAndTime(75971, 23, 59, 58)}, // the last one
        // Outside the DOS range the date is the file's own, so comparisons hold.
        {0, 0, dayAndTime(25569, 8, 0, 0)},                                // 1970, mtime 0
        {utc(1979, 12, 31, 15, 59, 59), 0, dayAndTime(29220, 23, 59, 58)}, // 1979 locally
        {utc(2107, 12, 31, 16, 0, 1), 0, dayAndTime(75972, 0, 0, 0)},      // 2108 locally
    };
    int n = 0;
    for (const auto& c : cases) {
        const QString file = fileModifiedAt(QString("f%1").arg(n++), c.utcSeconds, c.nanoseconds);
        EXPECT_DOUBLE_EQ(getfiledate(os_, file), c.expected) << file.toStdString();
    }
}

TEST_F(FileDate, WhatIsNoExistingFileIsLaterThanAnyFile) {
    const QString folder = path("folder");
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString linkedFile = fileModifiedAt("target", utc(2024, 3, 15, 5, 45, 30));
    ASSERT_TRUE(QFile::link(linkedFile, path("link")));
    ASSERT_TRUE(QFile::link(path("gone"), path("dangling")));

    EXPECT_DOUBLE_EQ(getfiledate(os_, path("link")), dayAndTime(45366, 13, 45, 30)); // through the link
    for (const QString& notAFile : {QString(), path("missing"), folder, path("dangling")})
        EXPECT_EQ(getfiledate(os_, notAFile), 2147483647.0) << notAFile.toStdString();
}

// Where a date is shown, one outside the DOS range is shown as its nearest DOS date.
TEST(ShownFileDate, ClampedToTheDosRange) {
    EXPECT_DOUBLE_EQ(shownFileDate(dayAndTime(25569, 8, 0, 0)), 29221.0);
    EXPECT_DOUBLE_EQ(shownFileDate(dayAndTime(29221, 0, 0, 2)), dayAndTime(29221, 0, 0, 2));
    EXPECT_DOUBLE_EQ(shownFileDate(dayAndTime(45366, 13, 45, 30)), dayAndTime(45366, 13, 45, 30));
    EXPECT_DOUBLE_EQ(shownFileDate(dayAndTime(80000, 1, 0, 0)), dayAndTime(75971, 23, 59, 58));
    EXPECT_EQ(shownFileDate(2147483647.0), 2147483647.0); // no file stays no file
}

// ---- the case of one row -----------------------------------------------------------------------

class UpdateCaseTest : public ::testing::Test {
protected:
    // A second call with the same name rewrites that file and dates it anew, as the table of copy
    // cases does with "source".
    QString file(const QString& name, time_t modified, long nanoseconds = 0) const {
        const QString path = folder_.filePath(name);
        EXPECT_TRUE(writeFile(path, name.toUtf8()));
        EXPECT_TRUE(setModifiedAt(path, modified, nanoseconds));
        return path;
    }
    QString makeFolder(const QString& name) const {
        EXPECT_TRUE(QDir(folder_.path()).mkpath(name));
        return folder_.filePath(name);
    }

    QTemporaryDir folder_;
    platform::Os& os_ = platform::systemOs();
    // An even second, so that anything less than two seconds later still cuts down to it. The
    // machine's own time zone serves here, since source and destination are read in the same one.
    const time_t even_ = localInstant(2024, 3, 15, 13, 45, 30);
};

// In the last row the source is at 31.999999999 seconds, which cuts to 30 like the destination, so
// the dates are equal and nothing is copied.
TEST_F(UpdateCaseTest, FilesAreCopiedOnlyWhenTheSourceIsDatedLater) {
    const QString destination = file("destination", even_);
    const struct {
        const char* what;
        time_t source;
        long nanoseconds;
        UpdateCase::Kind expected;
    } cases[] = {
        {"two seconds newer", even_ + 2, 0, UpdateCase::CopyOver},
        {"the same time", even_, 0, UpdateCase::LeaveAlone},
        {"older", even_ - 60, 0, UpdateCase::LeaveAlone},
        {"newer within the same two seconds", even_ + 1, 999999999, UpdateCase::LeaveAlone},
    };
    for (const auto& c : cases) {
        const QString source = file("source", c.source, c.nanoseconds);
        const UpdateCase decided = decideUpdateCase(os_, source, destination);
        EXPECT_EQ(decided.kind, c.expected) << c.what;
        if (c.expected == UpdateCase::CopyOver) {
            EXPECT_EQ(decided.target, destination);
        }
    }
}

TEST_F(UpdateCaseTest, FolderDestinationGetsTheFileOfTheSourcesName) {
    const QString source = file("工具.exe", even_);
    const QString folder = makeFolder("目标");
    // The folder gives the same target with and without a closing separator; a second one must not
    // appear.
    EXPECT_EQ(decideUpdateCase(os_, source, folder).target, folder + "/工具.exe");
    EXPECT_EQ(decideUpdateCase(os_, source, folder + "/").target, folder + "/工具.exe");
    // Whether the source exists does not matter here; the copy will fail.
    const UpdateCase missing = decideUpdateCase(os_, folder_.filePath("missing.exe"), folder);
    EXPECT_EQ(missing.kind, UpdateCase::CopyIntoFolder);
    EXPECT_EQ(missing.target, folder + "/missing.exe");
}

TEST_F(UpdateCaseTest, AnythingElseIsLeftAlone) {
    const QString source = file("source", even_ + 10);
    const QString destination = file("destination", even_);
    const QString underAFile = destination + "/inside";
    // The second pair matters most: getfiledate puts a missing source later than any file, so a
    // choice by dates alone would copy it. The other pairs have a destination that is missing,
    // lies under a regular file or is empty.
    for (const auto& [s, d] :
         {std::pair{source, folder_.filePath("missing")}, std::pair{folder_.filePath("missing"), destination},
          std::pair{source, underAFile}, std::pair{source, QString()}})
        EXPECT_EQ(decideUpdateCase(os_, s, d).kind, UpdateCase::Nothing) << d.toStdString();
}

} // namespace
} // namespace tarvonel
