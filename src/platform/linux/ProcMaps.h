#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <vector>

namespace tarvonel::platform::linux_detail {

// One file mapped into a process, as a line of /proc/PID/maps shows it.
struct MappedFile {
    QByteArray path;         // as shown, deleted mark included; the kernel's "\012" read back as a line feed
    std::uint64_t inode = 0; // of the mapped file
};

// The distinct file-backed mappings of the text of a /proc/PID/maps file, in order of first
// appearance: lines whose path starts with "/". Anonymous memory, "[heap]", "[stack]", "[vdso]"
// and lines without the form of a mapping are left out. Safe for any bytes.
std::vector<MappedFile> parseMappedFiles(QByteArrayView maps);

} // namespace tarvonel::platform::linux_detail
