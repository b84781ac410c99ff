# The program monitor: its logic alone, the page, and the pass against real copies of the sleeper.
tarvonel_unit_test(monitor_logic_tests SOURCES monitor/MonitorLogicTest.cpp LIBS tarvonel_monitor)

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
