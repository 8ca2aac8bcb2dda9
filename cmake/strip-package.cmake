# Run by CPack on its staging tree before the package is made: strips the viewer the way
# Debian's own packages are stripped, without the .comment and .note sections. The strip is the
# build's own, the cross one for a cross build.
if(NOT CPACK_STRIP_PROGRAM)
  message(FATAL_ERROR "no strip program for the package's binaries (CPACK_STRIP_PROGRAM)")
endif()
file(GLOB_RECURSE binaries "${CPACK_TEMPORARY_DIRECTORY}/*/bin/*")
foreach(binary IN LISTS binaries)
  execute_process(
    COMMAND ${CPACK_STRIP_PROGRAM} --remove-section=.comment --remove-section=.note ${binary}
    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
