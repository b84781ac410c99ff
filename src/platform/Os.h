#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QString>
#include <QStringList>

#include <atomic>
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
    std::int64_t modifiedNs = 0; // last modification, in nanoseconds since the epoch

    bool sameFileAs(const FileIdentity& other) const { return device == other.device && inode == other.inode; }
    // The same file, and nothing written to it since `other` was taken (to the clock's resolution).
    bool unchangedSince(const FileIdentity& other) const {
        return sameFileAs(other) && size == other.size && modifiedNs == other.modifiedNs;
    }
};

// One running process as the process walk reports it.
struct ProcessEntry {
    std::uint32_t processId = 0;
    // The executable's full path where the system tells it; else the process's bare name (never
    // a path made up from that name). A program started through its "#!" line is listed under
    // the script's path: a file named in its arguments, after which the process is named, that
    // begins with a "#!" line naming the process's own executable, and that the process holds open
    // or mapped (a shell keeps its script open) or that is its own user's or root's (an interpreter
    // may have read its script whole and closed it). Else it is listed as the interpreter. Any
    // process can give itself any name and arguments; it cannot make a file name its executable,
    // nor hold open a file it may not read.
    QString exeFile;
    // When the process started, in the system's own units. With the ID it names this one
    // process: an ID handed out again goes with another start time.
    std::uint64_t startTime = 0;
};

// One file mapped into a process.
struct ModuleEntry {
    std::uint32_t moduleId = 0;
    std::uint32_t processId = 0; // the owning process
    QString module;              // the file-name part of the path
    QString exePath;             // the full path
};

// Who may read a file the program writes.
enum class FileAccess {
    AsUmask,   // a new file gets the usual mode (0666 less the umask); an existing one keeps its mode
    OwnerOnly, // a new file gets 0600; an existing one keeps no more than its owner's read and write
};

enum class EndProcessResult {
    Ending,        // the request to end was accepted
    AlreadyEnding, // asked to end by us a moment ago and within its grace period, or already ended and not yet
                   // reaped by its parent: nothing was sent
    Refused,       // gone, not ours to end (a kernel thread), or no longer the process the caller saw
};

// A file opened for appending only; each write lands at the end of the file whatever else
// writes to it. Closing writes nothing further. Destroying it closes it.
class AppendFile {
public:
    virtual ~AppendFile() = default;
    // Appends the bytes in one write; throws OsError when the system refuses. A write that stops
    // part way (a full disk) is cut back, so the file ends where it ended before.
    virtual void append(const QByteArray& bytes) = 0;
    // Identity, size and modification time of the open file; nothing when the system cannot tell.
    virtual std::optional<FileIdentity> identity() const = 0;
};

// Gives a file's bytes piece by piece: each call returns the next piece, an empty one at the end.
// Throwing abandons the write.
using NextPiece = std::function<QByteArray()>;

// The exclusive hold on the single-instance lock; released when destroyed or when the process ends.
class InstanceLock {
public:
    virtual ~InstanceLock() = default;
};

class Os {
public:
    virtual ~Os() = default;

