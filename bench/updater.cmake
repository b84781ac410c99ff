# The update pass in its steady state (200 rows, none to copy) on the real page, and the copy of a
# 200 MB file against cp --preserve=timestamps.
add_executable(updater_bench updater_bench.cpp)
target_link_libraries(updater_bench PRIVATE tarvonel_gui benchmark::benchmark)
