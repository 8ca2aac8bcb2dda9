# `make package`: a Debian package of the installed files, built by CPack, under /usr.
if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
  return()
endif()

set(PACKAGE_MAINTAINER "Simple Demo developers <simple-demo@example.org>"
    CACHE STRING "The Debian package's Maintainer field")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME simple-demo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The package's folders are rwxr-xr-x, as Debian's are, whatever the umask of the build.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# The packaged binary is stripped as Debian strips its own, notes and compiler comments too.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/strip-package.cmake)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small interactive 3D viewer of a wooden board and a teapot")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Simple Demo opens one window and shows a fixed scene in perspective,\n"
    "drawn with OpenGL 1.1 fixed-function calls, GLU and freeglut: a square\n"
    "board covered with a wood texture, four coloured cylinders near its\n"
    "corners and a cyan teapot.\n"
    "\n"
    "The p key starts and stops the teapot sliding along the board, dragging\n"
    "the mouse moves the camera nearer or farther, a right click puts it back\n"
    "and ESC quits. It runs on any OpenGL renderer, Mesa's software one\n"
    "included.")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The run-time dependencies are read off the binary by dpkg-shlibdeps (package dpkg-dev).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_PROGRAM ${CMAKE_STRIP})

# A cross build is packaged for its target: the toolchain file names the Debian architecture,
# and dpkg-shlibdeps reads the target's libraries in the sysroot, whose shlibs and symbols
# files tools/cross/arch-root.sh gathered in its DEBIAN/ folder (cmake/cross-package.cmake).
# Only CPack needs the two: a cross build that dpkg-buildpackage -a packages (debian/) has
# neither, and is not stopped here but when CPack is asked to package it.
set(package_cross_rules "")
if(CMAKE_CROSSCOMPILING)
  if(DEBIAN_ARCHITECTURE AND CMAKE_SYSROOT)
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${DEBIAN_ARCHITECTURE})
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS
        ${CMAKE_SYSROOT}/usr/lib/${CMAKE_LIBRARY_ARCHITECTURE} ${CMAKE_SYSROOT}/lib/${CMAKE_LIBRARY_ARCHITECTURE})
  else()
    set(CPACK_CROSS_PACKAGE_MISSING "a cross-built Debian package needs DEBIAN_ARCHITECTURE and CMAKE_SYSROOT")
  endif()
  set(package_cross_rules ${CMAKE_CURRENT_LIST_DIR}/cross-package.cmake)
endif()

# Every package, native or cross, is dated by the last commit (cmake/package-date.cmake.in).
configure_file(${CMAKE_CURRENT_LIST_DIR}/package-date.cmake.in
               ${CMAKE_BINARY_DIR}/package-date.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/package-date.cmake)

include(CPack)
