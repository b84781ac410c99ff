# The process report: its lines are logic (Qt Core only); saving and printing join the window layer.
target_sources(tarvonel_processes PRIVATE
    ${PROJECT_SOURCE_DIR}/src/processes/ProcessReport.cpp
)
target_sources(tarvonel_gui PRIVATE
    ${PROJECT_SOURCE_DIR}/src/processes/ReportCommands.cpp
)
