// What the command line asks for, and whether the platform Qt would choose has a display, decided
// before Qt starts.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "app/CommandLine.h"

using tarvonel::CommandLineRequest;

namespace {

// One command line without the program's name, and what reading it must give.
struct ReadCase {
    QStringList arguments;
    CommandLineRequest request;
    // The argument that caused the refusal, empty for the other requests.
    QString refused;
};

TEST(CommandLine, OursAndQtsOptionsRunEverythingElseIsRefused) {
    // Qt's options are accepted with one dash or two, and their value either follows as the next
    // argument or is joined by "=". In "--name x" the "x" is therefore a value, while "a-file" on
    // its own is refused. Names must match in full, as "--helpme" shows. The first refused
    // argument decides, even with "--help" after it.
    const ReadCase cases[] = {
        {{}, CommandLineRequest::Run, {}},
        {{"--help"}, CommandLineRequest::PrintHelp, {}},
        {{"-h"}, CommandLineRequest::PrintHelp, {}},
        {{"--version"}, CommandLineRequest::PrintVersion, {}},
        {{"-platform", "offscreen", "--version"}, CommandLineRequest::PrintVersion, {}},
        {{"--helpme"}, CommandLineRequest::Refuse, "--helpme"},
        {{"-platform", "offscreen", "--style", "Fusion", "-reverse", "-style=Fusion"}, CommandLineRequest::Run, {}},
        {{"-session", "1234", "-display", ":3", "--name", "x"}, CommandLineRequest::Run, {}},
        {{"--bogus"}, CommandLineRequest::Refuse, "--bogus"},
        {{"-platform", "offscreen", "-x"}, CommandLineRequest::Refuse, "-x"},
        {{"a-file"}, CommandLineRequest::Refuse, "a-file"},
        {{"-platform"}, CommandLineRequest::Refuse, "-platform"}, // its value is missing
        {{"--", "--help"}, CommandLineRequest::Refuse, "--help"},  // after "--" nothing is an option
        {{"--"}, CommandLineRequest::Run, {}},
        {{"--bogus", "--help"}, CommandLineRequest::Refuse, "--bogus"},
        // A value is never read as an option.
        {{"-style", "--help"}, CommandLineRequest::Run, {}},
    };
    for (const ReadCase& c : cases) {
        const tarvonel::CommandLine read = tarvonel::readCommandLine(c.arguments);
        EXPECT_EQ(read.request, c.request) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(read.refused, c.refused) << c.arguments.join(' ').toStdString();
    }
    // The values of Qt's own options are kept as well, since the display check below needs them.
    EXPECT_EQ(tarvonel::readCommandLine({"--platform", "wayland", "-display", ":7"}).platform, "wayland");
    EXPECT_EQ(tarvonel::readCommandLine({"--platform", "wayland", "-display", ":7"}).display, ":7");
}

struct DisplayCase {
    const char* what;
    QStringList arguments;
    // The variables that are set; one that is not listed counts as unset.
    std::map<std::string, QString> environment;
    bool hasDisplay;
};

// The arguments and the variables together select a platform, and the check then looks for the
// display of that platform.
TEST(CommandLine, ADisplayIsThereWhereTheChosenPlatformFindsOne) {
    // The xcb platform needs DISPLAY or "-display". Wayland is satisfied by WAYLAND_DISPLAY or by
    // a session of type "wayland". In "wayland;xcb" with just DISPLAY set, the first entry finds
    // nothing and the second does, so there is a display. An option after a colon, as in
    // "xcb:nograb", does not change the platform.
    const DisplayCase cases[] = {
        {"nothing set", {}, {}, false},
        {"X11", {}, {{"DISPLAY", ":0"}}, true},
        {"a Wayland display", {}, {{"WAYLAND_DISPLAY", "wayland-0"}}, true},
        {"a Wayland session", {}, {{"XDG_SESSION_TYPE", "wayland"}}, true},
        {"an X11 session without DISPLAY", {}, {{"XDG_SESSION_TYPE", "x11"}}, false},
        {"xcb asked for, only Wayland there", {}, {{"QT_QPA_PLATFORM", "xcb"}, {"WAYLAND_DISPLAY", "w"}}, false},
        {"wayland asked for, only X11 there", {}, {{"QT_QPA_PLATFORM", "wayland"}, {"DISPLAY", ":0"}}, false},
        {"a list, its second there", {}, {{"QT_QPA_PLATFORM", "wayland;xcb"}, {"DISPLAY", ":0"}}, true},
        {"xcb with options", {}, {{"QT_QPA_PLATFORM", "xcb:nograb"}, {"DISPLAY", ":0"}}, true},
        {"offscreen needs none", {}, {{"QT_QPA_PLATFORM", "offscreen"}}, true},
        {"-platform overrides the variable", {"-platform", "xcb"}, {{"QT_QPA_PLATFORM", "offscreen"}}, false},
        {"-platform offscreen", {"-platform", "offscreen"}, {}, true},
        {"-display names one", {"-display", ":5"}, {}, true},
        {"-display for xcb", {"-platform", "xcb", "-display", ":5"}, {}, true},
    };
    for (const DisplayCase& c : cases) {
        // Lookups go to the case's own map, so the result does not depend on the desktop or build
        // machine that runs the test.
        const auto environment = [&c](const char* name) {
            const auto found = c.environment.find(name);
            return found == c.environment.end() ? QString() : found->second;
        };
        const QString text = tarvonel::missingDisplayText(tarvonel::readCommandLine(c.arguments), environment);
        // An empty text means that a display was found.
        EXPECT_EQ(text.isEmpty(), c.hasDisplay) << c.what << ": " << text.toStdString();
        // A single line break that is also the last character proves that both languages share one
        // line.
        if (!text.isEmpty()) {
            // One line, in both languages.
            EXPECT_EQ(text.count(u'\n'), 1) << c.what;
            EXPECT_TRUE(text.endsWith(u'\n')) << c.what;
            EXPECT_TRUE(text.contains(QStringLiteral("没有图形显示"))) << c.what;
            EXPECT_TRUE(text.contains(QStringLiteral("no graphical display"))) << c.what;
        }
    }
}

} // namespace
