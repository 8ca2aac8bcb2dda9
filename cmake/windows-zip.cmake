# Packs the files named after `--` into the zip, the same bytes for the same files and commit:
# copies of them with fixed modes (the executable's rwxr-xr-x, the rest rw-r--r--, whatever the
# umask) and the last commit's time (cmake/source-date.cmake), packed by Info-ZIP's zip with no
# extra fields (-X: no owner, access or change time) and its DOS times in UTC. CMake's own
# `-E tar --format=zip` keeps each file's access and change times and, in CMake 3.25, takes no
# --mtime for a zip.
#   cmake -Dsource_dir=DIR -Dzip=OUT.zip -Dstage=FOLDER -P windows-zip.cmake -- FILE...
include(${CMAKE_CURRENT_LIST_DIR}/source-date.cmake)

set(files "")
set(listing OFF)
foreach(index RANGE 1 ${CMAKE_ARGC})
  if(listing AND index LESS CMAKE_ARGC)
    list(APPEND files "${CMAKE_ARGV${index}}")
  elseif("${CMAKE_ARGV${index}}" STREQUAL "--")
    set(listing ON)
  endif()
endforeach()
if(NOT files)
  message(FATAL_ERROR "windows-zip: no files to pack (they follow --)")
endif()

file(REMOVE_RECURSE "${stage}")
file(MAKE_DIRECTORY "${stage}")
set(names "")
foreach(path IN LISTS files)
  set(mode OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  if(path MATCHES "\\.exe$")
    list(APPEND mode OWNER_EXECUTE GROUP_EXECUTE WORLD_EXECUTE)
  endif()
  file(COPY "${path}" DESTINATION "${stage}" FILE_PERMISSIONS ${mode})
  get_filename_component(name "${path}" NAME)
  list(APPEND names "${name}")
endforeach()

execute_process(COMMAND touch -d "@$ENV{SOURCE_DATE_EPOCH}" ${names}
                WORKING_DIRECTORY "${stage}" COMMAND_ERROR_IS_FATAL ANY)
file(REMOVE "${zip}.new")
execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC zip -X -q "${zip}.new" ${names}
                WORKING_DIRECTORY "${stage}" COMMAND_ERROR_IS_FATAL ANY)
file(RENAME "${zip}.new" "${zip}")
file(REMOVE_RECURSE "${stage}")
