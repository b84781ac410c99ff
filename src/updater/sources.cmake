# The file updater: its logic links Qt Core only; its page joins the window layer.
add_library(tarvonel_updater STATIC
    ${PROJECT_SOURCE_DIR}/src/updater/PathFunctions.cpp
    ${PROJECT_SOURCE_DIR}/src/updater/UpdateCase.cpp
    ${PROJECT_SOURCE_DIR}/src/updater/UpdatePass.cpp
    ${PROJECT_SOURCE_DIR}/src/updater/UpdateCopier.cpp
    ${PROJECT_SOURCE_DIR}/src/updater/BackgroundCopier.cpp
)
find_package(Threads REQUIRED)
target_link_libraries(tarvonel_updater PUBLIC tarvonel_lists tarvonel_platform Threads::Threads)
target_link_libraries(tarvonel_gui PUBLIC tarvonel_updater)

target_sources(tarvonel_gui PRIVATE
    ${PROJECT_SOURCE_DIR}/src/updater/ProgramPage.cpp
    ${PROJECT_SOURCE_DIR}/src/updater/ProgramPageTimer.cpp
)