    // --- files -----------------------------------------------------------------------------
    // True for a regular file, whatever its date (mtime 0 is common); never for a folder.
    virtual bool isExistingFile(const QString& path) const = 0;
    // True when the path names a folder, reached as the writer reaches it (a link another user
    // planted on the way is not followed).
    virtual bool folderExists(const QString& path) const = 0;
    // Identity and size of the file at `path`, or nothing when there is none.
    virtual std::optional<FileIdentity> fileIdentity(const QString& path) const = 0;
    // The regular file at `path` opened for positioned reads, unbuffered; nothing when it cannot be
    // opened or is no regular file. The path's bytes are those the system gave (a name in code
    // page 936 too), which Qt's own file names cannot carry.
    virtual std::unique_ptr<QFile> openForReading(const QString& path) const = 0;
    // The whole file at `path`; nothing when there is none. Throws OsError when it is there but
    // cannot be read: refused, not a regular file, or behind a symbolic link that is not followed.
    virtual std::optional<QByteArray> readWholeFile(const QString& path) = 0;
    // Replaces `path` with `bytes` so that no reader ever sees a half-written file: a new file in
    // the same folder, fsync, rename over the target, fsync of the folder. What the user set on the
    // target holds: a file this user may not write is refused (EACCES), and so is one without any
    // write permission, even for root. The path is reached one component at a time, and a symbolic
    // link anywhere on it is followed only when the link is this user's or root's (others are
    // refused with EACCES: anyone who may write a shared folder could plant one). Throws OsError;
    // on failure the old file is intact, and a temporary file a crash leaves goes at the next
    // start (removeStaleTemporaries) or the next write of the same target.
    virtual void writeFileAtomically(const QString& path, const QByteArray& bytes,
                                     FileAccess access = FileAccess::AsUmask) = 0;
    // The same, with the bytes coming piece by piece until an empty one, so a large file never
    // sits in memory whole.
    virtual void writeFileAtomically(const QString& path, const NextPiece& nextPiece) = 0;
    // Removes the file at `path` only when it is `expected` (same device and inode, checked on the
    // file found at the path, a symbolic link never followed); false when it is another file, none,
    // or the system refuses. Only an absolute path is ever removed: a bare name is refused,
    // whatever the current folder holds.
    virtual bool deleteFile(const QString& path, const FileIdentity& expected) = 0;
    // Removes what interrupted writes left beside the files the program writes: for each of
    // `places` (a file it writes, or a folder it writes into), this user's own hidden temporary
    // files of the program in that folder, and in that of the start-with-the-system entry, reached
    // by the writer's rules. Never fails.
    virtual void removeStaleTemporaries(const QStringList& places) = 0;
    // Opens an existing file for appending; never creates it. A file without any write permission
    // is refused (EACCES), whoever runs the program. Throws OsError.
    virtual std::unique_ptr<AppendFile> openForAppend(const QString& path) = 0;
    // Creates the file, or empties an existing one, and opens it for appending. Throws OsError.
    virtual std::unique_ptr<AppendFile> createForAppend(const QString& path) = 0;

    // The file's last modification time (to the millisecond), or nothing when there is no such file.
    virtual std::optional<QDateTime> modificationTime(const QString& path) const = 0;
    // Copies `source` over `target` so that no reader ever sees a half-written target: a new file
    // in the target's folder, fsync, the source's mode and modification time, rename over the
    // target, fsync of the folder. Replacing a running program works. The target obeys the rules of
    // writeFileAtomically (a read-only target is refused, a link followed only when it is ours or
    // root's). Throws OsError; on failure the old target is intact and no temporary file is left,
    // not even after a crash.
    // `cancel`, when given, may be set from another thread: the copy then stops at its next chunk
    // with OsError(ECANCELED), as a failure.
    virtual void copyFileReplacing(const QString& source, const QString& target,
                                   const std::atomic<bool>* cancel = nullptr) = 0;

    // --- starting programs -----------------------------------------------------------------
    enum class StartResult { Started, NotFound, AccessDenied, Failed };
    // True for a regular file this user may execute.
    virtual bool isExecutableFile(const QString& path) const = 0;
    // Starts a program detached, in a session of its own, with no shell in between and its
    // standard streams on /dev/null; `folder` is its working folder (ours when empty).
    virtual StartResult startDetached(const QString& program, const QStringList& arguments, const QString& folder) = 0;

