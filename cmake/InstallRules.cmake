# Where each file installs: beside the program on Windows and in the static archive, in the FHS
# layout on Linux, and in the Linux packages' layout (games/, a compressed man page, Debian's own
# files) when asked.

if(WIN32)
  # Unpacked from the zip, the program, its README and the licence sit side by side, as plain
  # text with CR LF line breaks, which Notepad shows as they are.
  install(TARGETS quillmoor RUNTIME DESTINATION . COMPONENT program)
  # The README names the C runtime of its own zip, and the other zip's.
  if(QUILLMOOR_WINDOWS_RUNTIME STREQUAL "ucrt")
    string(CONCAT QUILLMOOR_RUNTIME_TEXT
                  "This zip (its name ends in -ucrt) is built against the Universal C\n"
                  "Runtime, which Windows 10 and 11 carry, and Windows 7 and 8.1 once their\n"
                  "Universal C Runtime update is installed. The zip without -ucrt in its\n"
                  "name is built against msvcrt.dll, which every Windows carries.")
  else()
    string(CONCAT QUILLMOOR_RUNTIME_TEXT
                  "This zip is built against msvcrt.dll, the C runtime that every Windows\n"
                  "carries (Windows 7, 8.1, 10 and 11 included). The zip whose name ends in\n"
                  "-ucrt is built against the Universal C Runtime, for Windows 10 and 11.")
  endif()
  configure_file(${PROJECT_SOURCE_DIR}/packaging/README-windows.txt.in ${PROJECT_BINARY_DIR}/packaging/README.txt @ONLY
                 NEWLINE_STYLE CRLF)
  configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_BINARY_DIR}/packaging/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${PROJECT_BINARY_DIR}/packaging/README.txt ${PROJECT_BINARY_DIR}/packaging/LICENSE.txt DESTINATION . COMPONENT program)
elseif(CMAKE_SYSTEM_NAME STREQUAL "WASI")
  # The npm package: the module, the launcher that Node runs it with in node/, what the launcher
  # shares with the page in shared/, the package's manifest, the man page, the README and the
  # licence.
  configure_file(${PROJECT_SOURCE_DIR}/packaging/package.json.in
                 ${PROJECT_BINARY_DIR}/packaging/package.json @ONLY)
  install(TARGETS quillmoor RUNTIME DESTINATION . COMPONENT program)
  install(PROGRAMS app/node/quillmoor.mjs DESTINATION node COMPONENT program)
  install(DIRECTORY app/shared DESTINATION . COMPONENT program)
  install(FILES ${PROJECT_BINARY_DIR}/packaging/package.json doc/quillmoor.6 README.md LICENSE
          DESTINATION . COMPONENT program)
elseif(QUILLMOOR_STATIC_PROGRAM)
  # The static archive: the program, its man page, the licence and a short README side by side,
  # to run where it is unpacked.
  install(TARGETS quillmoor RUNTIME DESTINATION . COMPONENT program)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/README-static.txt.in ${PROJECT_BINARY_DIR}/packaging/README.txt @ONLY)
  install(FILES doc/quillmoor.6 LICENSE ${PROJECT_BINARY_DIR}/packaging/README.txt DESTINATION . COMPONENT program)
else()
  if(QUILLMOOR_PACKAGE_LAYOUT)
    set(program_dir games)
  else()
    set(program_dir ${CMAKE_INSTALL_BINDIR})
  endif()
  install(TARGETS quillmoor RUNTIME DESTINATION ${program_dir} COMPONENT program)
  cmake_path(ABSOLUTE_PATH program_dir BASE_DIRECTORY ${CMAKE_INSTALL_PREFIX} OUTPUT_VARIABLE
             program_path)
  set(launcher_dir ${CMAKE_INSTALL_LIBEXECDIR}/quillmoor)
  cmake_path(ABSOLUTE_PATH launcher_dir BASE_DIRECTORY ${CMAKE_INSTALL_PREFIX} OUTPUT_VARIABLE
             launcher_path)
  set(QUILLMOOR_INSTALLED_LAUNCHER ${launcher_path}/quillmoor-menu)
  cmake_path(RELATIVE_PATH program_path BASE_DIRECTORY ${launcher_path} OUTPUT_VARIABLE
             QUILLMOOR_LAUNCHER_TO_PROGRAM)

  # The menu entry starts the program through a launcher that shows the accented letter.
  configure_file(${PROJECT_SOURCE_DIR}/packaging/quillmoor-menu.in ${PROJECT_BINARY_DIR}/packaging/quillmoor-menu @ONLY)
  install(PROGRAMS ${PROJECT_BINARY_DIR}/packaging/quillmoor-menu DESTINATION ${launcher_dir} COMPONENT program)

  configure_file(${PROJECT_SOURCE_DIR}/packaging/${QUILLMOOR_APP_ID}.desktop.in
                 ${PROJECT_BINARY_DIR}/packaging/${QUILLMOOR_APP_ID}.desktop @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/packaging/${QUILLMOOR_APP_ID}.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT program)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/${QUILLMOOR_APP_ID}.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT program)
  install(
    FILES ${PROJECT_SOURCE_DIR}/packaging/quillmoor.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
    RENAME ${QUILLMOOR_APP_ID}.svg
    COMPONENT program)
  install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT program)

  if(QUILLMOOR_PACKAGE_LAYOUT)
    # gzip -n leaves the name and the time out of the header, so that the bytes depend on the
    # text alone.
    if(NOT QUILLMOOR_GZIP)
      message(FATAL_ERROR "The package layout compresses its man page and changelog with gzip, "
                          "which is not installed")
    endif()
    foreach(text IN ITEMS doc/quillmoor.6 ${PROJECT_BINARY_DIR}/packaging/changelog)
      cmake_path(ABSOLUTE_PATH text BASE_DIRECTORY ${PROJECT_SOURCE_DIR})
      cmake_path(GET text FILENAME name)
      add_custom_command(
        OUTPUT ${PROJECT_BINARY_DIR}/packaging/${name}.gz
        COMMAND ${QUILLMOOR_GZIP} -9n --stdout ${text} > ${PROJECT_BINARY_DIR}/packaging/${name}.gz
        DEPENDS ${text}
        VERBATIM)
    endforeach()
    add_custom_target(quillmoor_compressed_docs ALL DEPENDS ${PROJECT_BINARY_DIR}/packaging/quillmoor.6.gz
                                                            ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
    install(FILES ${PROJECT_BINARY_DIR}/packaging/quillmoor.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6
            COMPONENT program)
    # Debian's own forms of the licence and the changelog, and its lintian overrides, go into the
    # .deb only; the other packages carry LICENSE itself.
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${PROJECT_BINARY_DIR}/packaging/changelog.gz
            DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT debian)
    install(
      FILES ${PROJECT_SOURCE_DIR}/packaging/lintian-overrides
      DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
      RENAME quillmoor
      COMPONENT debian)
    install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT licence)
  else()
    install(FILES doc/quillmoor.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6 COMPONENT program)
    install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT program)
  endif()
endif()

