# Reading the version of a 50 MB PE file, and of a 50 MB file of another kind; the PE file is made
# at run time from a fixture of the tests, its resources moved behind 50 MB of other data.
include(${PROJECT_SOURCE_DIR}/tests/versioninfo/fixtures/Fixtures.cmake)
add_executable(versioninfo_bench versioninfo_bench.cpp)
target_include_directories(versioninfo_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(versioninfo_bench PRIVATE tarvonel_versioninfo benchmark::benchmark)
target_compile_definitions(versioninfo_bench PRIVATE TARVONEL_VERSION_FIXTURES="${TARVONEL_VERSION_FIXTURE_DIR}")
add_dependencies(versioninfo_bench versioninfo_fixtures)
