# Install rules and the packages: a .deb, an .rpm and a .tar.gz on Linux, a .zip on Windows.

option(QUILLMOOR_PACKAGE_LAYOUT
       "Install as the Linux packages lay it out: the program in games/, the man page compressed"
       OFF)

# Directories made while installing or staging get the same modes whatever the builder's umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ
    OWNER_WRITE
    OWNER_EXECUTE
    GROUP_READ
    GROUP_EXECUTE
    WORLD_READ
    WORLD_EXECUTE)

set(QUILLMOOR_APP_ID org.quillmoor.quillmoor)
set(QUILLMOOR_CONTACT "Quillmoor developers <dev@quillmoor.invalid>")
set(packaging ${PROJECT_SOURCE_DIR}/packaging)
set(generated ${PROJECT_BINARY_DIR}/packaging)

# A release date as the changelogs write it, and as seconds since 1970 for every timestamp in the
# packages and the source archive (days from the civil date, after Howard Hinnant). Sets
# PREFIX_EPOCH, PREFIX_RFC2822 and PREFIX_RPM.
function(quillmoor_release_date date prefix)
  if(NOT date MATCHES "^([0-9]+)-([0-9]+)-([0-9]+)$")
    message(FATAL_ERROR "not a date of the form YYYY-MM-DD: ${date}")
  endif()
  set(year ${CMAKE_MATCH_1})
  set(day_text ${CMAKE_MATCH_3})
  math(EXPR month "${CMAKE_MATCH_2}")
  math(EXPR day "${CMAKE_MATCH_3}")
  if(month LESS_EQUAL 2)
    math(EXPR era_year "${year} - 1")
    math(EXPR shifted_month "${month} + 9")
  else()
    set(era_year ${year})
    math(EXPR shifted_month "${month} - 3")
  endif()
  math(EXPR era "${era_year} / 400")
  math(EXPR year_of_era "${era_year} - ${era} * 400")
  math(EXPR day_of_year "(153 * ${shifted_month} + 2) / 5 + ${day} - 1")
  math(EXPR days "${era} * 146097 + ${year_of_era} * 365 + ${year_of_era} / 4 \
                  - ${year_of_era} / 100 + ${day_of_year} - 719468")
  math(EXPR epoch "${days} * 86400")
  math(EXPR weekday "(${days} + 4) % 7")
  set(weekday_names Sun Mon Tue Wed Thu Fri Sat)
  set(month_names Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  list(GET weekday_names ${weekday} weekday_name)
  math(EXPR month_index "${month} - 1")
  list(GET month_names ${month_index} month_name)
  set(${prefix}_EPOCH ${epoch} PARENT_SCOPE)
  set(${prefix}_RFC2822 "${weekday_name}, ${day_text} ${month_name} ${year} 00:00:00 +0000"
      PARENT_SCOPE)
  set(${prefix}_RPM "${weekday_name} ${month_name} ${day_text} ${year}" PARENT_SCOPE)
endfunction()
quillmoor_release_date(${QUILLMOOR_RELEASE_DATE} QUILLMOOR_RELEASE)
include(${CMAKE_CURRENT_LIST_DIR}/News.cmake)

# The metadata and the man page stay plain files that validators and man can read in the tree,
# so the release they name is checked against the project's here.
file(STRINGS ${packaging}/${QUILLMOOR_APP_ID}.metainfo.xml release_line REGEX "<release ")
if(NOT release_line MATCHES "version=\"${PROJECT_VERSION}\" date=\"${QUILLMOOR_RELEASE_DATE}\"")
  message(FATAL_ERROR "${QUILLMOOR_APP_ID}.metainfo.xml names another release than "
                      "${PROJECT_VERSION} of ${QUILLMOOR_RELEASE_DATE}: ${release_line}")
endif()
file(STRINGS ${PROJECT_SOURCE_DIR}/doc/quillmoor.6 title_line REGEX "^\\.TH ")
if(NOT title_line STREQUAL
   ".TH QUILLMOOR 6 ${QUILLMOOR_RELEASE_DATE} \"quillmoor ${PROJECT_VERSION}\" \"Games Manual\"")
  message(FATAL_ERROR "doc/quillmoor.6 names another release than "
                      "${PROJECT_VERSION} of ${QUILLMOOR_RELEASE_DATE}: ${title_line}")
endif()

if(WIN32)
  # Unpacked from the zip, the program, its README and the licence sit side by side, as plain
  # text with CR LF line breaks, which Notepad shows as they are.
  install(TARGETS quillmoor RUNTIME DESTINATION . COMPONENT program)
  configure_file(${packaging}/README-windows.txt.in ${generated}/README.txt @ONLY
                 NEWLINE_STYLE CRLF)
  configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${generated}/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${generated}/README.txt ${generated}/LICENSE.txt DESTINATION . COMPONENT program)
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
  configure_file(${packaging}/quillmoor-menu.in ${generated}/quillmoor-menu @ONLY)
  install(PROGRAMS ${generated}/quillmoor-menu DESTINATION ${launcher_dir} COMPONENT program)

  configure_file(${packaging}/${QUILLMOOR_APP_ID}.desktop.in
                 ${generated}/${QUILLMOOR_APP_ID}.desktop @ONLY)
  install(FILES ${generated}/${QUILLMOOR_APP_ID}.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT program)
  install(FILES ${packaging}/${QUILLMOOR_APP_ID}.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT program)
  install(
    FILES ${packaging}/quillmoor.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
    RENAME ${QUILLMOOR_APP_ID}.svg
    COMPONENT program)
  install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT program)

  if(QUILLMOOR_PACKAGE_LAYOUT)
    # gzip -n leaves the name and the time out of the header, so that the bytes depend on the
    # text alone.
    find_program(GZIP_PROGRAM gzip REQUIRED)
    foreach(text IN ITEMS doc/quillmoor.6 ${generated}/changelog)
      cmake_path(ABSOLUTE_PATH text BASE_DIRECTORY ${PROJECT_SOURCE_DIR})
      cmake_path(GET text FILENAME name)
      add_custom_command(
        OUTPUT ${generated}/${name}.gz
        COMMAND ${GZIP_PROGRAM} -9n --stdout ${text} > ${generated}/${name}.gz
        DEPENDS ${text}
        VERBATIM)
    endforeach()
    add_custom_target(quillmoor_compressed_docs ALL DEPENDS ${generated}/quillmoor.6.gz
                                                            ${generated}/changelog.gz)
    install(FILES ${generated}/quillmoor.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6
            COMPONENT program)
    # Debian's own forms of the licence and the changelog, and its lintian overrides, go into the
    # .deb only; the other packages carry LICENSE itself.
    install(FILES ${packaging}/copyright ${generated}/changelog.gz
            DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT debian)
    install(
      FILES ${packaging}/lintian-overrides
      DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
      RENAME quillmoor
      COMPONENT debian)
    install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT licence)
  else()
    install(FILES doc/quillmoor.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6 COMPONENT program)
    install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT program)
  endif()
