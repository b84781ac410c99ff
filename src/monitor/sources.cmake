# The program monitor: its logic links Qt Core only; its page joins the window layer.
add_library(tarvonel_monitor STATIC
    ${PROJECT_SOURCE_DIR}/src/monitor/ProgramName.cpp
    ${PROJECT_SOURCE_DIR}/src/monitor/MonitorPass.cpp
)
target_link_libraries(tarvonel_monitor PUBLIC tarvonel_lists tarvonel_processes tarvonel_platform Qt6::Core)

target_sources(tarvonel_gui PRIVATE
    ${PROJECT_SOURCE_DIR}/src/monitor/MonitorPage.cpp
    ${PROJECT_SOURCE_DIR}/src/monitor/MonitorWatch.cpp
    ${PROJECT_SOURCE_DIR}/src/monitor/PagePassHost.cpp
)
target_link_libraries(tarvonel_gui PUBLIC tarvonel_monitor)
