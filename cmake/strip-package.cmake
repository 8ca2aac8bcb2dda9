# Run by CPack on its staging tree before the package is made: strips the viewer the way
# Debian's own packages are stripped, without the .comment and .note sections.
find_program(STRIP_PROGRAM strip REQUIRED)
file(GLOB_RECURSE binaries "${CPACK_TEMPORARY_DIRECTORY}/*/bin/*")
foreach(binary IN LISTS binaries)
  execute_process(
    COMMAND ${STRIP_PROGRAM} --remove-section=.comment --remove-section=.note ${binary}
    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
