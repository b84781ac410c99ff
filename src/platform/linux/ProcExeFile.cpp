#include "platform/linux/ProcExeFile.h"

#include "platform/linux/ProcFiles.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

namespace tarvonel::platform::linux_detail {

namespace {

// A "#!" line gives the interpreter one optional argument, so the script is the second or third word.
constexpr qsizetype kScriptArgumentsToRead = 3;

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

// The kernel runs a script as "interpreter [argument] script": the first word names the running
// executable, and the script's file name is what the kernel calls the process.
std::optional<QString> scriptPath(int dir, const QByteArray& comm, const struct stat& running) {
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
        struct stat info {};
        if (script && ::stat(script->constData(), &info) == 0 && S_ISREG(info.st_mode))
            return QDir::cleanPath(QFile::decodeName(*script));
    }
    return std::nullopt;
}

QString bareName(int dir, const QByteArray& comm) {
    // Only a name cut at the kernel's limit can be longer in the command line.
    if (comm.size() == 15) {
        for (const QByteArray& argument : readArgumentsAt(dir, kScriptArgumentsToRead)) {
            const QByteArrayView name = fileNamePart(argument);
            if (commMatches(comm, name))
                return QFile::decodeName(name.toByteArray());
        }
    }
    return QFile::decodeName(comm);
}

} // namespace

std::optional<QString> exeFileAt(int dir, const QByteArray& comm) {
    const std::optional<QByteArray> link = readLinkAt(dir, "exe");
    if (!link)
        return bareName(dir, comm);

    QByteArray path = *link;
    // The usual case needs nothing more: the kernel named the process after its executable.
    if (path.endsWith(kDeletedMark) || !commMatches(comm, fileNamePart(path))) {
        struct stat running {};
        if (::fstatat(dir, "exe", &running, 0) != 0)
            return std::nullopt;
        path = withoutDeletedMark(*link, running.st_ino);
        // A program run from a memory file has no path: its name is the memory file's.
        if (path.size() != link->size() && namesKernelMemory(path))
            return QFile::decodeName(path.sliced(1));
        if (!commMatches(comm, fileNamePart(path))) {
            if (std::optional<QString> script = scriptPath(dir, comm, running))
                return script;
        }
    }
    return QFile::decodeName(path);
}

} // namespace tarvonel::platform::linux_detail
