#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/Error.h"

// The seam between the program and the operating system. Everything the program asks of the
// system goes through `Os`; src/platform/<system>/ implements it. Expected failures are results,
// unexpected ones are `OsError` exceptions.
namespace tarvonel::platform {

// Identifies one file on disk independently of its name, so a reader can tell "the same file,
// grown" from "a different file now under that name".
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;

    bool sameFileAs(const FileIdentity& other) const { return device == other.device && inode == other.inode; }
};

// One running process as the process walk reports it.
struct ProcessEntry {
    std::uint32_t processId = 0;
    // The executable's full path where the system tells it; else the process's bare name (never
    // a path made up from that name). A program started through its "#!" line is listed under
    // the script's path.
    QString exeFile;
};

// One file mapped into a process.
struct ModuleEntry {
    std::uint32_t moduleId = 0;
    std::uint32_t processId = 0; // the owning process
    QString module;              // the file-name part of the path
    QString exePath;             // the full path
};

enum class EndProcessResult {
    Ending,  // the request to end was accepted
    Refused, // gone, not ours to end, or no longer the process the caller saw
};

// A file opened for appending only; each write lands at the end of the file whatever else
// writes to it. Closing writes nothing further. Destroying it closes it.
class AppendFile {
public:
    virtual ~AppendFile() = default;
    // Appends the bytes in one write; throws OsError when the system refuses.
    virtual void append(const QByteArray& bytes) = 0;
};

// The exclusive hold on the single-instance lock; released when destroyed or when the process ends.
class InstanceLock {
public:
    virtual ~InstanceLock() = default;
};

class Os {
public:
    virtual ~Os() = default;

    // --- files -----------------------------------------------------------------------------
    // True for a regular file whose modification time fits a DOS date (1980-2107); never for a folder.
    virtual bool isExistingFile(const QString& path) const = 0;
    // True when the path names a folder.
    virtual bool folderExists(const QString& path) const = 0;
    // Identity and size of the file at `path`, or nothing when there is none.
    virtual std::optional<FileIdentity> fileIdentity(const QString& path) const = 0;
    // Replaces `path` with `bytes` so that no reader ever sees a half-written file: temporary file
    // in the same folder, fsync, rename over the target, fsync of the folder. Throws OsError; on
    // failure the old file is intact and no temporary file is left.
    virtual void writeFileAtomically(const QString& path, const QByteArray& bytes) = 0;
    // Removes the file at `path`; false when the system refuses or there is none. Only an
    // absolute path is ever removed: a bare name is refused, whatever the current folder holds.
    virtual bool deleteFile(const QString& path) = 0;
    // Opens an existing file for appending; never creates it. Throws OsError.
    virtual std::unique_ptr<AppendFile> openForAppend(const QString& path) = 0;
    // Creates the file, or empties an existing one, and opens it for appending. Throws OsError.
    virtual std::unique_ptr<AppendFile> createForAppend(const QString& path) = 0;

    // The file's last modification time (to the millisecond), or nothing when there is no such file.
    virtual std::optional<QDateTime> modificationTime(const QString& path) const = 0;
    // Copies `source` over `target` so that no reader ever sees a half-written target: a temporary
    // file in the target's folder, fsync, the source's mode and modification time, rename over the
    // target, fsync of the folder. Replacing a running program works. Throws OsError; on failure
    // the old target is intact and no temporary file is left.
    virtual void copyFileReplacing(const QString& source, const QString& target) = 0;

    // --- starting programs -----------------------------------------------------------------
    enum class StartResult { Started, NotFound, AccessDenied, Failed };
    // True for a regular file this user may execute.
    virtual bool isExecutableFile(const QString& path) const = 0;
    // Starts a program detached, in a session of its own, with no shell in between and its
    // standard streams on /dev/null; `folder` is its working folder (ours when empty).
    virtual StartResult startDetached(const QString& program, const QStringList& arguments, const QString& folder) = 0;

    // --- processes ---------------------------------------------------------------------------
    // Every running process, in the order the system lists them. A process that ends during the
    // walk is left out; the walk itself never fails.
    virtual std::vector<ProcessEntry> walkProcesses() = 0;
    // The distinct files mapped into one process, in order of first appearance; empty for a
    // process that is refused or gone.
    virtual std::vector<ModuleEntry> walkModules(std::uint32_t processId) = 0;
    // Asks the process to end (and forces it after a short grace period, without blocking the
    // caller). `expectedExeFile` is what the walk reported for it: a process that no longer
    // matches (its ID reused by another program) is refused and left alone.
    virtual EndProcessResult endProcess(std::uint32_t processId, const QString& expectedExeFile) = 0;

    // --- the program itself ------------------------------------------------------------------
    // Takes the per-session lock called `name`; nothing when another process of this user holds it.
    virtual std::unique_ptr<InstanceLock> acquireInstanceLock(const QString& name) = 0;
    // Registers (or removes) the program in the desktop's start-with-the-system list under
    // `name`, starting `executablePath`. Throws OsError.
    virtual void setStartWithSystem(const QString& name, const QString& executablePath, bool enabled) = 0;
    // Calls `onRequest` on the event loop when the system asks the program to end (on Linux
    // SIGTERM, SIGINT and SIGHUP). Only one callback is kept; call once the event loop exists.
    virtual void onTerminationRequest(std::function<void()> onRequest) = 0;

    // --- where the program keeps its files -------------------------------------------------
    // The user's own folders: `config` for settings, `state` for what outlives a run but is no
    // setting (the log). On Linux $XDG_CONFIG_HOME and $XDG_STATE_HOME, each falling back to its
    // default under the home folder (~/.config, ~/.local/state) when unset or not absolute.
    struct UserFolders {
        QString config;
        QString state;
    };
    virtual UserFolders userFolders() const = 0;
    // True for a folder in which this user may create and replace files.
    virtual bool isWritableFolder(const QString& path) const = 0;
    // Creates the folder and its missing parents; the new ones only this user may enter.
    // An existing folder is fine. Throws OsError.
    virtual void makeFolder(const QString& path) = 0;
};

// The backend of the system the program was built for.
Os& systemOs();

} // namespace tarvonel::platform
