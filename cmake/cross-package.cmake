# Read by CPack, through package-date.cmake, before it packages a cross build. One configured
# without the settings CPack needs (see cmake/debian-package.cmake) stops here.
if(CPACK_CROSS_PACKAGE_MISSING)
  message(FATAL_ERROR "${CPACK_CROSS_PACKAGE_MISSING}")
endif()
# dpkg-shlibdeps and the objdump it calls work for the package's architecture, not the build
# machine's, and keep the symbols that Debian's symbols files mark for that architecture alone.
set(ENV{DEB_HOST_ARCH} ${CPACK_DEBIAN_PACKAGE_ARCHITECTURE})
