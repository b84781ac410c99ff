# What an install holds, and the Debian package made of it (cpack -G DEB):
#   bin/tarvonel
#   share/tarvonel/ProcHelp.chm, share/tarvonel/help/*.htm       the help, compiled and as pages
#   share/applications/<id>.desktop                                the launcher
#   share/icons/hicolor/<n>x<n>/apps/tarvonel.png, scalable/...    drawn by the program's own code
#   share/metainfo/<id>.metainfo.xml                               for software centres
#   share/man/man1/tarvonel.1.gz
#   share/doc/tarvonel/copyright, changelog.Debian.gz              as Debian asks of every package
#   share/lintian/overrides/tarvonel                               what lintian may say, and why
# <id> is TARVONEL_APP_ID: the launcher and the metainfo carry the same reverse-DNS name, and the
# program gives it to the desktop (setDesktopFileName) so that its windows are matched to it.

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
install(FILES resources/desktop/tarvonel.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
    RENAME ${TARVONEL_APP_ID}.desktop)

# The licence, named in the metainfo and in the copyright file with its text (in the form Debian
# can read).
set(TARVONEL_LICENSE "LicenseRef-proprietary" CACHE STRING "SPDX licence expression of the program")
set(TARVONEL_LICENSE_FILE "${PROJECT_SOURCE_DIR}/resources/debian/LicenseRef-proprietary.txt"
    CACHE FILEPATH "Text of the licence, for the copyright file")
set(TARVONEL_DEBIAN_REVISION 1 CACHE STRING "Debian revision of the package (its version is <version>-<revision>)")
set(TARVONEL_PACKAGE_VERSION ${PROJECT_VERSION}-${TARVONEL_DEBIAN_REVISION})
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

# ---- copyright and changelog -------------------------------------------------------------------
file(STRINGS ${TARVONEL_LICENSE_FILE} license_lines)
set(TARVONEL_LICENSE_PARAGRAPH "")
foreach(line IN LISTS license_lines)
    if(line STREQUAL "")
        set(line ".") # an empty line within a field's text
    endif()
    string(APPEND TARVONEL_LICENSE_PARAGRAPH " ${line}\n")
endforeach()
string(STRIP "${TARVONEL_LICENSE_PARAGRAPH}" TARVONEL_LICENSE_PARAGRAPH)
set(TARVONEL_LICENSE_PARAGRAPH " ${TARVONEL_LICENSE_PARAGRAPH}")

# The changelog's date is the release date, as RFC 2822 wants it ("Wed, 01 Jan 2025 ...").
if(NOT TARVONEL_RELEASE_DATE MATCHES "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
    message(FATAL_ERROR "TARVONEL_RELEASE_DATE must be YYYY-MM-DD, not ${TARVONEL_RELEASE_DATE}")
endif()
set(TARVONEL_RELEASE_YEAR ${CMAKE_MATCH_1})
set(release_month_digits ${CMAKE_MATCH_2})
set(release_day_digits ${CMAKE_MATCH_3})
string(REGEX REPLACE "^0" "" release_month ${release_month_digits})
string(REGEX REPLACE "^0" "" release_day ${release_day_digits})
set(zeller_month ${release_month})
set(zeller_year ${TARVONEL_RELEASE_YEAR})
if(zeller_month LESS 3)
    math(EXPR zeller_month "${zeller_month} + 12")
    math(EXPR zeller_year "${zeller_year} - 1")
endif()
math(EXPR weekday "(${release_day} + (13 * (${zeller_month} + 1)) / 5 + ${zeller_year} % 100 + (${zeller_year} % 100) / 4 + (${zeller_year} / 100) / 4 + 5 * (${zeller_year} / 100)) % 7")
set(weekday_names Sat Sun Mon Tue Wed Thu Fri)
set(month_names Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(GET weekday_names ${weekday} weekday_name)
math(EXPR month_index "${release_month} - 1")
list(GET month_names ${month_index} month_name)
set(TARVONEL_RELEASE_RFC2822 "${weekday_name}, ${release_day_digits} ${month_name} ${TARVONEL_RELEASE_YEAR} 00:00:00 +0000")

set(doc_folder ${CMAKE_BINARY_DIR}/install/doc)
configure_file(resources/debian/copyright.in ${doc_folder}/copyright @ONLY)
configure_file(resources/debian/changelog.in ${doc_folder}/changelog.Debian @ONLY)
add_custom_command(
    OUTPUT ${doc_folder}/changelog.Debian.gz
    COMMAND ${TARVONEL_GZIP} -9 -n -c ${doc_folder}/changelog.Debian > ${doc_folder}/changelog.Debian.gz
    DEPENDS ${doc_folder}/changelog.Debian
    COMMENT "Compressing the changelog")
add_custom_target(tarvonel_changelog ALL DEPENDS ${doc_folder}/changelog.Debian.gz)
install(FILES ${doc_folder}/copyright ${doc_folder}/changelog.Debian.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
# Lintian's overrides, each with its reason (resources/debian/lintian-overrides).
install(FILES resources/debian/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME tarvonel)

# ---- the Debian package ------------------------------------------------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarvonel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${TARVONEL_DEBIAN_REVISION})
set(CPACK_PACKAGE_VENDOR "${TARVONEL_MAKER_NAME}")
set(CPACK_PACKAGE_CONTACT "${TARVONEL_MAKER_NAME} <${TARVONEL_MAIL}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "tray utility that watches and controls the programs of the machine")
# Debian shows the description as it is: lines of at most 80 columns.
set(CPACK_PACKAGE_DESCRIPTION
    "Tarvonel lives in the notification area. Its window, in Simplified Chinese,
lists the running processes and the files loaded in them and ends a process;
it starts or ends listed programs on a timer, copies newer files over their
destinations on a timer, and keeps a dated event log of what it did.")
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
# The help menu opens the compiled help file where a viewer for it is installed, else its pages.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xchm | kchmviewer")
# Folders as Debian has them, whatever the umask of the build.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
