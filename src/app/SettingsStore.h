#pragma once

#include <functional>
#include <optional>

#include "app/IniFile.h"
#include "app/StoredSettings.h"
#include "platform/Os.h"

namespace tarvonel {

using ExistingFileTest = std::function<bool(const QString& path)>;

// Reads every setting and both lists in the documented order. A list row whose file is not an
// existing file is skipped with all its keys; the rows that stay close up. Labels left empty
// read as the path. Icons are left empty: the window adds them.
StoredSettings readSettings(const IniFile& file, const ExistingFileTest& isExistingFile);

// Writes every key in the documented order. The two time texts of Process and Control are
// written trimmed, that of Program unchanged, as the window has always stored them. Keys of list
// rows beyond the new counts are left in place.
void writeSettings(IniFile& file, const StoredSettings& settings);

// The settings file is there but cannot be read.
class SettingsUnreadableError : public OsError {
public:
    using OsError::OsError;
};

// The settings file at `path` as it stands; an empty one when there is none, or when it cannot be
// read: the defaults apply then, and `unreadable` (when given) holds why.
IniFile loadSettingsFile(platform::Os& os, const QString& path, std::optional<OsError>* unreadable = nullptr);

// Writes `settings` into the file as it now stands, so that what other programs keep there stays,
// and replaces it, readable by its owner only. A file that is there but cannot be read is left
// alone and SettingsUnreadableError thrown: one made from defaults would lose all it holds.
// Other failures throw OsError.
void saveSettingsFile(platform::Os& os, const QString& path, const StoredSettings& settings);

// What the user is told, naming the file and the cause: at start, when the file cannot be read;
// at close, when the settings could not be saved (read or written).
QString unreadableSettingsMessage(const QString& path, const OsError& error);
QString unsavedSettingsMessage(const QString& path, const OsError& error);

} // namespace tarvonel
