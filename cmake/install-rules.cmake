# Where an installed viewer keeps its files. The viewer finds its texture at
# ../share/simple-demo/wood.ppm from its own folder, so the tree works under any prefix and
# after it is moved, as long as the binary and data folders keep their usual names.
include(GNUInstallDirs)
if(NOT CMAKE_INSTALL_BINDIR STREQUAL "bin" OR NOT CMAKE_INSTALL_DATADIR STREQUAL "share")
  message(WARNING "the viewer looks for its texture in ../share/simple-demo from its own folder; "
                  "with these install folders it finds it only in the working directory")
endif()

install(TARGETS simple-demo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_BINARY_DIR}/wood.ppm DESTINATION ${CMAKE_INSTALL_DATADIR}/simple-demo)

if(UNIX)
  # The man page names the project's version; the changelog's newest entry must be for it
  # (debian-control.cmake checks).
  include(${CMAKE_CURRENT_LIST_DIR}/debian-control.cmake)
  configure_file(package/simple-demo.1.in ${CMAKE_BINARY_DIR}/simple-demo.1 @ONLY)

  # The man page and the changelog are installed compressed, without a time stamp in the
  # gzip header, so that the same sources always give the same files.
  set(compressed ${CMAKE_BINARY_DIR}/compressed)
  foreach(page IN ITEMS ${CMAKE_BINARY_DIR}/simple-demo.1 ${CMAKE_SOURCE_DIR}/debian/changelog)
    cmake_path(GET page FILENAME name)
    add_custom_command(
      OUTPUT ${compressed}/${name}.gz
      COMMAND ${CMAKE_COMMAND} -E make_directory ${compressed}
      COMMAND gzip -9 -n -c ${page} > ${compressed}/${name}.gz
      DEPENDS ${page}
      COMMENT "Compressing ${name}")
  endforeach()
  add_custom_target(compressed-docs ALL
    DEPENDS ${compressed}/simple-demo.1.gz ${compressed}/changelog.gz)

  install(FILES ${compressed}/simple-demo.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES package/simple-demo.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES package/simple-demo.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  install(FILES debian/copyright ${compressed}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()
