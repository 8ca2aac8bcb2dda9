# Run after each link of the browser build: Emscripten 3.1.6's file packager writes a random
# package_uuid into simple-demo.js with the data file it packs (it is only read with
# --use-preload-cache, which this build does not use). It becomes a UUID made from the data
# file's SHA-256, so the same texture always gives the same script. Later packagers (3.1.69)
# write no package_uuid without --use-preload-cache, and leave nothing to replace.
#   cmake -Djs=simple-demo.js -Ddata=simple-demo.data -P web-package-id.cmake
file(READ "${js}" script)
set(uuid_pattern "[0-9a-f]+-[0-9a-f]+-[0-9a-f]+-[0-9a-f]+-[0-9a-f]+")
string(REGEX MATCHALL "\"package_uuid\":\"${uuid_pattern}\"" found "${script}")
list(LENGTH found count)
if(count EQUAL 0 AND NOT script MATCHES "package_uuid")
  return()
endif()
if(NOT count EQUAL 1)
  message(FATAL_ERROR "web-package-id: ${count} package_uuid entries in ${js}, not 1")
endif()
file(SHA256 "${data}" data_hash)
# A name-based UUID (RFC 4122, SHA-1) in the URL namespace, of the data's hash.
string(UUID package_uuid NAMESPACE 6ba7b811-9dad-11d1-80b4-00c04fd430c8 NAME "${data_hash}"
       TYPE SHA1)
string(REPLACE "${found}" "\"package_uuid\":\"${package_uuid}\"" script "${script}")
file(WRITE "${js}" "${script}")
