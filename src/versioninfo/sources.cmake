# The version resource reader (Qt Core only) and its window.
add_library(tarvonel_versioninfo STATIC
    ${PROJECT_SOURCE_DIR}/src/versioninfo/FileBytes.cpp
    ${PROJECT_SOURCE_DIR}/src/versioninfo/VersionResource.cpp
    ${PROJECT_SOURCE_DIR}/src/versioninfo/PeResources.cpp
    ${PROJECT_SOURCE_DIR}/src/versioninfo/NeResources.cpp
    ${PROJECT_SOURCE_DIR}/src/versioninfo/VersionBlock.cpp
    ${PROJECT_SOURCE_DIR}/src/versioninfo/TVerInfoRes.cpp
    ${PROJECT_SOURCE_DIR}/src/versioninfo/FileDateText.cpp
)
target_link_libraries(tarvonel_versioninfo PUBLIC tarvonel_text Qt6::Core)

target_sources(tarvonel_gui PRIVATE
    ${PROJECT_SOURCE_DIR}/src/versioninfo/TMainForm.cpp
    ${PROJECT_SOURCE_DIR}/src/versioninfo/FileVersionCommand.cpp
)
target_link_libraries(tarvonel_gui PUBLIC tarvonel_versioninfo)

# libFuzzer on the reader, with its sanitizers: clang only (scripts/ci.d/fuzz-versioninfo.sh).
option(TARVONEL_VERSIONINFO_FUZZ "Build the libFuzzer target of the version resource reader (clang)" OFF)
if(TARVONEL_VERSIONINFO_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "TARVONEL_VERSIONINFO_FUZZ needs clang (-DCMAKE_CXX_COMPILER=clang++)")
    endif()
    set(fuzz_sanitizers -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    target_compile_options(tarvonel_versioninfo PRIVATE -fsanitize=fuzzer-no-link ${fuzz_sanitizers})
    add_executable(versioninfo_fuzz ${PROJECT_SOURCE_DIR}/src/versioninfo/fuzz/VersionInfoFuzz.cpp)
    target_compile_options(versioninfo_fuzz PRIVATE -fsanitize=fuzzer ${fuzz_sanitizers})
    target_link_options(versioninfo_fuzz PRIVATE -fsanitize=fuzzer ${fuzz_sanitizers})
    target_link_libraries(versioninfo_fuzz PRIVATE tarvonel_versioninfo)
    # The seed corpus: the tests' fixture files.
    include(${PROJECT_SOURCE_DIR}/tests/versioninfo/fixtures/Fixtures.cmake)
endif()
