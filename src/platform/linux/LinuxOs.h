/*
 * Implements the Os interface on Linux without data members of its own, so the file calls work
 * from their arguments alone. Queries about a path answer failure with false, null or nullopt,
 * while whole-file writes and copies throw OsError. Those fill a ReplacingFile and commit it last,
 * once content and mode are set.
 */
#pragma once

#include "platform/Os.h"

namespace tarvonel::platform {

// The Linux meaning of every service of the seam: /proc, POSIX files, flock, XDG autostart.
class LinuxOs : public Os {
public:
    bool isExistingFile(const QString& path) const override;
    bool folderExists(const QString& path) const override;
    std::optional<FileIdentity> fileIdentity(const QString& path) const override;
    std::unique_ptr<QFile> openForReading(const QString& path) const override;
    // A missing folder on the way or an empty path gives nullopt, as a missing file does; other
    // failures throw.
    std::optional<QByteArray> readWholeFile(const QString& path) override;
    void writeFileAtomically(const QString& path, const QByteArray& bytes,
                             FileAccess access = FileAccess::AsUmask) override;
    // The first empty piece ends the file, so nextPiece must not return one earlier.
    void writeFileAtomically(const QString& path, const NextPiece& nextPiece) override;
    // Compares device and inode only: a file that has grown since is still deleted, a link or
    // another file under that name is not.
    bool deleteFile(const QString& path, const FileIdentity& expected) override;
    void removeStaleTemporaries(const QStringList& places) override;
    std::unique_ptr<AppendFile> openForAppend(const QString& path) override;
    std::unique_ptr<AppendFile> createForAppend(const QString& path) override;

    // Cuts to milliseconds: 5 s and 1999999 ns give 5001.
    std::optional<QDateTime> modificationTime(const QString& path) const override;
    // Polls cancel before each chunk and before the commit, throwing ECANCELED.
    void copyFileReplacing(const QString& source, const QString& target,
                           const std::atomic<bool>* cancel = nullptr) override;
    bool isExecutableFile(const QString& path) const override;
    StartResult startDetached(const QString& program, const QStringList& arguments, const QString& folder) override;
    OpenResult openWithDesktop(const QString& absolutePath) override;
    bool openAddress(const QString& address) override;
    std::optional<QString> defaultProgramFor(const QString& mimeType) override;

    std::vector<ProcessEntry> walkProcesses() override;
    std::vector<ModuleEntry> walkModules(std::uint32_t processId) override;
    EndProcessResult endProcess(std::uint32_t processId, const QString& expectedExeFile,
                                std::uint64_t expectedStartTime) override;
    std::optional<FileIdentity> runningFile(std::uint32_t processId, const QString& expectedExeFile) override;

    std::unique_ptr<InstanceLock> acquireInstanceLock(const QString& name) override;
    void setStartWithSystem(const QString& name, const QString& executablePath, bool enabled) override;
    void holdTerminationRequests() override;
    void onTerminationRequest(std::function<void()> onRequest) override;

    UserFolders userFolders() const override;
    bool isWritableFolder(const QString& path) const override;
    void makeFolder(const QString& path) override;
};

} // namespace tarvonel::platform
