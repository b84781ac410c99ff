# The tests' own helpers: programs run as real child processes (copies of the sleeper under
# chosen names, a process that disguises itself, a file writer to kill midway), and the message
# box answerer that the window tests rely on.
add_executable(tarvonel_sleeper support/sleeper.cpp)
add_executable(tarvonel_disguise support/disguise.cpp)
add_executable(tarvonel_file_actor support/file_actor.cpp)
target_link_libraries(tarvonel_file_actor PRIVATE tarvonel_app_core tarvonel_updater)

tarvonel_window_test(message_box_answerer_tests SOURCES support/MessageBoxAnswererTest.cpp)

# Runs a program as on a kernel without openat2, for the path walk's fallback.
add_executable(tarvonel_without_openat2 support/without_openat2.cpp)
