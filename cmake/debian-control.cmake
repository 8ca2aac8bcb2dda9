# The package's facts as the Debian source package states them, read at configure time so that
# CPack's package says the same: from debian/control the binary package's name, description,
# section, priority and maintainer (a field the binary paragraph leaves out comes from the
# source paragraph, as dpkg-gencontrol takes it), and from debian/changelog the newest entry's
# version, which must be the project's. Sets DEBIAN_PACKAGE, DEBIAN_SUMMARY, DEBIAN_DESCRIPTION
# (the extended description, its " ." lines empty), DEBIAN_SECTION, DEBIAN_PRIORITY,
# DEBIAN_MAINTAINER and DEBIAN_VERSION.
include_guard(GLOBAL)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${CMAKE_SOURCE_DIR}/debian/control ${CMAKE_SOURCE_DIR}/debian/changelog)

# Field NAME of a deb822 paragraph's lines (a list), continuation lines joined by "\n" with
# their leading space removed; empty when the paragraph has no such field.
function(debian_field lines name out)
  set(value "")
  set(inside FALSE)
  foreach(line IN LISTS lines)
    if(line MATCHES "^${name}:[ \t]*(.*)$")
      set(value "${CMAKE_MATCH_1}")
      set(inside TRUE)
    elseif(inside AND line MATCHES "^[ \t](.*)$")
      string(APPEND value "\n${CMAKE_MATCH_1}")
    else()
      set(inside FALSE)
    endif()
  endforeach()
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

# The paragraphs of debian/control: the source one, then the one binary package's.
file(READ ${CMAKE_SOURCE_DIR}/debian/control control)
string(REPLACE ";" "\\;" control "${control}")
string(ASCII 12 break)
string(REGEX REPLACE "\n\n+" "\n${break}" control "${control}")
string(REGEX REPLACE "\n$" "" control "${control}")
string(REPLACE "${break}" ";" paragraphs "${control}")
list(LENGTH paragraphs count)
if(NOT count EQUAL 2)
  message(FATAL_ERROR "debian/control: ${count} paragraphs, where a source and one binary "
                      "package's are expected")
endif()
list(GET paragraphs 0 source)
list(GET paragraphs 1 binary)
string(REPLACE "\n" ";" source "${source}")
string(REPLACE "\n" ";" binary "${binary}")

debian_field("${binary}" Package DEBIAN_PACKAGE)
debian_field("${source}" Maintainer DEBIAN_MAINTAINER)
foreach(field IN ITEMS Section Priority)
  string(TOUPPER ${field} upper)
  debian_field("${binary}" ${field} DEBIAN_${upper})
  if(DEBIAN_${upper} STREQUAL "")
    debian_field("${source}" ${field} DEBIAN_${upper})
  endif()
endforeach()
debian_field("${binary}" Description description)
string(FIND "${description}" "\n" end)
string(SUBSTRING "${description}" 0 ${end} DEBIAN_SUMMARY)
set(DEBIAN_DESCRIPTION "")
if(end GREATER -1)
  math(EXPR end "${end} + 1")
  string(SUBSTRING "${description}" ${end} -1 DEBIAN_DESCRIPTION)
endif()
string(REGEX REPLACE "(^|\n)\\.(\n|$)" "\\1\\2" DEBIAN_DESCRIPTION "${DEBIAN_DESCRIPTION}")
foreach(fact IN ITEMS PACKAGE MAINTAINER SECTION PRIORITY SUMMARY DESCRIPTION)
  if(DEBIAN_${fact} STREQUAL "")
    message(FATAL_ERROR "debian/control gives the package no ${fact}")
  endif()
endforeach()

# The changelog's newest entry: "simple-demo (VERSION) DISTRIBUTION; urgency=...".
file(STRINGS ${CMAKE_SOURCE_DIR}/debian/changelog newest LIMIT_COUNT 1)
if(NOT newest MATCHES "^${DEBIAN_PACKAGE} \\(([^)]+)\\) ")
  message(FATAL_ERROR "debian/changelog: its first line is no entry for ${DEBIAN_PACKAGE}")
endif()
set(DEBIAN_VERSION ${CMAKE_MATCH_1})
if(NOT DEBIAN_VERSION STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "debian/changelog's newest entry is for version ${DEBIAN_VERSION}, the "
                      "project's is ${PROJECT_VERSION}")
endif()
