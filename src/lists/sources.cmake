# The row lists the monitor and the updater keep (Qt Core only).
add_library(tarvonel_lists STATIC
    ${PROJECT_SOURCE_DIR}/src/lists/MonitorList.cpp
    ${PROJECT_SOURCE_DIR}/src/lists/UpdateList.cpp
    ${PROJECT_SOURCE_DIR}/src/lists/PassRows.cpp
)
target_link_libraries(tarvonel_lists PUBLIC tarvonel_text Qt6::Core)
