# The seam on Linux: files, the instance lock, autostart, the desktop opener, the user's folders,
# ending a reused process ID, and what another user can plant.
tarvonel_unit_test(platform_tests
    SOURCES platform/FilesTest.cpp platform/InterruptedWriteTest.cpp platform/InstanceLockTest.cpp
        platform/AutostartTest.cpp platform/DesktopOpenerTest.cpp support/DesktopOpener.h platform/UserFoldersTest.cpp
    LIBS tarvonel_platform)
tarvonel_unit_test(path_name_tests SOURCES platform/PathNameTest.cpp LIBS tarvonel_processes tarvonel_updater)

# Ending a process whose ID was handed out again, in a PID namespace of the test's own.
add_executable(pid_namespace_tests platform/PidNamespaceTest.cpp)
target_include_directories(pid_namespace_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(pid_namespace_tests PRIVATE tarvonel_platform GTest::gtest GTest::gtest_main)
target_compile_definitions(pid_namespace_tests PRIVATE TARVONEL_SLEEPER="$<TARGET_FILE:tarvonel_sleeper>")
add_dependencies(pid_namespace_tests tarvonel_sleeper)
add_test(NAME pid_reuse_in_namespace
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/platform/run_in_pid_namespace.sh $<TARGET_FILE:pid_namespace_tests>)
set_tests_properties(pid_reuse_in_namespace PROPERTIES LABELS unit SKIP_RETURN_CODE 77 TIMEOUT 300)

# Files the user protects, and what another user can plant: each side as its own user.
tarvonel_unit_test(file_protection_tests
    SOURCES platform/FileProtectionTest.cpp support/AsUser.h
    LIBS tarvonel_platform)
target_compile_definitions(file_protection_tests PRIVATE
    TARVONEL_FILE_ACTOR="$<TARGET_FILE:tarvonel_file_actor>" TARVONEL_SLEEPER="$<TARGET_FILE:tarvonel_sleeper>")
add_dependencies(file_protection_tests tarvonel_file_actor tarvonel_sleeper)

# The replacing writer's last look before the rename, and whose leftovers it removes.
tarvonel_unit_test(replace_checks_tests SOURCES platform/ReplaceChecksTest.cpp support/AsUser.h LIBS tarvonel_platform)
target_compile_definitions(replace_checks_tests PRIVATE TARVONEL_FILE_ACTOR="$<TARGET_FILE:tarvonel_file_actor>")
add_dependencies(replace_checks_tests tarvonel_file_actor)

# Starting programs through the seam: real copies of the sleeper, looked at through /proc.
tarvonel_unit_test(program_start_tests SOURCES platform/ProgramStartTest.cpp LIBS tarvonel_platform)
target_compile_definitions(program_start_tests PRIVATE TARVONEL_SLEEPER="$<TARGET_FILE:tarvonel_sleeper>")
add_dependencies(program_start_tests tarvonel_sleeper)

# Every component of a path, and a link swapped while it is judged: each side as its own user, on
# the kernel's openat2 and as on a kernel without it.
tarvonel_unit_test(path_component_tests
    SOURCES platform/PathComponentsTest.cpp support/AsUser.h
    LIBS tarvonel_platform)
target_compile_definitions(path_component_tests PRIVATE
    TARVONEL_FILE_ACTOR="$<TARGET_FILE:tarvonel_file_actor>"
    TARVONEL_WITHOUT_OPENAT2="$<TARGET_FILE:tarvonel_without_openat2>")
add_dependencies(path_component_tests tarvonel_file_actor tarvonel_without_openat2)

# The seam's file tests again as on a kernel without openat2: the walk alone.
add_test(NAME platform_tests_without_openat2
    COMMAND tarvonel_without_openat2 $<TARGET_FILE:platform_tests> --gtest_brief=1)
add_test(NAME file_protection_tests_without_openat2
    COMMAND tarvonel_without_openat2 $<TARGET_FILE:file_protection_tests> --gtest_brief=1)
set_tests_properties(platform_tests_without_openat2 file_protection_tests_without_openat2
    PROPERTIES LABELS unit SKIP_RETURN_CODE 77 TIMEOUT 300)

# Leftovers of writes cut short, gone at the next start of the real window and after a pass.
tarvonel_window_test(leftover_tests SOURCES platform/LeftoversTest.cpp support/KilledAtRename.h)
