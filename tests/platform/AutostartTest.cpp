/*
 * Checks that switching autostart on and off writes and removes a desktop entry in the right
 * config folder, and that the entry's Exec value leads back to the exact program path. For that, a
 * small reader undoes the encoding in three steps: string escapes, then quoting, then percent
 * codes. It is tested first, on values it must refuse. The Autostart fixture points
 * XDG_CONFIG_HOME at a temporary folder; since the environment and the working folder belong to
 * the whole process, these tests cannot share a process with others running at the same time.
 */
#include "platform/Os.h"
#include "platform/linux/DesktopEntry.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

#include "support/ScopedEnv.h"

// Readable failure messages.
static void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace tarvonel::platform {
namespace {


// ---- a reader of Exec= values by the Desktop Entry rules, written apart from the writer ----

// The escapes of a string value: \s \n \t \r \\; anything else after a backslash is invalid.
std::optional<QString> unescapeStringValue(const QString& value) {
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] != '\\') {
            out += value[i];
            continue;
        }
        // The index moves on to the escaped character here, so an escaped backslash is consumed as
        // a pair and its second half cannot start another escape. A backslash at the very end has
        // nothing to escape and makes the value invalid.
        if (++i == value.size())
            return std::nullopt;
        switch (value[i].unicode()) {
        case 's':
            out += ' ';
            break;
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case 'r':
            out += '\r';
            break;
        case '\\':
            out += '\\';
            break;
        default:
            return std::nullopt;
        }
    }
    return out;
}

// Splits the command into arguments. Inside double quotes " ` $ \ appear only escaped by a backslash;
// outside them the reserved characters are not allowed at all.
std::optional<QStringList> splitArguments(const QString& command) {
    // The space is not in this list because outside quotes it separates arguments and is handled
    // before the list is consulted.
    const QString reserved = QStringLiteral("\t\n\"'\\><~|&;$*?#()`");
    QStringList arguments;
    QString current;
    // Kept apart from current being empty, so that a quoted empty string "" still counts as an
    // argument.
    bool inArgument = false;
    bool quoted = false;
    for (qsizetype i = 0; i < command.size(); ++i) {
        const QChar c = command[i];
        if (quoted) {
            if (c == '"') {
                quoted = false;
            } else if (c == '\\') {
                // By now the string escapes are gone, so a backslash seen here belongs to the
                // quoting: \$ gives $, while \q is refused.
                if (++i == command.size() || !QStringLiteral("\"`$\\").contains(command[i]))
                    return std::nullopt;
                current += command[i];
            } else if (c == '`' || c == '$') {
                return std::nullopt; // must be escaped even inside quotes
            } else {
                current += c;
            }
        } else if (c == ' ') {
            // Leading, trailing and repeated spaces add no empty arguments, since none has begun.
            if (inArgument)
                arguments << current;
            current.clear();
            inArgument = false;
        } else if (c == '"') {
            // An argument begins at the quote itself, even if nothing follows inside it. Text
            // after a closing quote joins the same argument.
            quoted = inArgument = true;
        } else if (reserved.contains(c)) {
            return std::nullopt;
        } else {
            current += c;
            inArgument = true;
        }
    }
    // In "/a"b" the second quote closes, b joins on, and the third opens a part that is not
    // closed, so the value ends up here.
    if (quoted)
        return std::nullopt;
    if (inArgument)
        arguments << current;
    return arguments;
}

// %% is a literal percent; any other % starts a field code, which a path must never produce.
std::optional<QString> expandFieldCodes(const QString& argument) {
    QString out;
    for (qsizetype i = 0; i < argument.size(); ++i) {
        if (argument[i] != '%') {
            out += argument[i];
            continue;
        }
        // Both a lone % at the end and a code such as %f are refused; only the pair %% passes, so
        // 100%% gives 100%.
        if (++i == argument.size() || argument[i] != '%')
            return std::nullopt;
        out += '%';
    }
    return out;
}

// The program an Exec= value starts, when the value is exactly one valid argument.
std::optional<QString> programOfExecValue(const QString& value) {
    // The order matters, because each step removes the layer that was put on last. The value "/a
    // b/\\$c%%" becomes "/a b/\$c%%" after unescaping, then the single argument /a b/$c%% after
    // splitting, and finally /a b/$c%.
    const auto command = unescapeStringValue(value);
    if (!command)
        return std::nullopt;
    const auto arguments = splitArguments(*command);
    // An unquoted path with a blank splits in two and would start the wrong program, so anything
    // but one argument is refused.
    if (!arguments || arguments->size() != 1)
        return std::nullopt;
    return expandFieldCodes(arguments->first());
}

