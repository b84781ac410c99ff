# The real program under Xvfb with a tray host.
add_test(NAME e2e_tray COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/run_tray_session.sh $<TARGET_FILE:tarvonel>)
set_tests_properties(e2e_tray PROPERTIES LABELS e2e TIMEOUT 300)
# The same on a StatusNotifier desktop, where the desktop shows the tray menu itself, and the
# locked start with no tray at all.
add_test(NAME e2e_statusnotifier
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/run_statusnotifier_session.sh $<TARGET_FILE:tarvonel>)
set_tests_properties(e2e_statusnotifier PROPERTIES LABELS e2e TIMEOUT 300)

# The same program under a headless Wayland compositor.
add_test(NAME e2e_wayland COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/run_wayland_session.sh $<TARGET_FILE:tarvonel>)
set_tests_properties(e2e_wayland PROPERTIES LABELS e2e TIMEOUT 180)

# What the build installs, run as a user other than root: from a staging root, and from the
# Debian package.
foreach(mode install package)
    add_test(NAME e2e_installed_${mode}
        COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/run_installed_session.sh ${CMAKE_BINARY_DIR}
            $<TARGET_FILE:tarvonel_sleeper> ${mode})
    set_tests_properties(e2e_installed_${mode} PROPERTIES LABELS e2e TIMEOUT 300)
endforeach()
# cpack builds its "preinstall" target in the build folder: one cpack at a time.
set_tests_properties(e2e_installed_package PROPERTIES RESOURCE_LOCK tarvonel_cpack)

# The window's life on real desktops: modal windows, the lock's prompt, show-desktop and a monitor
# row naming the program itself, each brought back from the tray as a user would.
foreach(desktop trayer statusnotifier xfce lxqt)
    add_test(NAME e2e_keeper_${desktop}
        COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/run_keeper_session.sh $<TARGET_FILE:tarvonel> ${desktop})
    set_tests_properties(e2e_keeper_${desktop} PROPERTIES LABELS e2e TIMEOUT 600)
endforeach()

# The lists as a screen reader reads them, over AT-SPI.
add_test(NAME e2e_accessibility
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/run_accessibility_session.sh $<TARGET_FILE:tarvonel>)
set_tests_properties(e2e_accessibility PROPERTIES LABELS e2e TIMEOUT 180)
