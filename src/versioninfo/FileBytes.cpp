#include "versioninfo/FileBytes.h"

#include <QFileInfo>

#include <limits>

namespace tarvonel {

FileBytes::FileBytes(const QString& fileName) : file_(std::make_unique<QFile>(fileName)) {
    // Only a regular file has a size to read within; opening a named pipe would wait for a writer.
    if (!QFileInfo(fileName).isFile())
        return;
    // Unbuffered: every read is the one asked for, not a block of read-ahead.
    if (!file_->open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return;
    takeSize();
}

FileBytes::FileBytes(std::unique_ptr<QFile> openedFile) : file_(std::move(openedFile)) {
    if (!file_)
        file_ = std::make_unique<QFile>();
    else if (file_->isOpen())
        takeSize();
}

void FileBytes::takeSize() {
    if (file_->isSequential())
        file_->close();
    else
        size_ = static_cast<std::uint64_t>(file_->size());
}

std::uint64_t FileBytes::size() const {
    return size_;
}

bool FileBytes::readAt(std::uint64_t offset, qsizetype length, char* into) {
    if (!file_->isOpen() || length < 0 || offset > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max()))
        return false;
    if (!file_->seek(static_cast<qint64>(offset)))
        return false;
    qsizetype done = 0;
    while (done < length) {
        const qint64 got = file_->read(into + done, length - done);
        if (got <= 0)
            return false;
        done += got;
    }
    return true;
}

} // namespace tarvonel