TEST(DesktopExecReader, RejectsWhatTheRulesForbid) {
    // A check of the reader itself, so that its acceptances below mean something.
    for (const char* value :
         {"/a b", "\"/a\"b\"", "/a$b", "\"/a$b\"", "\"/a`b\"", "\"/a%f\"", "\"/a\\\\q\"", "\"/a", "/a\\"}) {
        SCOPED_TRACE(value);
        EXPECT_FALSE(programOfExecValue(QString::fromUtf8(value)).has_value());
    }
    EXPECT_EQ(programOfExecValue(QStringLiteral("\"/a b/\\\\$c%%\"")), QStringLiteral("/a b/$c%"));
}

// ---- the autostart entry --------------------------------------------------------------------

QMap<QString, QString> readEntry(const QString& path, QString* firstLine) {
    QFile file(path);
    // A missing entry gives an empty map and leaves firstLine untouched, so the comparisons in the
    // tests fail rather than crash.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    if (firstLine && !lines.isEmpty())
        *firstLine = lines.first();
    QMap<QString, QString> keys;
    for (const QString& line : lines) {
        // Only the first equals sign divides, so a value may contain more of them. The group
        // header has none and is skipped.
        const qsizetype equals = line.indexOf('=');
        if (equals > 0)
            keys.insert(line.left(equals), line.mid(equals + 1));
    }
    return keys;
}

// Hidden files and broken links are listed too, so a leftover temporary file beside the entry
// would be noticed. A folder that does not exist gives an empty list.
QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

class Autostart : public ::testing::Test {
protected:
    QString entryPath() const { return configHome.path() + "/autostart/tarvonel.desktop"; }

    // Must stay above config, whose initializer uses its path. Members are destroyed in reverse,
    // so the folder outlives the variable that names it.
    QTemporaryDir configHome;
    ScopedEnv config{"XDG_CONFIG_HOME", configHome.path().toLocal8Bit()};
    Os& os = systemOs();
};

TEST_F(Autostart, EnablingWritesADesktopEntryThatStartsTheProgram) {
    os.setStartWithSystem(QStringLiteral("tarvonel"), QStringLiteral("/opt/tarvonel/bin/tarvonel"), true);

    QString firstLine;
    const auto keys = readEntry(entryPath(), &firstLine);
    EXPECT_EQ(firstLine, QStringLiteral("[Desktop Entry]"));
    EXPECT_EQ(keys.value("Type"), QStringLiteral("Application"));
    EXPECT_EQ(keys.value("Name"), QStringLiteral("tarvonel"));
    // The path is quoted even though nothing in it needs quoting.
    EXPECT_EQ(keys.value("Exec"), QStringLiteral("\"/opt/tarvonel/bin/tarvonel\""));
    EXPECT_EQ(entries(configHome.path() + "/autostart"), QStringList{"tarvonel.desktop"});
}

TEST_F(Autostart, ExecValueGivesBackAnyPath) {
    // Each path aims at one layer of the encoding or at a mix of them. A raw newline would break
    // the entry's line structure, \s would turn into a blank if its backslash were not escaped,
    // and %1 %2 would be replaced if the text were put together with QString::arg.
    const char* paths[] = {
        "/usr/bin/tarvonel",
        "/opt/My Apps/tarvonel",
        "/tmp/say \"hi\"/tarvonel",
        "/tmp/$HOME/tarvonel",
        "/tmp/back\\slash/tarvonel",
        "/tmp/\\s is not a blank/tarvonel",
        "/tmp/100%/tarvonel",
        "/tmp/%f %u %%/tarvonel",
        "/tmp/%1 %2/tarvonel",
        "/tmp/`id`/tarvonel",
        "/tmp/tab\tnew\nline\rreturn/tarvonel",
        "/tmp/semi;amp&pipe|'quote'*?#(x)<y>~/tarvonel",
        "/tmp/all \" $ ` \\ % at once",
        "/home/用户/看门 程序/tarvonel",
    };
    for (const char* raw : paths) {
        const QString path = QString::fromUtf8(raw);
        SCOPED_TRACE(raw);
        // The same name is used each time, so every round replaces the previous entry; the check
        // after the loop expects a single file.
        os.setStartWithSystem(QStringLiteral("tarvonel"), path, true);
        const QString exec = readEntry(entryPath(), nullptr).value("Exec");
        EXPECT_EQ(programOfExecValue(exec), path) << "Exec=" << exec.toStdString();
        // The encoder is also checked without the file, which tells a wrong encoding from a fault
        // in writing or reading the entry.
        EXPECT_EQ(programOfExecValue(linux_detail::desktopExecValue(path)), path);
    }
    EXPECT_EQ(entries(configHome.path() + "/autostart"), QStringList{"tarvonel.desktop"});
}

