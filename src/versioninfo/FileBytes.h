#pragma once

#include <QFile>
#include <QString>

#include <memory>

#include "versioninfo/ByteSource.h"

namespace tarvonel {

// A regular file on disk read by positioned reads, without Qt's read-ahead buffer; its size is
// taken once, when it is opened.
class FileBytes : public ByteSource {
public:
    explicit FileBytes(const QString& fileName);
    // A file the system opened (Os::openForReading); none reads as an empty file.
    explicit FileBytes(std::unique_ptr<QFile> openedFile);

    bool isOpen() const { return file_->isOpen(); }
    std::uint64_t size() const override;
    bool readAt(std::uint64_t offset, qsizetype length, char* into) override;

private:
    void takeSize();

    std::unique_ptr<QFile> file_;
    std::uint64_t size_ = 0;
};

} // namespace tarvonel
