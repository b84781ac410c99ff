# The settings file, the password and the command line (Qt Core only); the main window, its tray
# and its boxes join the window layer.
add_library(tarvonel_app_core STATIC
    ${PROJECT_SOURCE_DIR}/src/app/IniFile.cpp
    ${PROJECT_SOURCE_DIR}/src/app/SettingsStore.cpp
    ${PROJECT_SOURCE_DIR}/src/app/Password.cpp
    ${PROJECT_SOURCE_DIR}/src/app/ProgramFolders.cpp
    ${PROJECT_SOURCE_DIR}/src/app/CommandLine.cpp
    ${PROJECT_SOURCE_DIR}/src/app/WindowLife.cpp
)
target_include_directories(tarvonel_app_core PUBLIC ${CMAKE_BINARY_DIR}/generated)
target_link_libraries(tarvonel_app_core PUBLIC tarvonel_lists tarvonel_platform PkgConfig::SODIUM)

target_sources(tarvonel_gui PRIVATE
    ${PROJECT_SOURCE_DIR}/src/app/SetupPage.cpp
    ${PROJECT_SOURCE_DIR}/src/app/MainMenu.cpp
    ${PROJECT_SOURCE_DIR}/src/app/TProcessForm.cpp
    ${PROJECT_SOURCE_DIR}/src/app/TApplication.cpp
    ${PROJECT_SOURCE_DIR}/src/app/TCheckPassForm.cpp
    ${PROJECT_SOURCE_DIR}/src/app/WindowKeeper.cpp
    ${PROJECT_SOURCE_DIR}/src/app/TAbout.cpp
    ${PROJECT_SOURCE_DIR}/src/app/HelpTopics.cpp
    ${PROJECT_SOURCE_DIR}/src/app/TrayMenu.cpp
    ${PROJECT_SOURCE_DIR}/src/app/DesktopTrayMenu.cpp
    ${PROJECT_SOURCE_DIR}/src/app/ProgramEntry.cpp
    ${PROJECT_SOURCE_DIR}/src/app/ProgramOpenDialog.cpp
)
target_link_libraries(tarvonel_gui PUBLIC tarvonel_app_core Qt6::PrintSupport Qt6::DBus PkgConfig::SODIUM)
