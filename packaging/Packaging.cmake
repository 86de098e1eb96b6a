# SPDX-License-Identifier: GPL-3.0-or-later
# Install rules and the Debian package (cpack -G DEB in the build folder).
#
# The game takes its pictures from the folder that holds its executable, so
# both go into a program folder of their own, lib/zuvendel; games/zuvendel,
# where Debian keeps games' commands, is a relative link to it. Nothing else
# is installed: tools, tests and benchmarks stay in the build tree.

# The one place that names the package's maintainer: the control file, the
# copyright file and the changelog take it from here.
set(ZUV_MAINTAINER "Zuvendel developers <developers@zuvendel.invalid>"
  CACHE STRING "The Debian package's maintainer, as \"Name <address>\"")
# Empty: the AppStream file names no screenshot, rather than an address that
# cannot be fetched.
set(ZUV_SCREENSHOT_URL ""
  CACHE STRING "Web address of the screenshot named in the AppStream file (none when empty)")
# Build folders made before keep the old default in their cache, an address
# that can never resolve.
if(ZUV_SCREENSHOT_URL STREQUAL "https://zuvendel.invalid/screenshot.png")
  set_property(CACHE ZUV_SCREENSHOT_URL PROPERTY VALUE "")
endif()

set(ZUV_PROGRAM_DIR lib/zuvendel)
set(ZUV_PACKAGING_BIN ${CMAKE_BINARY_DIR}/packaging)
get_directory_property(ZUV_INSTALLED_PICTURES DIRECTORY ${PROJECT_SOURCE_DIR}/assets
  DEFINITION ZUV_PICTURES)
if(NOT ZUV_INSTALLED_PICTURES)
  message(FATAL_ERROR "Packaging.cmake must come after add_subdirectory(assets): no pictures to install")
endif()

install(TARGETS zuvendel RUNTIME DESTINATION ${ZUV_PROGRAM_DIR})
# A stripped install (CPack's) also drops the compilers' version notes, as
# Debian's own packaging does.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${ZUV_PROGRAM_DIR}/zuvendel\"
      COMMAND_ERROR_IS_FATAL ANY)
  endif()")
install(FILES ${ZUV_INSTALLED_PICTURES} DESTINATION ${ZUV_PROGRAM_DIR})

# install(FILES) copies a link as a link, so the package gets the relative
# link itself, whatever prefix it is installed under.
file(MAKE_DIRECTORY ${ZUV_PACKAGING_BIN})
file(CREATE_LINK ../${ZUV_PROGRAM_DIR}/zuvendel ${ZUV_PACKAGING_BIN}/zuvendel SYMBOLIC)
install(FILES ${ZUV_PACKAGING_BIN}/zuvendel DESTINATION games)

install(FILES ${CMAKE_CURRENT_LIST_DIR}/zuvendel.desktop DESTINATION share/applications)
foreach(size 16 22 24 32 48 64 128 256)
  install(FILES ${PROJECT_SOURCE_DIR}/assets/icons/zuvendel-${size}.png
    DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME zuvendel.png)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/assets/icons/zuvendel.svg
  DESTINATION share/icons/hicolor/scalable/apps)

set(ZUV_METAINFO ${ZUV_PACKAGING_BIN}/invalid.zuvendel.zuvendel.metainfo.xml)
set(ZUV_METAINFO_SCREENSHOTS "")
if(ZUV_SCREENSHOT_URL)
  string(CONCAT ZUV_METAINFO_SCREENSHOTS
    "  <screenshots>\n"
    "    <screenshot type=\"default\">\n"
    "      <caption>A scrambled game on one of the game's own pictures</caption>\n"
    "      <image type=\"source\" width=\"800\" height=\"638\">${ZUV_SCREENSHOT_URL}</image>\n"
    "    </screenshot>\n"
    "  </screenshots>")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/invalid.zuvendel.zuvendel.metainfo.xml.in
  ${ZUV_METAINFO} @ONLY)
install(FILES ${ZUV_METAINFO} DESTINATION share/metainfo)
install(FILES ${PROJECT_SOURCE_DIR}/docs/screenshot.png DESTINATION share/zuvendel)

# What Debian asks of every package: the licence in the machine-readable
# copyright format, the changelog and a manual page, the last two compressed
# without a time stamp (-n) so that rebuilding gives the same bytes.
configure_file(${CMAKE_CURRENT_LIST_DIR}/copyright.in ${ZUV_PACKAGING_BIN}/copyright @ONLY)
install(FILES ${ZUV_PACKAGING_BIN}/copyright DESTINATION share/doc/zuvendel)
foreach(doc changelog zuvendel.6)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/${doc}.in ${ZUV_PACKAGING_BIN}/${doc} @ONLY)
  execute_process(COMMAND gzip -9 -n -c ${ZUV_PACKAGING_BIN}/${doc}
    OUTPUT_FILE ${ZUV_PACKAGING_BIN}/${doc}.gz COMMAND_ERROR_IS_FATAL ANY)
endforeach()
install(FILES ${ZUV_PACKAGING_BIN}/changelog.gz DESTINATION share/doc/zuvendel)
install(FILES ${ZUV_PACKAGING_BIN}/zuvendel.6.gz DESTINATION share/man/man6)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zuvendel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Zuvendel developers")
set(CPACK_PACKAGE_CONTACT "${ZUV_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "picture puzzle: swap the blocks back into place")
# The long description's line breaks are kept as they stand in the control file.
set(CPACK_PACKAGE_DESCRIPTION [=[
Zuvendel kirakó cuts a picture into rectangular blocks of different sizes
and scrambles them by swaps that stretch each piece into the other block.
Swap blocks two clicks at a time until the picture is whole again.
The game comes with pictures of its own and also opens the player's photos
and pictures: JPEG, HEIC, AVIF, PNG, WebP, GIF, TIFF, Windows bitmaps and
more. The interface is Hungarian.]=])
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# The debug information stays in the build tree.
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What dpkg-shlibdeps cannot see: the X platform plugin Qt loads at run time,
# Qt's Hungarian dialog texts and the window font's stand-in for Arial.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-wayland, qt6-translations-l10n, fonts-liberation2, qt6-image-formats-plugins")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
