# The event log file and its reader (Qt Core only); the log page joins the window layer.
add_library(tarvonel_eventlog STATIC
    ${PROJECT_SOURCE_DIR}/src/eventlog/LogLine.cpp
    ${PROJECT_SOURCE_DIR}/src/eventlog/EventLog.cpp
    ${PROJECT_SOURCE_DIR}/src/eventlog/LogReader.cpp
    ${PROJECT_SOURCE_DIR}/src/eventlog/LogExport.cpp
)
target_link_libraries(tarvonel_eventlog PUBLIC tarvonel_platform PRIVATE ZLIB::ZLIB)

target_sources(tarvonel_gui PRIVATE
    ${PROJECT_SOURCE_DIR}/src/eventlog/LogPage.cpp
)
target_link_libraries(tarvonel_gui PUBLIC tarvonel_eventlog)
