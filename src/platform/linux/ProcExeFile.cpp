#include "platform/linux/ProcExeFile.h"

#include "platform/linux/Fd.h"
#include "platform/linux/ProcFiles.h"
#include "platform/linux/ProcMaps.h"

#include <QDir>
#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvonel::platform::linux_detail {

namespace {

// A "#!" line gives the interpreter one optional argument, so the script is the second or third word.
constexpr qsizetype kScriptArgumentsToRead = 3;
// As much of a script's start as the kernel reads for its "#!" line.
constexpr qsizetype kScriptLineLength = 256;
// Enough of /proc/PID/maps for a script's interpreter, which maps few files.
constexpr qsizetype kMapsLimit = 1 << 20;

struct DirCloser {
    void operator()(DIR* listing) const { ::closedir(listing); }
};

// `argument` as an absolute path: a relative one is taken against the process's working folder.
std::optional<QByteArray> absoluteArgument(int dir, const QByteArray& argument) {
    if (argument.startsWith('/'))
        return argument;
    const std::optional<QByteArray> cwd = readLinkAt(dir, "cwd");
    if (!cwd || !cwd->startsWith('/'))
        return std::nullopt;
    return *cwd + '/' + argument;
}

bool namesFile(const QByteArray& path, const struct stat& running) {
    struct stat named {};
    return ::stat(path.constData(), &named) == 0 && named.st_dev == running.st_dev && named.st_ino == running.st_ino;
}

// The interpreter a "#!" line names: the first word after the "#!", as the kernel reads it.
std::optional<QByteArray> interpreterOf(QByteArrayView start) {
    if (!start.startsWith("#!"))
        return std::nullopt;
    const qsizetype lineEnd = start.indexOf('\n');
    QByteArrayView line = start.sliced(2, (lineEnd < 0 ? start.size() : lineEnd) - 2);
    while (!line.isEmpty() && (line.front() == ' ' || line.front() == '\t'))
        line = line.sliced(1);
    qsizetype length = 0;
    while (length < line.size() && line[length] != ' ' && line[length] != '\t' && line[length] != '\0')
        ++length;
    if (length == 0)
        return std::nullopt;
    return line.first(length).toByteArray();
}

// True when the process whose /proc/PID directory is `dir` has the file `file` open, or mapped: a
// shell keeps the script it runs open while it reads it. Naming a file costs nothing; holding it
// open is what running it takes.
bool holdsFile(int dir, const struct stat& file) {
    Fd descriptors(::openat(dir, "fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (descriptors.valid()) {
        std::unique_ptr<DIR, DirCloser> listing(::fdopendir(descriptors.get()));
        if (listing) {
            const int listed = descriptors.release();
            while (const dirent* entry = ::readdir(listing.get())) {
                struct stat open {};
                if (entry->d_name[0] != '.' && ::fstatat(listed, entry->d_name, &open, 0) == 0 &&
                    open.st_dev == file.st_dev && open.st_ino == file.st_ino)
                    return true;
            }
        }
    }
    const std::optional<QByteArray> maps = readFileAt(dir, "maps", kMapsLimit);
    if (!maps)
        return false;
    for (const MappedFile& mapped : parseMappedFiles(*maps)) {
        if (mapped.inode != file.st_ino)
            continue;
        struct stat named {};
        if (::stat(withoutDeletedMark(mapped.path, mapped.inode).constData(), &named) == 0 &&
            named.st_dev == file.st_dev && named.st_ino == file.st_ino)
            return true;
    }
    return false;
}

struct Script {
    FileIdentity identity;
    bool held = false; // the process holds it open or mapped
};

// The file at `script` when the kernel could have started the running executable through it: a
// regular file that someone may execute and whose "#!" line names that executable; and either the
// process holds it open or mapped, or it is a file of the process's own user or root's. A name and
// arguments are the process's own to choose, the file's first line is not, nor which files it
// holds: only a held file is the process's for certain (an interpreter that read its script whole
// has closed it); another user's file that it merely names is not its script at all. Only a
// regular file is opened here, never a device or a pipe that an argument names.
std::optional<Script> verifiedScript(int dir, const QByteArray& script, const struct stat& running) {
    struct stat named {};
    struct stat process {};
    if (::stat(script.constData(), &named) != 0 || !S_ISREG(named.st_mode) ||
        (named.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) == 0 || ::fstat(dir, &process) != 0)
        return std::nullopt;
    const bool held = holdsFile(dir, named);
    if (!held && named.st_uid != process.st_uid && named.st_uid != 0)
        return std::nullopt;
    Fd file(::open(script.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    struct stat info {};
    if (!file.valid() || ::fstat(file.get(), &info) != 0 || info.st_dev != named.st_dev || info.st_ino != named.st_ino)
        return std::nullopt;
    char start[kScriptLineLength];
    const ssize_t got = ::pread(file.get(), start, sizeof start, 0);
    if (got <= 0)
        return std::nullopt;
    const std::optional<QByteArray> interpreter = interpreterOf(QByteArrayView(start, got));
    if (!interpreter)
        return std::nullopt;
    const std::optional<QByteArray> interpreterPath = absoluteArgument(dir, *interpreter);
    if (!interpreterPath || !namesFile(*interpreterPath, running))
        return std::nullopt;
    return Script{identityOf(info), held};
}

// The kernel runs a script as "interpreter [argument] script": the first word names the running
// executable, and the script's file name is what the kernel calls the process.
std::optional<ExeFile> scriptAt(int dir, const QByteArray& comm, const struct stat& running) {
    const QList<QByteArray> arguments = readArgumentsAt(dir, kScriptArgumentsToRead);
    if (arguments.size() < 2)
        return std::nullopt;
    const std::optional<QByteArray> interpreter = absoluteArgument(dir, arguments.first());
    if (!interpreter || !namesFile(*interpreter, running))
        return std::nullopt;
    for (qsizetype index = 1; index < arguments.size(); ++index) {
        const QByteArray& argument = arguments[index];
        if (!commMatches(comm, fileNamePart(argument)))
            continue;
        const std::optional<QByteArray> script = absoluteArgument(dir, argument);
        if (!script)
            continue;
        // Only a script the process holds is its file, to be deleted with it.
        if (const std::optional<Script> file = verifiedScript(dir, *script, running))
            return ExeFile{QDir::cleanPath(pathFromNative(*script)),
                           file->held ? std::optional(file->identity) : std::nullopt};
    }
    return std::nullopt;
}

QString bareName(int dir, const QByteArray& comm) {
    // Only a name cut at the kernel's limit can be longer in the command line.
    if (comm.size() == 15) {
        for (const QByteArray& argument : readArgumentsAt(dir, kScriptArgumentsToRead)) {
            const QByteArrayView name = fileNamePart(argument);
            if (commMatches(comm, name))
                return pathFromNative(name.toByteArray());
        }
    }
    return pathFromNative(comm);
}

} // namespace

std::optional<ExeFile> exeFileAt(int dir, const QByteArray& comm, bool withFile) {
    const std::optional<QByteArray> link = readLinkAt(dir, "exe");
    if (!link)
        return ExeFile{bareName(dir, comm), std::nullopt};

    QByteArray path = *link;
    // The usual case needs nothing more: the kernel named the process after its executable.
    const bool renamed = path.endsWith(kDeletedMark) || !commMatches(comm, fileNamePart(path));
    struct stat running {};
    if ((renamed || withFile) && ::fstatat(dir, "exe", &running, 0) != 0)
        return std::nullopt;
    if (renamed) {
        path = withoutDeletedMark(*link, running.st_ino);
        // A program run from a memory file has no path: its name is the memory file's.
        if (path.size() != link->size() && namesKernelMemory(path))
            return ExeFile{pathFromNative(path.sliced(1)), std::nullopt};
        if (!commMatches(comm, fileNamePart(path))) {
            if (std::optional<ExeFile> script = scriptAt(dir, comm, running)) {
                if (!withFile)
                    script->file.reset();
                return script;
            }
        }
    }
    return ExeFile{pathFromNative(path), withFile ? std::optional(identityOf(running)) : std::nullopt};
}

} // namespace tarvonel::platform::linux_detail
