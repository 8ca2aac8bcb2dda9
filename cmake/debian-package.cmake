# `make package`: a Debian package of the installed files, built by CPack, under /usr.
if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
  return()
endif()

# Its name, version, description, section, priority and maintainer are the source package's
# (debian/control, debian/changelog), so that the two packagers' packages say the same.
include(${CMAKE_CURRENT_LIST_DIR}/debian-control.cmake)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${DEBIAN_PACKAGE})
set(CPACK_PACKAGE_VERSION ${DEBIAN_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The package's folders are rwxr-xr-x, as Debian's are, whatever the umask of the build.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# The packaged binary is stripped as Debian strips its own, notes and compiler comments too.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/strip-package.cmake)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${DEBIAN_SUMMARY})
set(CPACK_PACKAGE_DESCRIPTION ${DEBIAN_DESCRIPTION})

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${DEBIAN_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION ${DEBIAN_SECTION})
set(CPACK_DEBIAN_PACKAGE_PRIORITY ${DEBIAN_PRIORITY})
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
