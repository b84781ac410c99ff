# One monitor pass on the real window against 500 processes, copies of the tests' sleeper.
add_executable(monitor_pass_bench monitor_pass_bench.cpp)
target_link_libraries(monitor_pass_bench PRIVATE tarvonel_gui benchmark::benchmark)
target_compile_definitions(monitor_pass_bench PRIVATE TARVONEL_SLEEPER="$<TARGET_FILE:tarvonel_sleeper>")
add_dependencies(monitor_pass_bench tarvonel_sleeper)
