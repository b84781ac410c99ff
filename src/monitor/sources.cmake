# The program monitor: its logic links Qt Core only; its page and ExecuteFile join the window layer.
target_sources(tarvonel_gui PRIVATE
    ${PROJECT_SOURCE_DIR}/src/monitor/ExecuteFile.cpp
)
