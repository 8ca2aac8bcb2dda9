# The viewer is built with the hardening Debian gives its own packages, as dpkg-buildflags
# reports it with every feature on: stack protector, format checks, fortified string and memory
# calls, and a read-only symbol table bound at start-up. (Debian's GCC builds PIE by itself.)
# Optimisation and debug flags stay the build type's; the build paths are mapped below.
find_program(DPKG_BUILDFLAGS dpkg-buildflags)
# It comes with the package's tools (tools/packages/package.txt), which `make package` installs
# before it configures; a build for running here does without.
if(NOT DPKG_BUILDFLAGS)
  message(STATUS "Hardening: none, as dpkg-buildflags (package dpkg-dev) is not installed")
  return()
endif()

# The set is the target's: a cross tool chain file names its Debian architecture, which
# dpkg-architecture makes the host (its compiler as CC, which dpkg-architecture checks) that
# dpkg-buildflags answers for. From dpkg 1.22 (Debian 13) on the sets differ: amd64 gains
# -fcf-protection, which the ARM compilers refuse. With no architecture named, the host is the
# one dpkg-architecture finds (dpkg-buildpackage's own, in a cross build of the source package).
set(for_target)
if(DEBIAN_ARCHITECTURE)
  set(for_target CC=${CMAKE_CXX_COMPILER} dpkg-architecture -a${DEBIAN_ARCHITECTURE} -c)
endif()

function(debian_flags kind out)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
            ${for_target} ${DPKG_BUILDFLAGS} --get ${kind}
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  list(FILTER flags EXCLUDE REGEX "^-g$|^-O|^-ffile-prefix-map=")
  set(${out} ${flags} PARENT_SCOPE)
endfunction()

debian_flags(CXXFLAGS hardening_compile)
debian_flags(CPPFLAGS hardening_preprocess)
debian_flags(LDFLAGS hardening_link)
message(STATUS "Hardening: ${hardening_compile} ${hardening_preprocess} ${hardening_link}")

# _FORTIFY_SOURCE needs the optimiser, so a Debug build goes without it.
set(fortify "$<$<NOT:$<CONFIG:Debug>>:${hardening_preprocess}>")
foreach(target IN ITEMS ppm_reader viewer simple-demo)
  target_compile_options(${target} PRIVATE ${hardening_compile} ${fortify})
endforeach()
target_link_options(simple-demo PRIVATE ${hardening_link})
