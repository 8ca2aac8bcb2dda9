# Writes the browser back end's copy of the page driver's grammar, from the one table both read
# (driver/browser/protocol.txt): its commands and the page command's facts, as C++ arrays.
#   cmake -DTABLE=driver/browser/protocol.txt -DOUTPUT=build/driver/browser_protocol.h -P browser-protocol-h.cmake
file(STRINGS "${TABLE}" lines)
set(commands "")
set(facts "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "#.*" "" line "${line}")
  string(STRIP "${line}" line)
  if(line STREQUAL "")
    continue()
  endif()
  if(line MATCHES "^command +([a-z]+) *(.*)$")
    set(name ${CMAKE_MATCH_1})
    string(REGEX REPLACE " +" " " words "${CMAKE_MATCH_2}")
    string(APPEND commands "    {\"${name}\", \"${words}\"},\n")
  elseif(line MATCHES "^fact +([a-z]+) +(text|size|flag|int)$")
    string(APPEND facts "    {\"${CMAKE_MATCH_1}\", \"${CMAKE_MATCH_2}\"},\n")
  else()
    message(FATAL_ERROR "${TABLE}: no such line as \"${line}\"")
  endif()
endforeach()
file(WRITE "${OUTPUT}.new" "#pragma once
// Written by the build from ${TABLE}: the page driver's commands, each
// with its words, and the page command's facts, each with how its value is written.
struct ProtocolEntry {
    const char *name, *form;
};
inline constexpr ProtocolEntry protocolCommands[] = {
${commands}};
inline constexpr ProtocolEntry protocolFacts[] = {
${facts}};
")
file(RENAME "${OUTPUT}.new" "${OUTPUT}")
