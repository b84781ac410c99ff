#include "app/SettingsStore.h"

#include <QDir>

#include "platform/ErrorReason.h"
#include "text/FileNameBytes.h"
#include "text/ShownName.h"
#include "text/TextTrim.h"

namespace tarvonel {

namespace {

// These names are the file format: after a change, values already stored under the old name would
// no longer be found. The sections also keep apart keys that share a name, such as SetTime, Time
// and AppNum.
const QString processSection = QStringLiteral("Process");
const QString controlSection = QStringLiteral("Control");
const QString programSection = QStringLiteral("Program");
const QString safeSection = QStringLiteral("Safe");
const QString stayAtTopSection = QStringLiteral("StayAtTop");
const QString logoSection = QStringLiteral("Logo");

// numbered("App", 0) gives "App0".
QString numbered(const char* prefix, int index) {
    return QLatin1String(prefix) + QString::number(index);
}

// A stored path as the system names its file. The text the file holds, or, when no file has that
// name but one has the stored bytes themselves as its name (a file named in code page 936 where
// names are UTF-8), that one: its bytes are kept so every action reaches it.
QString readPath(const IniFile& file, const QString& section, const QString& key,
                 const ExistingFileTest& isExistingFile) {
    const QString path = file.readString(section, key, QString());
    if (file.encoding() != IniFile::Encoding::CodePage936 || isExistingFile(path))
        return path;
    const QString asBytes = text::fileNameFromBytes(file.readBytes(section, key).value_or(QByteArray()));
    return asBytes != path && isExistingFile(asBytes) ? asBytes : path;
}

// A path that holds bytes the system gave that are no UTF-8 is written as those bytes, so it
// reads back as the same file.
void writePath(IniFile& file, const QString& section, const QString& key, const QString& path) {
    if (text::holdsEscapedBytes(path))
        file.writeBytes(section, key, text::fileNameToBytes(path));
    else
        file.writeString(section, key, path);
}

// The row numbers below `count` that have a path key; a missing path key could never name an
// existing file, so this gives the rows a loop over 0 .. count-1 would, without walking a
// count of billions.
std::vector<int> storedRows(const IniFile& file, const QString& section, const QString& pathPrefix, int count) {
    std::vector<int> rows;
    // After a list shrinks from 5 rows to 3, the keys App3 and App4 are still in the file; the
    // count of 3 leaves them out here.
    for (int index : file.numberedKeys(section, pathPrefix)) {
        if (index < count)
            rows.push_back(index);
    }
    return rows;
}

std::vector<MonitorEntry> readMonitorList(const IniFile& file, int count, const ExistingFileTest& isExistingFile) {
    std::vector<MonitorEntry> entries;
    for (int index : storedRows(file, controlSection, QStringLiteral("App"), count)) {
        MonitorEntry entry;
        entry.path = readPath(file, controlSection, numbered("App", index), isExistingFile);
        if (!isExistingFile(entry.path))
            continue;
        entry.label = file.readString(controlSection, numbered("Text", index), QString());
        entry.mode = file.readString(controlSection, numbered("Option", index), QStringLiteral("0"));
        if (entry.label.isEmpty())
            entry.label = entry.path;
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::vector<UpdateEntry> readUpdateList(const IniFile& file, int count, const ExistingFileTest& isExistingFile) {
    std::vector<UpdateEntry> entries;
    for (int index : storedRows(file, programSection, QStringLiteral("AppS"), count)) {
        UpdateEntry entry;
        entry.source = readPath(file, programSection, numbered("AppS", index), isExistingFile);
        if (!isExistingFile(entry.source))
            continue;
        entry.destination = readPath(file, programSection, numbered("AppD", index), isExistingFile);
        entry.label = file.readString(programSection, numbered("Text", index), QString());
        if (entry.label.isEmpty())
            entry.label = entry.source;
        entries.push_back(std::move(entry));
    }
    return entries;
}

} // namespace

StoredSettings readSettings(const IniFile& file, const ExistingFileTest& isExistingFile) {
    // A default-made StoredSettings is the source of the fallbacks for the single settings, so a
    // changed default belongs in that struct.
    const StoredSettings defaults;
    StoredSettings settings;
    settings.processTimer = file.readBool(processSection, QStringLiteral("SetTime"), defaults.processTimer);
    settings.processInterval = file.readString(processSection, QStringLiteral("Time"), defaults.processInterval);
    // Without a count the list comes out empty, even if its numbered keys are there.
    const int monitorCount = file.readInteger(controlSection, QStringLiteral("AppNum"), 0);
    settings.monitorTimer = file.readBool(controlSection, QStringLiteral("SetTime"), defaults.monitorTimer);
    settings.monitorInterval = file.readString(controlSection, QStringLiteral("Time"), defaults.monitorInterval);
    settings.remindBeforeOverwrite =
        file.readBool(programSection, QStringLiteral("Remind"), defaults.remindBeforeOverwrite);
    settings.runAfterCopy = file.readBool(programSection, QStringLiteral("Run"), defaults.runAfterCopy);
    settings.updateTimer = file.readBool(programSection, QStringLiteral("SetTime"), defaults.updateTimer);
    settings.updateInterval = file.readString(programSection, QStringLiteral("Time"), defaults.updateInterval);
    const int updateCount = file.readInteger(programSection, QStringLiteral("AppNum"), 0);
    settings.passwordDigest = file.readString(safeSection, QStringLiteral("Password"), defaults.passwordDigest);
    settings.lock = file.readBool(safeSection, QStringLiteral("Set"), defaults.lock);
    settings.stayAtTop = file.readBool(stayAtTopSection, QStringLiteral("Top"), defaults.stayAtTop);
    settings.cleanLogOnExit = file.readBool(logoSection, QStringLiteral("Clean"), defaults.cleanLogOnExit);
    settings.startWithSystem = file.readBool(controlSection, QStringLiteral("Start"), defaults.startWithSystem);
    settings.monitor = readMonitorList(file, monitorCount, isExistingFile);
    settings.updates = readUpdateList(file, updateCount, isExistingFile);
    return settings;
}

void writeSettings(IniFile& file, const StoredSettings& settings) {
    file.writeBool(processSection, QStringLiteral("SetTime"), settings.processTimer);
    file.writeString(processSection, QStringLiteral("Time"), text::trimBlanks(settings.processInterval));
    file.writeBool(controlSection, QStringLiteral("SetTime"), settings.monitorTimer);
    file.writeString(controlSection, QStringLiteral("Time"), text::trimBlanks(settings.monitorInterval));
    file.writeInteger(controlSection, QStringLiteral("AppNum"), static_cast<int>(settings.monitor.size()));
    file.writeBool(controlSection, QStringLiteral("Start"), settings.startWithSystem);
    file.writeBool(logoSection, QStringLiteral("Clean"), settings.cleanLogOnExit);
    for (int index = 0; index < static_cast<int>(settings.monitor.size()); ++index) {
        const MonitorEntry& entry = settings.monitor[static_cast<std::size_t>(index)];
        writePath(file, controlSection, numbered("App", index), entry.path);
        file.writeString(controlSection, numbered("Text", index), entry.label);
        file.writeString(controlSection, numbered("Option", index), entry.mode);
    }
    file.writeBool(programSection, QStringLiteral("Remind"), settings.remindBeforeOverwrite);
    file.writeBool(programSection, QStringLiteral("Run"), settings.runAfterCopy);
    file.writeBool(programSection, QStringLiteral("SetTime"), settings.updateTimer);
    file.writeString(programSection, QStringLiteral("Time"), settings.updateInterval);
    file.writeInteger(programSection, QStringLiteral("AppNum"), static_cast<int>(settings.updates.size()));
    for (int index = 0; index < static_cast<int>(settings.updates.size()); ++index) {
        const UpdateEntry& entry = settings.updates[static_cast<std::size_t>(index)];
        writePath(file, programSection, numbered("AppS", index), entry.source);
        writePath(file, programSection, numbered("AppD", index), entry.destination);
        file.writeString(programSection, numbered("Text", index), entry.label);
    }
    file.writeBool(stayAtTopSection, QStringLiteral("Top"), settings.stayAtTop);
    file.writeBool(safeSection, QStringLiteral("Set"), settings.lock);
    file.writeString(safeSection, QStringLiteral("Password"), settings.passwordDigest);
}

IniFile loadSettingsFile(platform::Os& os, const QString& path, std::optional<OsError>* unreadable) {
    try {
        return IniFile(os.readWholeFile(path).value_or(QByteArray()));
    } catch (const OsError& error) {
        if (unreadable)
            unreadable->emplace(error);
        return IniFile();
    }
}

void saveSettingsFile(platform::Os& os, const QString& path, const StoredSettings& settings) {
    std::optional<QByteArray> stored;
    try {
        stored = os.readWholeFile(path);
    } catch (const OsError& error) {
        throw SettingsUnreadableError(error.what(), error.code());
    }
    IniFile file(stored.value_or(QByteArray()));
    writeSettings(file, settings);
    os.writeFileAtomically(path, file.contents(), platform::FileAccess::OwnerOnly);
}

QString unreadableSettingsMessage(const QString& path, const OsError& error) {
    return QStringLiteral("设置文件【%1】无法读取（%2），这次运行使用默认设置，关闭时也不会覆盖它。")
        .arg(text::shownName(QDir::toNativeSeparators(path)), platform::readErrorReason(error));
}

QString unsavedSettingsMessage(const QString& path, const OsError& error) {
    const bool unreadable = dynamic_cast<const SettingsUnreadableError*>(&error) != nullptr;
    return QStringLiteral("设置文件【%1】无法%2（%3），这次运行中更改的设置没有保存！")
        .arg(text::shownName(QDir::toNativeSeparators(path)), unreadable ? QStringLiteral("读取") : QStringLiteral("写入"),
             unreadable ? platform::readErrorReason(error) : platform::errorReason(error));
}

} // namespace tarvonel
