# SPDX-License-Identifier: GPL-3.0-or-later
# Debian's compiler and linker flags for the package build, hardening
# included (fortified functions, strong stack protector, read-only
# relocations bound at start), as dpkg-buildflags gives them on this system.
# CMake reads CXXFLAGS and LDFLAGS from the environment but never CPPFLAGS,
# so the flags are asked for here instead of left to the caller's shell.
find_program(ZUV_DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)
if(DEFINED ENV{DEB_BUILD_MAINT_OPTIONS})
  set(ZUV_MAINT_OPTIONS "$ENV{DEB_BUILD_MAINT_OPTIONS}")
else()
  set(ZUV_MAINT_OPTIONS "hardening=+all")
endif()

function(zuv_debian_flags kind out)
  # Run from the source folder, whose path the flags map to "." in the
  # debug information.
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env "DEB_BUILD_MAINT_OPTIONS=${ZUV_MAINT_OPTIONS}"
      ${ZUV_DPKG_BUILDFLAGS} --get ${kind}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  set(${out} "${flags}" PARENT_SCOPE)
endfunction()

zuv_debian_flags(CPPFLAGS ZUV_DEB_CPPFLAGS)
zuv_debian_flags(CFLAGS ZUV_DEB_CFLAGS)
zuv_debian_flags(CXXFLAGS ZUV_DEB_CXXFLAGS)
zuv_debian_flags(LDFLAGS ZUV_DEB_LDFLAGS)
string(APPEND CMAKE_C_FLAGS " ${ZUV_DEB_CPPFLAGS} ${ZUV_DEB_CFLAGS}")
string(APPEND CMAKE_CXX_FLAGS " ${ZUV_DEB_CPPFLAGS} ${ZUV_DEB_CXXFLAGS}")
string(APPEND CMAKE_EXE_LINKER_FLAGS " ${ZUV_DEB_LDFLAGS}")
string(APPEND CMAKE_SHARED_LINKER_FLAGS " ${ZUV_DEB_LDFLAGS}")
message(STATUS "Debian build flags: ${ZUV_DEB_CPPFLAGS} ${ZUV_DEB_CXXFLAGS} ${ZUV_DEB_LDFLAGS}")
