# The version resource reader against PE files built from our own resource scripts, and its window.
include(${CMAKE_CURRENT_LIST_DIR}/fixtures/Fixtures.cmake)

tarvonel_unit_test(versioninfo_tests
    SOURCES versioninfo/VersionReaderTest.cpp versioninfo/HostileFileTest.cpp versioninfo/FileDateTextTest.cpp
            versioninfo/BuiltFileTest.cpp versioninfo/VersionTreeCapTest.cpp versioninfo/VersionBuilders.h
    LIBS tarvonel_versioninfo)
target_compile_definitions(versioninfo_tests PRIVATE TARVONEL_VERSION_FIXTURES="${TARVONEL_VERSION_FIXTURE_DIR}")
add_dependencies(versioninfo_tests versioninfo_fixtures)

tarvonel_window_test(versioninfo_window_tests
    SOURCES versioninfo/FileVersionWindowTest.cpp versioninfo/FileVersionWindowTest.h
            versioninfo/FileVersionWindowTestMain.cpp)
target_compile_definitions(versioninfo_window_tests PRIVATE
    TARVONEL_VERSION_FIXTURES="${TARVONEL_VERSION_FIXTURE_DIR}" TARVONEL_SLEEPER="$<TARGET_FILE:tarvonel_sleeper>")
add_dependencies(versioninfo_window_tests versioninfo_fixtures tarvonel_sleeper)
