# Writes the facts of scene_facts.h for the shell scripts, one NAME=VALUE line each, to be
# sourced (`. "$BUILD_DIR/driver/scene_facts.sh"`). A constant the header states in a form this
# cannot read fails the build rather than go missing.
#   cmake -DHEADER=driver/scene_facts.h -DOUTPUT=build/driver/scene_facts.sh -P scene-facts-sh.cmake
file(STRINGS "${HEADER}" lines REGEX "^constexpr [^(]*$")
set(text "# Written by the build from ${HEADER}: the same facts, for the shell scripts.\n")
set(count 0)
foreach(line IN LISTS lines)
  if(line MATCHES "^constexpr [A-Za-z *]+[ *]([A-Za-z][A-Za-z0-9]*) = \"([^\"']*)\";$")
    string(APPEND text "${CMAKE_MATCH_1}='${CMAKE_MATCH_2}'\n")
  elseif(line MATCHES "^constexpr [A-Za-z ]+ ([A-Za-z][A-Za-z0-9]*) = (-?[0-9.]+);$")
    string(APPEND text "${CMAKE_MATCH_1}=${CMAKE_MATCH_2}\n")
  else()
    message(FATAL_ERROR "${HEADER}: a fact the shell scripts cannot be given: ${line}")
  endif()
  math(EXPR count "${count} + 1")
endforeach()
if(count EQUAL 0)
  message(FATAL_ERROR "${HEADER} states no facts")
endif()
file(WRITE "${OUTPUT}.new" "${text}")
file(RENAME "${OUTPUT}.new" "${OUTPUT}")