    // --- the desktop ---------------------------------------------------------------------------
    enum class OpenResult { Opened, NotFound, AccessDenied, NoProgram, Failed };
    // How long openWithDesktop waits for the opener's answer.
    static constexpr int desktopAnswerLimitMs = 2000;
    // Hands an existing file or folder (an absolute path, passed whole as one argument) to the
    // desktop's opener and gives its answer: NoProgram when there is no opener or no program of
    // the desktop takes the file. Waits for the answer at most desktopAnswerLimitMs; an opener
    // still at work then is running a program for the file, which counts as Opened. While it
    // waits on the thread of the event loop, that loop runs on (timers, painting), user input
    // waiting until the answer is in.
    virtual OpenResult openWithDesktop(const QString& absolutePath) = 0;
    // Hands a web or mail address (http:, https: or mailto:, passed whole as one argument) to the
    // desktop's opener without waiting for it. False for an address of another kind or when no
    // opener could be started.
    virtual bool openAddress(const QString& address) = 0;
    // The program the desktop has registered as the default for files of `mimeType` (on Linux
    // the desktop entry that `xdg-mime query default` names), or nothing when none is, or when the
    // desktop cannot be asked. Waits at most desktopAnswerLimitMs, as openWithDesktop does. An
    // opener given a file of a type without such a program may still hand it to any program that
    // takes everything (a browser takes a compiled help file and shows nothing useful).
    virtual std::optional<QString> defaultProgramFor(const QString& mimeType) = 0;

    // --- processes ---------------------------------------------------------------------------
    // Every running process, in the order the system lists them. A process that ends during the
    // walk is left out. Throws OsError when the walk cannot be taken (the process list cannot be
    // read, no descriptors left): never an empty or partial list in its place.
    virtual std::vector<ProcessEntry> walkProcesses() = 0;
    // The distinct files mapped into one process, in order of first appearance; empty for a
    // process that is refused or gone.
    virtual std::vector<ModuleEntry> walkModules(std::uint32_t processId) = 0;
    // Asks the process to end (and forces it after a short grace period, without blocking the
    // caller). `expectedExeFile` and `expectedStartTime` are what the walk reported for it: a
    // process that no longer matches (its ID reused by another program, or by another instance of
    // the same one) is refused and left alone, and so is a kernel thread, which no signal ends. A
    // process still within the grace period of an earlier request, or one that has ended and waits
    // for its parent to reap it, gives AlreadyEnding and is sent nothing.
    virtual EndProcessResult endProcess(std::uint32_t processId, const QString& expectedExeFile,
                                        std::uint64_t expectedStartTime) = 0;
    // The file a listed process runs, while it still is the process the walk reported as
    // `expectedExeFile`: its executable, or the script it is listed under while it holds that file
    // open or mapped (same device and inode). Nothing for a bare name, a memory file, a script it
    // does not hold, or a process that has gone or changed.
    virtual std::optional<FileIdentity> runningFile(std::uint32_t processId, const QString& expectedExeFile) = 0;

    // --- the program itself ------------------------------------------------------------------
    // Takes the per-session lock called `name`; nothing when another process of this user holds it.
    // It lives in the session's runtime folder, else in a folder of the user's own in the
    // temporary folder, else (when that one is not this user's alone: another user may have made
    // it first) in the program's folder under the user's state folder. Throws OsError where no
    // lock can be had safely anywhere: the caller then runs without one, and says so.
    virtual std::unique_ptr<InstanceLock> acquireInstanceLock(const QString& name) = 0;
    // Registers (or removes) the program in the desktop's start-with-the-system list under
    // `name`, starting `executablePath`. Throws OsError.
    virtual void setStartWithSystem(const QString& name, const QString& executablePath, bool enabled) = 0;
    // From now on a request of the system to end the program (on Linux SIGTERM, SIGINT and
    // SIGHUP) no longer ends it at once: it is kept until `onTerminationRequest` takes it. Call
    // first thing, before anything that a sudden end would leave half done. Throws OsError.
    virtual void holdTerminationRequests() = 0;
    // Calls `onRequest` on the event loop for each request to end, the ones held since
    // `holdTerminationRequests` included. Only one callback is kept; call once the event loop
    // exists. Throws OsError.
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
