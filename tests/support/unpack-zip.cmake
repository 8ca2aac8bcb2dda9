# A CTest fixture step: unpacks ZIP into DEST, a folder of its own made afresh, as a user would
# unpack it; with no ZIP, DEST stays away and the tests that need it report themselves skipped.
# With CLEAN set, only removes DEST.
#   cmake -DZIP=file.zip -DDEST=folder [-DCLEAN=1] -P unpack-zip.cmake
file(REMOVE_RECURSE "${DEST}")
if(CLEAN OR NOT EXISTS "${ZIP}")
  return()
endif()
file(MAKE_DIRECTORY "${DEST}")
file(ARCHIVE_EXTRACT INPUT "${ZIP}" DESTINATION "${DEST}")
