# The settings, the program as a whole, the main window, help, the tray and the looks.
tarvonel_unit_test(settings_tests
    SOURCES app/IniFileTest.cpp app/SettingsStoreTest.cpp app/PasswordTest.cpp app/ProgramFoldersTest.cpp
    LIBS tarvonel_app_core)

tarvonel_unit_test(program_run_tests SOURCES app/ProgramRunTest.cpp app/CommandLineTest.cpp
    LIBS tarvonel_text tarvonel_app_core)
target_compile_definitions(program_run_tests PRIVATE TARVONEL_BINARY="$<TARGET_FILE:tarvonel>")
add_dependencies(program_run_tests tarvonel)

tarvonel_window_test(window_tests
    SOURCES app/WindowTest.cpp app/WindowTest.h app/WindowTestMain.cpp)

tarvonel_window_test(help_tests SOURCES app/HelpTest.cpp app/HelpTest.h app/HelpTestMain.cpp support/DesktopOpener.h)
target_compile_definitions(help_tests PRIVATE TARVONEL_BUILD_DIR="${CMAKE_BINARY_DIR}")
add_dependencies(help_tests tarvonel_help)

tarvonel_window_test(tray_tests SOURCES app/TrayTest.cpp app/TrayTest.h app/TrayTestMain.cpp app/TrayFixture.h)

# How the window looks and what an install ships: hints, captions' helpers, icons.
tarvonel_window_test(looks_tests SOURCES app/LooksTest.cpp app/LooksTest.h app/LooksTestMain.cpp LIBS Qt6::Svg)
target_compile_definitions(looks_tests PRIVATE TARVONEL_ICON_FOLDER="${CMAKE_BINARY_DIR}/install/icons")
add_dependencies(looks_tests tarvonel_icons)

# The window's life: every state against every event.
tarvonel_unit_test(window_life_tests SOURCES app/WindowLifeTest.cpp LIBS tarvonel_app_core)
tarvonel_window_test(window_keeper_tests
    SOURCES app/WindowKeeperTest.cpp app/WindowKeeperTest.h app/WindowKeeperTestMain.cpp app/TrayFixture.h)
target_compile_definitions(window_life_tests PRIVATE TARVONEL_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}")

# A PROC.INI that cannot be read: said at start and at close, with its real cause.
tarvonel_window_test(settings_notice_tests
    SOURCES app/SettingsNoticeTest.cpp app/SettingsNoticeTest.h app/SettingsNoticeTestMain.cpp)

# The window in the tray makes its pages when first needed: the same pages, settings and log.
tarvonel_window_test(pages_later_tests
    SOURCES app/PagesLaterTest.cpp app/PagesLaterTest.h app/PagesLaterTestMain.cpp)
target_compile_definitions(pages_later_tests PRIVATE TARVONEL_SLEEPER="$<TARGET_FILE:tarvonel_sleeper>")
add_dependencies(pages_later_tests tarvonel_sleeper)
