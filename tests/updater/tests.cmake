# The file updater: path functions, file dates, the case of one row, the pass, the copy.
tarvonel_unit_test(updater_tests
    SOURCES updater/PathAndDateTest.cpp updater/UpdatePassTest.cpp updater/FileCopyTest.cpp updater/UpdaterFiles.h
    LIBS tarvonel_updater)
target_compile_definitions(updater_tests PRIVATE TARVONEL_SLEEPER="$<TARGET_FILE:tarvonel_sleeper>")
add_dependencies(updater_tests tarvonel_sleeper)

# The program page and the update pass on the real window.
tarvonel_window_test(program_page_tests
    SOURCES updater/ProgramPageTest.cpp updater/ProgramPageTest.h updater/ProgramPageTestMain.cpp
        updater/ProgramSetup.h)
tarvonel_window_test(update_pass_tests
    SOURCES updater/UpdatePassWindowTest.cpp updater/UpdatePassWindowTest.h updater/UpdatePassWindowTestMain.cpp
        updater/ProgramSetup.h)
foreach(test program_page_tests update_pass_tests)
    target_compile_definitions(${test} PRIVATE TARVONEL_SLEEPER="$<TARGET_FILE:tarvonel_sleeper>")
    add_dependencies(${test} tarvonel_sleeper)
endforeach()
