# What an install holds, and the Debian package made of it (cpack -G DEB):
#   bin/tarvonel
#   share/tarvonel/ProcHelp.chm, share/tarvonel/help/*.htm       the help, compiled and as pages
#   share/applications/tarvonel.desktop                            the launcher
#   share/icons/hicolor/<n>x<n>/apps/tarvonel.png, scalable/...    drawn by the program's own code
#   share/metainfo/<id>.metainfo.xml                               for software centres
#   share/man/man1/tarvonel.1.gz

# ---- help: the pages as they are, and compiled -----------------------------------------------
set(help_pages index.htm processes.htm monitor.htm program.htm log.htm setup.htm)
set(help_sources ProcHelp.hhp toc.hhc ${help_pages})
list(TRANSFORM help_sources PREPEND ${PROJECT_SOURCE_DIR}/resources/help/ OUTPUT_VARIABLE help_inputs)
list(TRANSFORM help_pages PREPEND ${PROJECT_SOURCE_DIR}/resources/help/ OUTPUT_VARIABLE help_page_inputs)
# A copy run from the build folder is portable: its help lies beside it, as an install's does in
# its data folder.
set(help_work ${CMAKE_BINARY_DIR}/help)
list(TRANSFORM help_sources PREPEND ${help_work}/ OUTPUT_VARIABLE help_copies)
add_custom_command(
    OUTPUT ${help_copies}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${help_work}
    COMMAND ${CMAKE_COMMAND} -E copy ${help_inputs} ${help_work}
    DEPENDS ${help_inputs}
    COMMENT "Copying the help pages")
set(help_outputs ${help_copies})

find_program(TARVONEL_CHMCMD chmcmd)
if(TARVONEL_CHMCMD)
    add_custom_command(
        OUTPUT ${CMAKE_BINARY_DIR}/ProcHelp.chm
        COMMAND ${TARVONEL_CHMCMD} ProcHelp.hhp > chmcmd.log
        COMMAND ${CMAKE_COMMAND} -E copy ${help_work}/ProcHelp.chm ${CMAKE_BINARY_DIR}/ProcHelp.chm
        WORKING_DIRECTORY ${help_work}
        DEPENDS ${help_copies}
        COMMENT "Compiling the help file")
    list(APPEND help_outputs ${CMAKE_BINARY_DIR}/ProcHelp.chm)
    install(FILES ${CMAKE_BINARY_DIR}/ProcHelp.chm DESTINATION ${TARVONEL_DATA_DIR})
else()
    message(WARNING "chmcmd not found: the help file ProcHelp.chm is not built")
endif()
add_custom_target(tarvonel_help ALL DEPENDS ${help_outputs})
install(FILES ${help_page_inputs} DESTINATION ${TARVONEL_DATA_DIR}/help)

# ---- the program and its launcher ---------------------------------------------------------------
install(TARGETS tarvonel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES resources/desktop/tarvonel.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

configure_file(resources/desktop/metainfo.xml.in ${CMAKE_BINARY_DIR}/install/${TARVONEL_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/install/${TARVONEL_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

configure_file(resources/man/tarvonel.1.in ${CMAKE_BINARY_DIR}/install/tarvonel.1 @ONLY)
set(man_page ${CMAKE_BINARY_DIR}/install/man/tarvonel.1.gz)
find_program(TARVONEL_GZIP gzip REQUIRED)
add_custom_command(
    OUTPUT ${man_page}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/install/man
    COMMAND ${TARVONEL_GZIP} -9 -n -c ${CMAKE_BINARY_DIR}/install/tarvonel.1 > ${man_page}
    DEPENDS ${CMAKE_BINARY_DIR}/install/tarvonel.1
    COMMENT "Compressing the man page")
add_custom_target(tarvonel_man ALL DEPENDS ${man_page})
install(FILES ${man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# ---- icons, drawn by the same code as the window's and the tray's --------------------------------
set(icon_sizes 16 22 24 32 48 64 128 256)
add_executable(tarvonel_export_icon src/app/tools/ExportProgramIcon.cpp)
target_link_libraries(tarvonel_export_icon PRIVATE tarvonel_widgets Qt6::Gui Qt6::Svg)
set(icon_folder ${CMAKE_BINARY_DIR}/install/icons)
set(icon_files ${icon_folder}/scalable/apps/tarvonel.svg)
foreach(size IN LISTS icon_sizes)
    list(APPEND icon_files ${icon_folder}/${size}x${size}/apps/tarvonel.png)
endforeach()
add_custom_command(
    OUTPUT ${icon_files}
    COMMAND tarvonel_export_icon ${icon_folder} ${icon_sizes}
    DEPENDS tarvonel_export_icon
    COMMENT "Drawing the program's icons")
add_custom_target(tarvonel_icons ALL DEPENDS ${icon_files})
install(DIRECTORY ${icon_folder}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)

# ---- the Debian package ------------------------------------------------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarvonel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "${TARVONEL_MAKER_NAME}")
set(CPACK_PACKAGE_CONTACT "${TARVONEL_MAKER_NAME} <${TARVONEL_MAIL}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "tray utility that watches and controls the programs of the machine")
set(CPACK_PACKAGE_DESCRIPTION
    "Tarvonel lives in the notification area. Its window, in Simplified Chinese, lists the
running processes and the files loaded in them and ends a process; it starts or ends listed
programs on a timer, copies newer files over their destinations on a timer, and keeps a dated
event log of what it did.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${TARVONEL_HOME_PAGE}")
# The libraries come from dpkg-shlibdeps; what is loaded at run time by name is listed here:
# Qt's own Chinese texts and a font with Chinese characters.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-translations-l10n, fonts-noto-cjk | fonts-wqy-zenhei")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, qt6-wayland, qt6-qpa-plugins")
include(CPack)