endif()

set(CPACK_PACKAGE_NAME quillmoor)
set(CPACK_PACKAGE_VENDOR "The Quillmoor developers")
set(CPACK_PACKAGE_CONTACT "${QUILLMOOR_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
# Lines under 80 columns, paragraphs parted by an empty line; the DEB generator writes those as
# Debian's lines of one dot.
set(CPACK_PACKAGE_DESCRIPTION_FILE ${packaging}/description.txt)
set(CPACK_STRIP_FILES ON)
if(NOT WIN32)
  # The binary archive is named after the architecture it runs on.
  set(CPACK_SYSTEM_NAME ${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR})
elseif(QUILLMOOR_WINDOWS_RUNTIME STREQUAL "ucrt")
  # CPack's own name, win64 or win32, and the C runtime, which tells this zip from the msvcrt one.
  math(EXPR pointer_bits "${CMAKE_SIZEOF_VOID_P} * 8")
  set(CPACK_SYSTEM_NAME win${pointer_bits}-ucrt)
endif()
set(CPACK_PACKAGE_CHECKSUM SHA256)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
else()
  set(CPACK_GENERATOR DEB TGZ)
  # CPack's RPM generator drives rpmbuild (Debian's rpm package).
  find_program(RPMBUILD_PROGRAM rpmbuild)
  if(RPMBUILD_PROGRAM)
    list(APPEND CPACK_GENERATOR RPM)
  else()
    message(STATUS "rpmbuild not found: the packages leave out the .rpm")
  endif()
endif()

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The menu entry's launcher starts the program under luit.
set(CPACK_DEBIAN_PACKAGE_DEPENDS luit)

set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
set(CPACK_RPM_PACKAGE_LICENSE MIT)
set(CPACK_RPM_PACKAGE_GROUP "Amusements/Games")
set(CPACK_RPM_PACKAGE_REQUIRES luit)
set(CPACK_RPM_CHANGELOG_FILE ${QUILLMOOR_RPM_CHANGELOG})
# The filesystem package owns these; the package only adds files to them. CI checks that the
# .rpm owns no directory but its own.
set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION
    /usr/games
    /usr/libexec
    /usr/share/applications
    /usr/share/icons
    /usr/share/icons/hicolor
    /usr/share/icons/hicolor/scalable
    /usr/share/icons/hicolor/scalable/apps
    /usr/share/man
    /usr/share/man/man6
    /usr/share/metainfo)
