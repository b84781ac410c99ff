# The log page on the real window: logs larger than the page, and lines the log refuses.
tarvonel_window_test(log_page_tests
    SOURCES eventlog/LogPageTest.cpp eventlog/LogPageTest.h eventlog/LogPageTestMain.cpp)
