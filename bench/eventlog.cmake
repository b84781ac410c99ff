# The log page's reload after one appended line, on a 50 MB log.
add_executable(log_reload_bench log_reload_bench.cpp RealisticLog.h)
target_link_libraries(log_reload_bench PRIVATE tarvonel_eventlog benchmark::benchmark)

# Start-up of the real program and window with an empty and a 500 MB log.
add_executable(log_start_bench log_start_bench.cpp RealisticLog.h)
target_link_libraries(log_start_bench PRIVATE tarvonel_gui benchmark::benchmark)
target_compile_definitions(log_start_bench PRIVATE TARVONEL_BINARY="$<TARGET_FILE:tarvonel>")
add_dependencies(log_start_bench tarvonel)
