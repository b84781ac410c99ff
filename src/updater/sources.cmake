# The file updater: its logic links Qt Core only; its page joins the window layer.
add_library(tarvonel_updater STATIC
    ${PROJECT_SOURCE_DIR}/src/updater/FileDate.cpp
)
target_link_libraries(tarvonel_updater PUBLIC tarvonel_lists tarvonel_platform)
target_link_libraries(tarvonel_gui PUBLIC tarvonel_updater)
