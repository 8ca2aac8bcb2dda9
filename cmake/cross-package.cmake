# Read by CPack, through package-date.cmake, before it packages a cross build: dpkg-shlibdeps and
# the objdump it calls then work for the package's architecture, not the build machine's, and keep
# the symbols that Debian's symbols files mark for that architecture alone.
set(ENV{DEB_HOST_ARCH} ${CPACK_DEBIAN_PACKAGE_ARCHITECTURE})
