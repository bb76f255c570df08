# Installation: one program folder that keeps the programs and the device library together (the
# program reads PIC\DEVICES.txt from its working directory, and the updater replaces files in
# the program's folder), launchers in bin, the desktop entry, icons, metainfo and manual pages.
# The Debian package is made from the same rules.
include(GNUInstallDirs)

set(ORVEX_INSTALL_PROGRAMDIR lib/orvex CACHE STRING "Program folder, relative to the installation prefix")
if(IS_ABSOLUTE "${ORVEX_INSTALL_PROGRAMDIR}" OR IS_ABSOLUTE "${CMAKE_INSTALL_BINDIR}")
  message(FATAL_ERROR "ORVEX_INSTALL_PROGRAMDIR and CMAKE_INSTALL_BINDIR must be relative to the prefix")
endif()
# The release date of PROJECT_VERSION, for the metainfo file.
set(ORVEX_RELEASE_DATE 2026-12-12)

set(packaging ${CMAKE_SOURCE_DIR}/packaging)
set(staging ${CMAKE_BINARY_DIR}/packaging)

install(TARGETS orvex orvex-cli DESTINATION ${ORVEX_INSTALL_PROGRAMDIR})
if(TARGET wusetup)
  install(TARGETS wusetup DESTINATION ${ORVEX_INSTALL_PROGRAMDIR})
endif()
install(DIRECTORY ${ORVEX_DATA_DIR}/PIC DESTINATION ${ORVEX_INSTALL_PROGRAMDIR})

# The launchers find the program folder relative to themselves, so DESTDIR and moved trees work.
file(RELATIVE_PATH ORVEX_LAUNCHER_TO_PROGRAMDIR
  /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${ORVEX_INSTALL_PROGRAMDIR})
foreach(launcher orvex orvex-cli)
  configure_file(${packaging}/${launcher}.sh.in ${staging}/bin/${launcher} @ONLY)
  install(PROGRAMS ${staging}/bin/${launcher} DESTINATION ${CMAKE_INSTALL_BINDIR})
endforeach()

install(CODE "
  set(ORVEX_DESKTOP_IN \"${packaging}/orvex.desktop.in\")
  set(ORVEX_APP_ID \"${ORVEX_APP_ID}\")
  set(ORVEX_LAUNCHER \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/orvex\")
  set(ORVEX_STAGING_DIR \"${staging}\")
  include(\"${CMAKE_SOURCE_DIR}/cmake/OrvexDesktopEntry.cmake\")
")

configure_file(${packaging}/orvex.metainfo.xml.in ${staging}/${ORVEX_APP_ID}.metainfo.xml @ONLY)
install(FILES ${staging}/${ORVEX_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

install(DIRECTORY ${ORVEX_ICON_THEME_DIR} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${ORVEX_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
  RENAME ${ORVEX_APP_ID}.svg)

# Manual pages from the programs' own --help and --version.
find_program(ORVEX_HELP2MAN help2man REQUIRED)
set(manpages "")
foreach(program orvex orvex-cli)
  if(program STREQUAL "orvex")
    set(summary "configuration-bit generator for PIC microcontrollers")
  else()
    set(summary "configuration-bit generator for PIC microcontrollers, command-line front end")
  endif()
  set(page ${staging}/man/${program}.1)
  add_custom_command(
    OUTPUT ${page}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${staging}/man
    COMMAND ${ORVEX_HELP2MAN} --no-info --section 1 --name ${summary}
            --include ${packaging}/${program}.h2m --output ${page} $<TARGET_FILE:${program}>
    COMMAND gzip -9nf ${page}
    DEPENDS ${program} ${packaging}/${program}.h2m
    COMMENT "Writing the manual page of ${program}"
    VERBATIM)
  list(APPEND manpages ${page}.gz)
endforeach()
add_custom_target(manpages ALL DEPENDS ${manpages})
install(FILES ${manpages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# cpack -G DEB: the same layout below /usr.
set(CPACK_PACKAGE_NAME orvex)
set(CPACK_PACKAGE_VENDOR Tarnwell)
set(CPACK_PACKAGE_CONTACT "Tarnwell <orvex@tarnwell.example>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "configuration-bit generator for PIC microcontrollers")
set(CPACK_PACKAGE_DESCRIPTION [[
Orvex writes the configuration-bit source text for PIC microcontrollers:
pick a device, choose the options of its configuration registers in a tree,
and copy the generated text into a Tessel BASIC program or an MPASM
assembler source. Includes orvex-cli, a command-line front end, and a device
library built from the device headers of gputils.]])
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://www.tarnwell.example/orvex)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Opened at run time for the update downloads, so the library scan does not see it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS libcurl4)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS gputils)
include(CPack)
