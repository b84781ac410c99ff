# The event log: its lines, reading and exporting, alone; then the log page on the real window:
# logs larger than the page, and lines the log refuses.
tarvonel_unit_test(eventlog_tests
    SOURCES eventlog/LogLineTest.cpp eventlog/EventLogTest.cpp eventlog/LogReaderTest.cpp eventlog/LogShownPartTest.cpp
        eventlog/LogExportTest.cpp
    LIBS tarvonel_eventlog)

tarvonel_window_test(log_page_tests
    SOURCES eventlog/LogPageTest.cpp eventlog/LogPageTest.h eventlog/LogPageTestMain.cpp
        monitor/MonitorFixture.h)
target_compile_definitions(log_page_tests PRIVATE TARVONEL_SLEEPER="$<TARGET_FILE:tarvonel_sleeper>")
add_dependencies(log_page_tests tarvonel_sleeper)
