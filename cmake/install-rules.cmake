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
  # The man page and the changelog are installed compressed, without a time stamp in the
  # gzip header, so that the same sources always give the same files.
  set(compressed ${CMAKE_BINARY_DIR}/compressed)
  foreach(page IN ITEMS simple-demo.1 changelog)
    add_custom_command(
      OUTPUT ${compressed}/${page}.gz
      COMMAND ${CMAKE_COMMAND} -E make_directory ${compressed}
      COMMAND gzip -9 -n -c ${CMAKE_SOURCE_DIR}/package/${page} > ${compressed}/${page}.gz
      DEPENDS ${CMAKE_SOURCE_DIR}/package/${page}
      COMMENT "Compressing ${page}")
  endforeach()
  add_custom_target(compressed-docs ALL
    DEPENDS ${compressed}/simple-demo.1.gz ${compressed}/changelog.gz)

  install(FILES ${compressed}/simple-demo.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES package/simple-demo.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES package/simple-demo.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  install(FILES package/copyright ${compressed}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

# The installed viewer is built hardened, as Debian builds its packages: checked string and
# memory calls, and a read-only symbol table after start-up.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set(fortify "$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
  target_compile_options(viewer PRIVATE ${fortify})
  target_compile_options(simple-demo PRIVATE ${fortify})
  target_link_options(simple-demo PRIVATE -Wl,-z,relro,-z,now)
endif()
