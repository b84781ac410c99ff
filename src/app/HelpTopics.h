#pragma once

#include <QString>

#include <optional>

namespace tarvonel {

namespace platform {
class Os;
}

// The folder beside the help file that holds its pages as HTML, and the first page there.
QString helpPagesOf(const QString& helpFile);

// The type under which desktops register a viewer of compiled help files.
inline constexpr const char* compiledHelpType = "application/vnd.ms-htmlhelp";

// Opens the help: the compiled help file through the desktop when a viewer is registered for it,
// else (no viewer for it is installed by default on most Linux desktops) its HTML pages in the
// browser. Nothing when one of them opened; else the message for the user, which names why not.
std::optional<QString> openHelpTopics(platform::Os& os, const QString& helpFile);

} // namespace tarvonel