TEST_F(Autostart, DisablingRemovesOnlyOurEntryAndMayRepeat) {
    os.setStartWithSystem(QStringLiteral("tarvonel"), QStringLiteral("/usr/bin/tarvonel"), true);
    QFile other(configHome.path() + "/autostart/other.desktop");
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();

    os.setStartWithSystem(QStringLiteral("tarvonel"), QStringLiteral("/usr/bin/tarvonel"), false);
    EXPECT_EQ(entries(configHome.path() + "/autostart"), QStringList{"other.desktop"});
    // By now the entry is already gone: disabling asks for a state, and finding it reached is no
    // error.
    EXPECT_NO_THROW(os.setStartWithSystem(QStringLiteral("tarvonel"), QStringLiteral("/usr/bin/tarvonel"), false));
}

TEST_F(Autostart, DisablingWithNoConfigFolderAtAllIsFine) {
    // Takes the place of the fixture's value for this test and names a folder that was not
    // created.
    ScopedEnv missing("XDG_CONFIG_HOME", (configHome.path() + "/missing").toLocal8Bit());
    EXPECT_NO_THROW(os.setStartWithSystem(QStringLiteral("tarvonel"), QStringLiteral("/usr/bin/tarvonel"), false));
    // Disabling must not create the config folder on its way to finding nothing to remove.
    EXPECT_TRUE(entries(configHome.path()).isEmpty());
}

TEST_F(Autostart, WithoutAnAbsoluteConfigHomeUsesDotConfigInHome) {
    QTemporaryDir home;
    ScopedEnv homeValue("HOME", home.path().toLocal8Bit());
    // A variable that is not set and one set to an empty string both have to fall back to HOME.
    for (const std::optional<QByteArray>& value : {std::optional<QByteArray>(), std::optional<QByteArray>("")}) {
        SCOPED_TRACE(value ? "empty" : "unset");
        ScopedEnv configValue("XDG_CONFIG_HOME", value);
        os.setStartWithSystem(QStringLiteral("tarvonel"), QStringLiteral("/usr/bin/tarvonel"), true);
        EXPECT_TRUE(QFile::exists(home.path() + "/.config/autostart/tarvonel.desktop"));
        os.setStartWithSystem(QStringLiteral("tarvonel"), QStringLiteral("/usr/bin/tarvonel"), false);
        EXPECT_FALSE(QFile::exists(home.path() + "/.config/autostart/tarvonel.desktop"));
    }
    // A relative value would name a different folder for every working folder.
    struct WorkingFolder {
        // Saved before the working folder is changed and restored by the destructor, so a failing
        // ASSERT also brings it back, and the process has left the temporary folder before the
        // fixture deletes it.
        QString saved = QDir::currentPath();
        ~WorkingFolder() { QDir::setCurrent(saved); }
    } restoreWorkingFolder;
    ASSERT_TRUE(QDir::setCurrent(configHome.path()));
    ScopedEnv relative("XDG_CONFIG_HOME", QByteArray("relative-config"));
    os.setStartWithSystem(QStringLiteral("tarvonel"), QStringLiteral("/usr/bin/tarvonel"), true);
    EXPECT_TRUE(QFile::exists(home.path() + "/.config/autostart/tarvonel.desktop"));
    // The working folder is configHome here, so a relative value taken literally would have left
    // relative-config in it.
    EXPECT_TRUE(entries(configHome.path()).isEmpty());
}

TEST_F(Autostart, AFileInTheWayOfTheFolderIsAnError) {
    // A regular file under the folder's name means the folder can be neither created nor used.
    // Enabling has to report that, unlike disabling, which accepts a missing folder.
    QFile blocker(configHome.path() + "/autostart");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_THROW(os.setStartWithSystem(QStringLiteral("tarvonel"), QStringLiteral("/usr/bin/tarvonel"), true), OsError);
}

} // namespace
} // namespace tarvonel::platform
