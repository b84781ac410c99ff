#include "app/SettingsStore.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdint>
#include <random>
#include <memory>
#include <set>
#include <cstdio>
#include <unistd.h>

#include "platform/Os.h"
#include "text/FileNameBytes.h"
#include "text/Gbk.h"

namespace tarvonel {
namespace {

QByteArray gbkLines(const QStringList& lines) {
    return text::toGbk(lines.join("\r\n") + "\r\n");
}

bool onDisk(const QString& path) {
    return platform::systemOs().isExistingFile(path);
}

// Text as stored: code page 936, CR LF after every line.
QByteArray stored(const QString& lines) {
    return text::toGbk(QString(lines).replace("\n", "\r\n"));
}

// The file as the program writes it for one monitor entry and one update entry.
const QString exampleFile = QStringLiteral(R"([Process]
SetTime=1
Time=10
[Control]
SetTime=0
Time=30
AppNum=1
Start=0
App0=C:\Tools\watch.exe
Text0=看门程序
Option0=0
[Logo]
Clean=0
[Program]
Remind=0
Run=1
SetTime=1
Time=60
AppNum=1
AppS0=D:\Release\app.exe
AppD0=C:\Program\
Text0=app
[StayAtTop]
Top=0
[Safe]
Set=0
Password=
)");

StoredSettings exampleSettings() {
    StoredSettings settings;
    settings.processTimer = true;
    settings.processInterval = "10";
    settings.monitorTimer = false;
    settings.monitorInterval = "30";
    settings.startWithSystem = false;
    settings.monitor.push_back({"C:\\Tools\\watch.exe", "看门程序", "0", {}});
    settings.cleanLogOnExit = false;
    settings.remindBeforeOverwrite = false;
    settings.runAfterCopy = true;
    settings.updateTimer = true;
    settings.updateInterval = "60";
    settings.updates.push_back({"D:\\Release\\app.exe", "C:\\Program\\", "app", {}});
    settings.stayAtTop = false;
    settings.lock = false;
    settings.passwordDigest = "";
    return settings;
}

void expectSameSettings(const StoredSettings& actual, const StoredSettings& expected) {
    EXPECT_EQ(actual.processTimer, expected.processTimer);
    EXPECT_EQ(actual.processInterval, expected.processInterval);
    EXPECT_EQ(actual.monitorTimer, expected.monitorTimer);
    EXPECT_EQ(actual.monitorInterval, expected.monitorInterval);
    EXPECT_EQ(actual.startWithSystem, expected.startWithSystem);
    EXPECT_EQ(actual.remindBeforeOverwrite, expected.remindBeforeOverwrite);
    EXPECT_EQ(actual.runAfterCopy, expected.runAfterCopy);
    EXPECT_EQ(actual.updateTimer, expected.updateTimer);
    EXPECT_EQ(actual.updateInterval, expected.updateInterval);
    EXPECT_EQ(actual.passwordDigest, expected.passwordDigest);
    EXPECT_EQ(actual.lock, expected.lock);
    EXPECT_EQ(actual.stayAtTop, expected.stayAtTop);
    EXPECT_EQ(actual.cleanLogOnExit, expected.cleanLogOnExit);
    ASSERT_EQ(actual.monitor.size(), expected.monitor.size());
    for (std::size_t i = 0; i < actual.monitor.size(); ++i) {
        EXPECT_EQ(actual.monitor[i].path, expected.monitor[i].path) << i;
        EXPECT_EQ(actual.monitor[i].label, expected.monitor[i].label) << i;
        EXPECT_EQ(actual.monitor[i].mode, expected.monitor[i].mode) << i;
    }
    ASSERT_EQ(actual.updates.size(), expected.updates.size());
    for (std::size_t i = 0; i < actual.updates.size(); ++i) {
        EXPECT_EQ(actual.updates[i].source, expected.updates[i].source) << i;
        EXPECT_EQ(actual.updates[i].destination, expected.updates[i].destination) << i;
        EXPECT_EQ(actual.updates[i].label, expected.updates[i].label) << i;
    }
}

class SettingsStoreTest : public testing::Test {
protected:
    // A real file in the temporary folder, so the existing-file test is the system's.
    QString makeFile(const QString& name) {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
        return path;
    }
    QString missing(const QString& name) const { return folder.filePath(name); }

