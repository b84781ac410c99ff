// libFuzzer entry: any bytes as a file for the version reader, and as a version tree on its own.
#include <cstddef>
#include <cstdint>

#include "versioninfo/MemoryBytes.h"
#include "versioninfo/TVerInfoRes.h"
#include "versioninfo/VersionBlock.h"

using namespace tarvonel;

namespace {

void askEverything(const TVerInfoRes& info) {
    for (std::uint8_t index = 0; index <= 10; ++index)
        (void)info.GetPredefinedString(index);
    (void)info.GetString(QStringLiteral("Author"));
    (void)info.GetString(QStringLiteral("Author\\x\\y"));
    (void)info.GetFileVersion();
    (void)info.GetProductVersion();
    (void)info.GetFileOS();
    (void)info.FileFlags();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    MemoryBytes file(bytes);
    try {
        const TVerInfoRes info(QStringLiteral("fuzz"), file);
        askEverything(info);
    } catch (const ENoVerInfoError&) {
    } catch (const EVerInfoError&) {
    } catch (const eNoFixeVerInfo&) {
    }
    // The tree parser straight on the bytes, so mutations reach it without a PE file around them.
    for (const versionblock::Layout layout : {versionblock::Layout::Win32, versionblock::Layout::Win16})
        for (const char16_t* path : {u"\\", u"\\VarFileInfo\\Translation", u"\\StringFileInfo\\080404B0\\CompanyName",
                                     u"\\\\a\\\\b\\c\\d\\e\\f\\g\\h"})
            if (const auto value = versionblock::query(bytes, path, layout))
                (void)versionblock::text(*value);
    return 0;
}
