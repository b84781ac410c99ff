#pragma once

#include <QString>

#include <optional>

namespace tarvonel {

namespace platform {
class Os;
}

// The folder beside the help file that holds its pages as HTML, and the first page there.
QString helpPagesOf(const QString& helpFile);

// Opens the help: the compiled help file through the desktop, else, when that cannot be opened
// (no viewer for it is installed by default on most Linux desktops), its HTML pages in the
// browser. Nothing when one of them opened; else the message for the user, which names why not.
std::optional<QString> openHelpTopics(platform::Os& os, const QString& helpFile);

} // namespace tarvonel