    QTemporaryDir folder;
};

// ---- the file as a whole ------------------------------------------------------------------------

TEST_F(SettingsStoreTest, ExampleFileIsWrittenByteForByteIntoANewFile) {
    IniFile file;
    writeSettings(file, exampleSettings());
    EXPECT_EQ(file.contents(), stored(exampleFile));
}

TEST_F(SettingsStoreTest, ExampleFileReadsBackAndRewritesUnchanged) {
    // The example's drive-letter paths cannot exist here: stand in for their files.
    const std::set<QString> existing = {"C:\\Tools\\watch.exe", "D:\\Release\\app.exe"};
    IniFile file(stored(exampleFile));
    const StoredSettings settings = readSettings(file, [&](const QString& path) { return existing.contains(path); });
    expectSameSettings(settings, exampleSettings());

    writeSettings(file, settings);
    EXPECT_EQ(file.contents(), stored(exampleFile));
}

TEST_F(SettingsStoreTest, NoFileGivesDefaultsAndCloseWritesEveryKey) {
    IniFile file;
    const StoredSettings settings = readSettings(file, onDisk);
    expectSameSettings(settings, StoredSettings{});

    writeSettings(file, settings);
    EXPECT_EQ(file.contents(), stored(R"([Process]
SetTime=0
Time=10
[Control]
SetTime=0
Time=10
AppNum=0
Start=0
[Logo]
Clean=0
[Program]
Remind=0
Run=0
SetTime=0
Time=10
AppNum=0
[StayAtTop]
Top=0
[Safe]
Set=0
Password=
)"));
}

TEST_F(SettingsStoreTest, BooleanFormsReadAsNumbersAndWriteBackAsZeroOrOne) {
    const struct {
        const char* stored;
        bool read;
        const char* written;
    } cases[] = {{"word", false, "0"}, {"2", true, "1"}, {"0x10", true, "1"}, {"-1", true, "1"}, {"", false, "0"}};
    for (const auto& c : cases) {
        IniFile file(
            gbkLines({"[Process]", QString("SetTime=") + c.stored, "[StayAtTop]", QString("Top=") + c.stored}));
        const StoredSettings settings = readSettings(file, onDisk);
        EXPECT_EQ(settings.processTimer, c.read) << c.stored;
        EXPECT_EQ(settings.stayAtTop, c.read) << c.stored;
        writeSettings(file, settings);
        EXPECT_EQ(file.readValue("Process", "SetTime"), c.written) << c.stored;
        EXPECT_EQ(file.readValue("StayAtTop", "Top"), c.written) << c.stored;
    }
}

TEST_F(SettingsStoreTest, TimesOfProcessAndControlAreWrittenTrimmedThatOfProgramAsItIs) {
    StoredSettings settings;
    settings.processInterval = " 15 ";
    settings.monitorInterval = "\t20  ";
    settings.updateInterval = " 30 ";
    IniFile file;
    writeSettings(file, settings);
    const QByteArray contents = file.contents();
    EXPECT_TRUE(contents.contains("[Process]\r\nSetTime=0\r\nTime=15\r\n"));
    EXPECT_TRUE(contents.contains("[Control]\r\nSetTime=0\r\nTime=20\r\n"));
    EXPECT_TRUE(contents.contains("\r\nTime= 30 \r\n"));
    EXPECT_EQ(readSettings(file, onDisk).updateInterval, "30");
}

TEST_F(SettingsStoreTest, ForeignSectionsAndKeysSurviveAClose) {
    const QByteArray foreign = gbkLines({"[Window]", "Left=100", "[Control]", "Colour=红", "AppNum=0"});
    IniFile file(foreign);
    writeSettings(file, readSettings(file, onDisk));
    const QByteArray contents = file.contents();
    EXPECT_TRUE(contents.startsWith(gbkLines({"[Window]", "Left=100", "[Control]", "Colour=红", "AppNum=0", "SetTime=0",
                                              "Time=10", "Start=0", "[Process]"})))
        << contents.constData();
}

// ---- the lists ----------------------------------------------------------------------------------

TEST_F(SettingsStoreTest, RowsWhoseFileIsMissingAreSkippedAndTheRestCloseUp) {
    ASSERT_TRUE(folder.isValid());
    const QString first = makeFile("first.sh");
    const QString third = makeFile("third.sh");
    const QString gone = missing("gone.sh");
    IniFile file(gbkLines({"[Control]", "AppNum=3", "App0=" + first, "Text0=甲", "Option0=1", "App1=" + gone,
                           "Text1=乙", "Option1=0", "App2=" + third, "Text2=丙", "Option2=1"}));
    StoredSettings settings = readSettings(file, onDisk);
    ASSERT_EQ(settings.monitor.size(), 2u);
    EXPECT_EQ(settings.monitor[0].path, first);
    EXPECT_EQ(settings.monitor[1].path, third);
    EXPECT_EQ(settings.monitor[1].label, "丙");
    EXPECT_EQ(settings.monitor[1].mode, "1");

    writeSettings(file, settings);
    const IniFile reread(file.contents());
    EXPECT_EQ(reread.readInteger("Control", "AppNum", -1), 2);
    EXPECT_EQ(reread.readValue("Control", "App1"), third);
    EXPECT_EQ(reread.readValue("Control", "Text1"), "丙");
    EXPECT_EQ(reread.readValue("Control", "Option1"), "1");
    // Beyond the new count the old keys stay, unread.
    EXPECT_EQ(reread.readValue("Control", "App2"), third);
    EXPECT_EQ(reread.readValue("Control", "Text2"), "丙");
    EXPECT_EQ(reread.readValue("Control", "Option2"), "1");
    EXPECT_EQ(readSettings(reread, onDisk).monitor.size(), 2u);
}

TEST_F(SettingsStoreTest, EmptyOrMissingLabelsReadAsThePathAndAreWrittenBackSo) {
    const QString a = makeFile("a.sh");
    const QString b = makeFile("b.sh");
    IniFile file(gbkLines({"[Control]", "AppNum=2", "App0=" + a, "App1=" + b, "Text1=", "[Program]", "AppNum=2",
                           "AppS0=" + a, "AppD0=/nowhere/", "AppS1=" + b, "Text1=  ", "AppD1="}));
    const StoredSettings settings = readSettings(file, onDisk);
    ASSERT_EQ(settings.monitor.size(), 2u);
    EXPECT_EQ(settings.monitor[0].label, a);
    EXPECT_EQ(settings.monitor[1].label, b);
    ASSERT_EQ(settings.updates.size(), 2u);
    EXPECT_EQ(settings.updates[0].label, a);
    EXPECT_EQ(settings.updates[0].destination, "/nowhere/");
    EXPECT_EQ(settings.updates[1].label, b);
    EXPECT_EQ(settings.updates[1].destination, "");

    writeSettings(file, settings);
    EXPECT_EQ(file.readValue("Control", "Text0"), a);
    EXPECT_EQ(file.readValue("Control", "Text1"), b);
    EXPECT_EQ(file.readValue("Program", "Text1"), b);
}

TEST_F(SettingsStoreTest, ModeIsReadAsStoredWithZeroForAMissingKey) {
    const QString a = makeFile("a.sh");
    const struct {
        QStringList optionLine;
        const char* mode;
    } cases[] = {{{}, "0"}, {{"Option0="}, ""}, {{"Option0=1"}, "1"}, {{"Option0= 7 "}, "7"}};
    for (const auto& c : cases) {
        const IniFile file(gbkLines(QStringList{"[Control]", "AppNum=1", "App0=" + a} + c.optionLine));
        const StoredSettings settings = readSettings(file, onDisk);
        ASSERT_EQ(settings.monitor.size(), 1u);
        EXPECT_EQ(settings.monitor[0].mode, c.mode) << c.optionLine.join("").toStdString();
    }
}

TEST_F(SettingsStoreTest, CountBoundsTheRowsWhateverItsSize) {
    const QString a = makeFile("a.sh");
    const QString b = makeFile("b.sh");
    const QString rows = "App0=" + a + "\r\nApp5=" + b + "\r\nAppS0=" + a + "\r\nAppS5=" + b;
    const struct {
        const char* count;
        std::size_t loaded;
    } cases[] = {{"2147483647", 2}, {"$7FFFFFFF", 2}, {"6", 2},           {"5", 1},           {"1", 1},
                 {"0", 0},          {"-1", 0},        {"-2147483648", 0}, {"99999999999", 0}, {"many", 0}};
    for (const auto& c : cases) {
        const IniFile file(gbkLines(
            {"[Control]", QString("AppNum=") + c.count, rows, "[Program]", QString("AppNum=") + c.count, rows}));
        const StoredSettings settings = readSettings(file, onDisk);
        EXPECT_EQ(settings.monitor.size(), c.loaded) << c.count;
        EXPECT_EQ(settings.updates.size(), c.loaded) << c.count;
    }
}

TEST_F(SettingsStoreTest, FoldersAndMissingSourcesAreNotFiles) {
    const QString source = makeFile("source.bin");
    IniFile file(gbkLines({"[Control]", "AppNum=2", "App0=" + folder.path(), "App1=" + source, "[Program]", "AppNum=3",
                           "AppS0=" + missing("old.bin"), "AppD0=/tmp/", "AppS1=" + folder.path(), "AppS2=" + source,
                           "AppD2=" + missing("copy.bin"), "Text2=新版"}));
    const StoredSettings settings = readSettings(file, onDisk);
    ASSERT_EQ(settings.monitor.size(), 1u);
    EXPECT_EQ(settings.monitor[0].path, source);
    ASSERT_EQ(settings.updates.size(), 1u);
    EXPECT_EQ(settings.updates[0].source, source);
    EXPECT_EQ(settings.updates[0].destination, missing("copy.bin"));
    EXPECT_EQ(settings.updates[0].label, "新版");
}

TEST_F(SettingsStoreTest, GbkPathsAndLabelsSurviveARoundTrip) {
    // 薦 ends in the byte of ']', 腫 in that of '['.
    const QString path = makeFile("薦腫程序.exe");
    StoredSettings settings;
    settings.monitor.push_back({path, "薦]腫[", "1", {}});
    settings.updates.push_back({path, folder.filePath("目标/"), "腫", {}});
    settings.passwordDigest = "$argon2id$v=19$m=65536,t=2,p=1$c2FsdA$aGFzaA";
    IniFile file;
    writeSettings(file, settings);
    ASSERT_TRUE(file.contents().contains(text::toGbk("Text0=薦]腫[\r\n")));
    expectSameSettings(readSettings(IniFile(file.contents()), onDisk), settings);
}

// A listed file dated 1970 (mtime 0, as reproducible builds and packages leave it) is a file: its
// rows stay, and are written back at close.
TEST_F(SettingsStoreTest, AFileOfAnyDateKeepsItsRows) {
    const QString old = makeFile("old.bin");
    {
        QFile file(old);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::fromSecsSinceEpoch(0), QFileDevice::FileModificationTime));
    }
    StoredSettings settings;
    settings.monitor.push_back({old, "old", "1", {}});
    settings.updates.push_back({old, folder.filePath("to/"), "old", {}});
    IniFile file;
    writeSettings(file, settings);
    const StoredSettings read = readSettings(IniFile(file.contents()), onDisk);
    expectSameSettings(read, settings);
}

// A listed file named in code page 936 bytes where names are UTF-8 (unpacked from a Windows
// archive): written as its bytes, read back as the same file; and the path as the Windows program
// stores it (the same bytes, read as text) finds it too.
TEST_F(SettingsStoreTest, AFileNamedInCodePage936IsListedByItsBytes) {
    const QByteArray folderBytes = QFile::encodeName(folder.path());
    const QByteArray bytes = folderBytes + "/\xbf\xb4\xc3\xc5.bin"; // 看门.bin
    ASSERT_EQ(::rename(QFile::encodeName(makeFile("copy")).constData(), bytes.constData()), 0);
    const std::unique_ptr<const char, void (*)(const char*)> removal(bytes.constData(),
                                                                      [](const char* path) { ::unlink(path); });
    const QString held = text::fileNameFromBytes(bytes);
    ASSERT_TRUE(onDisk(held));

    StoredSettings settings;
    settings.monitor.push_back({held, "看门", "1", {}});
    settings.updates.push_back({held, held, "看门", {}});
    IniFile file;
    writeSettings(file, settings);
    EXPECT_TRUE(file.contents().contains("\r\nApp0=" + bytes + "\r\n"));
    expectSameSettings(readSettings(IniFile(file.contents()), onDisk), settings);

    const IniFile windows(text::toGbk(QStringLiteral("[Control]\r\nAppNum=1\r\nApp0=%1/看门.bin\r\n").arg(folder.path())));
    const StoredSettings read = readSettings(windows, onDisk);
    ASSERT_EQ(read.monitor.size(), 1u);
    EXPECT_EQ(read.monitor[0].path, held);
}

// The UTF-16 LE form of a file's text, with its byte-order mark.
QByteArray utf16(const QString& text) {
    QByteArray bytes("\xff\xfe", 2);
    for (const QChar unit : text)
        bytes.append(char(unit.unicode() & 0xff)).append(char(unit.unicode() >> 8));
    return bytes;
}

// A PROC.INI saved in UTF-16 by an editor: read, and written back at close in UTF-16 alone.
TEST_F(SettingsStoreTest, AUtf16FileIsReadAndStaysUtf16) {
    const QString path = folder.filePath("PROC.INI");
    const QString program = makeFile("看门€.bin");
    const QString source = makeFile("源😀.bin");
    const QString text = QString(exampleFile)
                             .replace("C:\\Tools\\watch.exe", program)
                             .replace("D:\\Release\\app.exe", source)
                             .replace("\n", "\r\n");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(utf16(text));
    }
    platform::Os& os = platform::systemOs();
    StoredSettings settings = readSettings(loadSettingsFile(os, path), onDisk);
    ASSERT_EQ(settings.monitor.size(), 1u);
    EXPECT_EQ(settings.monitor[0].path, program);
    EXPECT_EQ(settings.monitor[0].label, QStringLiteral("看门程序"));
    ASSERT_EQ(settings.updates.size(), 1u);
    EXPECT_EQ(settings.updates[0].source, source);

    settings.monitor[0].label = QStringLiteral("新€");
    saveSettingsFile(os, path, settings);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), utf16(QString(text).replace(QStringLiteral("Text0=看门程序"), QStringLiteral("Text0=新€"))));
}

// ---- hostile input ------------------------------------------------------------------------------

TEST_F(SettingsStoreTest, RandomBytesLoadDefaultsAndTakeTheWrittenSettings) {
    std::mt19937 random(20240611);
    QByteArray bytes;
    for (int i = 0; i < 100000; ++i) {
        const std::uint32_t r = random();
        bytes.append(r % 4 == 0 ? "[]=\n\r0$xA"[(r >> 8) % 9] : static_cast<char>(r >> 16));
    }
    IniFile file(bytes);
    expectSameSettings(readSettings(file, onDisk), StoredSettings{});

    const QString a = makeFile("a.sh");
    StoredSettings settings = exampleSettings();
    settings.monitor[0].path = a;
    settings.updates[0].source = a;
    writeSettings(file, settings);
    expectSameSettings(readSettings(IniFile(file.contents()), onDisk), settings);
}

} // namespace
} // namespace tarvonel
