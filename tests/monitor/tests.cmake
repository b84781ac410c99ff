# The program monitor: its logic alone, starting programs through the seam, the page, and the pass
# against real copies of the sleeper.
tarvonel_unit_test(monitor_logic_tests SOURCES monitor/MonitorLogicTest.cpp LIBS tarvonel_monitor)

tarvonel_unit_test(program_start_tests SOURCES monitor/ProgramStartTest.cpp LIBS tarvonel_platform)
target_compile_definitions(program_start_tests PRIVATE TARVONEL_SLEEPER="$<TARGET_FILE:tarvonel_sleeper>")
add_dependencies(program_start_tests tarvonel_sleeper)

tarvonel_window_test(monitor_page_tests
    SOURCES monitor/MonitorPageTest.cpp monitor/MonitorPageTest.h monitor/MonitorPageTestMain.cpp
        monitor/MonitorFixture.h)
tarvonel_window_test(monitor_pass_tests
    SOURCES monitor/MonitorPassTest.cpp monitor/MonitorPassTest.h monitor/MonitorPassTestMain.cpp
        monitor/MonitorFixture.h)
foreach(test monitor_page_tests monitor_pass_tests)
    target_compile_definitions(${test} PRIVATE TARVONEL_SLEEPER="$<TARGET_FILE:tarvonel_sleeper>")
    add_dependencies(${test} tarvonel_sleeper)
endforeach()
