# The process list model, module lists and ending processes, with the report's lines (Qt Core
# only); the page and the report's saving and printing join the window layer.
add_library(tarvonel_processes STATIC
    ${PROJECT_SOURCE_DIR}/src/processes/ProcessId.cpp
    ${PROJECT_SOURCE_DIR}/src/processes/ProcessRows.cpp
    ${PROJECT_SOURCE_DIR}/src/processes/ProcessListModel.cpp
    ${PROJECT_SOURCE_DIR}/src/processes/ProcessWalker.cpp
    ${PROJECT_SOURCE_DIR}/src/processes/ProcessReport.cpp
)
target_link_libraries(tarvonel_processes PUBLIC tarvonel_platform)

target_sources(tarvonel_gui PRIVATE
    ${PROJECT_SOURCE_DIR}/src/processes/ProcessPage.cpp
    ${PROJECT_SOURCE_DIR}/src/processes/ReportCommands.cpp
)
target_link_libraries(tarvonel_gui PUBLIC tarvonel_processes)
