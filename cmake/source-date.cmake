# Included by the scripts that date what a user downloads (the Debian packages' files and
# archive headers, the Windows zip's entries): SOURCE_DATE_EPOCH, in the environment, becomes
# the time of the last commit of the checkout in source_dir, so the same commit always gives the
# same bytes. A time already given in the environment wins.
if(NOT "$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  return()
endif()
execute_process(
  COMMAND git -C "${source_dir}" log -1 --format=%ct
  OUTPUT_VARIABLE commit_time OUTPUT_STRIP_TRAILING_WHITESPACE
  RESULT_VARIABLE failed ERROR_QUIET)
if(failed OR commit_time STREQUAL "")
  message(FATAL_ERROR "no commit time to date the files with: build from a git checkout, "
                      "or set SOURCE_DATE_EPOCH")
endif()
set(ENV{SOURCE_DATE_EPOCH} "${commit_time}")