set(CPACK_RPM_USER_FILELIST "%license /usr/share/doc/quillmoor/LICENSE")
# The build time and host in the header come from the commit, not from the build machine.
set(CPACK_RPM_SPEC_MORE_DEFINE
    "%define packager ${QUILLMOOR_CONTACT}
%define _buildhost reproducible
%define _build_id_links none
%define use_source_date_epoch_as_buildtime 1
%define clamp_mtime_to_source_date_epoch 1")

set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/PackageOwnership.cmake)

# A source package made with cpack --config CPackSourceConfig.cmake holds the source tree alone.
# The release's source archive is made by the quillmoor_source_archive target below.
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build/" "/out/")

# The release's source archive: the files that git tracks, under quillmoor-VERSION/, owned by
# root, with the modes that git records and the release's time, in a fixed order, so that any
# builder makes the same bytes. Outside a git checkout (in an unpacked source archive) there is
# no list of tracked files, and no source archive to make.
find_program(GIT_PROGRAM git)
find_program(TAR_PROGRAM NAMES tar gtar)
find_program(GZIP_PROGRAM gzip)
# git refuses to read a checkout that another user owns (as in a CI container whose checkout and
# builder differ) until the builder marks it safe; the builder's git settings are theirs to change,
# so the packages are then built without the source archive, and the reason is shown.
set(git_lists_files FALSE)
if(QUILLMOOR_PACKAGE_LAYOUT AND NOT WIN32 AND EXISTS ${PROJECT_SOURCE_DIR}/.git AND GIT_PROGRAM)
  execute_process(
    COMMAND ${GIT_PROGRAM} -C ${PROJECT_SOURCE_DIR} ls-files --error-unmatch CMakeLists.txt
    OUTPUT_QUIET
    ERROR_VARIABLE git_error
    RESULT_VARIABLE git_failed)
  if(git_failed)
    string(REGEX REPLACE "\n.*" "" git_error "${git_error}")
    message(WARNING "git cannot list the files of this checkout (${git_error}), so the packages "
                    "leave out the source archive. If the checkout is yours to trust, run: git "
                    "config --global --add safe.directory ${PROJECT_SOURCE_DIR}")
  else()
    set(git_lists_files TRUE)
  endif()
endif()
if(git_lists_files AND TAR_PROGRAM AND GZIP_PROGRAM)
  set(source_archive ${PROJECT_BINARY_DIR}/${PROJECT_NAME}-${PROJECT_VERSION}.tar.gz)
  add_custom_target(
    quillmoor_source_archive ALL
    COMMAND
      ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DARCHIVE=${source_archive}
      -DPREFIX=${PROJECT_NAME}-${PROJECT_VERSION} -DRELEASE_EPOCH=${QUILLMOOR_RELEASE_EPOCH}
      -DGIT=${GIT_PROGRAM} -DTAR=${TAR_PROGRAM} -DGZIP=${GZIP_PROGRAM} -P
      ${PROJECT_SOURCE_DIR}/cmake/SourceArchive.cmake
    BYPRODUCTS ${source_archive} ${source_archive}.sha256
    COMMENT "Packing the source archive ${PROJECT_NAME}-${PROJECT_VERSION}.tar.gz"
    VERBATIM)
elseif(QUILLMOOR_PACKAGE_LAYOUT AND NOT EXISTS ${PROJECT_SOURCE_DIR}/.git)
  message(STATUS "Not a git checkout: the packages leave out the source archive")
endif()

configure_file(${PROJECT_SOURCE_DIR}/cmake/CPackProjectConfig.cmake.in
               ${PROJECT_BINARY_DIR}/CPackProjectConfig.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/CPackProjectConfig.cmake)
include(CPack)
