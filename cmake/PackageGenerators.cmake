# What cpack makes from the install rules: a .deb, an .rpm and a .tar.gz on Linux, a .zip on
# Windows, an npm package of the WebAssembly module.

set(CPACK_PACKAGE_NAME quillmoor)
set(CPACK_PACKAGE_VENDOR "The Quillmoor developers")
set(CPACK_PACKAGE_CONTACT "${QUILLMOOR_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
# Lines under 80 columns, paragraphs parted by an empty line; the DEB generator writes those as
# Debian's lines of one dot.
set(CPACK_PACKAGE_DESCRIPTION_FILE ${PROJECT_SOURCE_DIR}/packaging/description.txt)
set(CPACK_STRIP_FILES ON)
if(QUILLMOOR_STATIC_PROGRAM)
  # Named by the target's triple, as other static Linux programs are published.
  set(CPACK_SYSTEM_NAME ${QUILLMOOR_ZIG_TARGET})
elseif(NOT WIN32)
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
elseif(CMAKE_SYSTEM_NAME STREQUAL "WASI")
  # npm packs the staged tree itself (NpmPackage.cmake), as every npm package is packed.
  find_program(QUILLMOOR_NPM npm)
  set(CPACK_GENERATOR External)
  set(CPACK_EXTERNAL_ENABLE_STAGING ON)
  set(CPACK_EXTERNAL_PACKAGE_SCRIPT ${PROJECT_SOURCE_DIR}/cmake/NpmPackage.cmake)
  set(CPACK_QUILLMOOR_NPM ${QUILLMOOR_NPM})
elseif(QUILLMOOR_STATIC_PROGRAM)
  set(CPACK_GENERATOR TGZ)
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
# The menu entry's launcher starts the program under luit. Debian 12's x11-utils still ships the
# command, and its luit package Breaks that x11-utils, which Chromium needs: either gives it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "luit | x11-utils (<< 7.7+6)")

set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
set(CPACK_RPM_PACKAGE_LICENSE MIT)
set(CPACK_RPM_PACKAGE_GROUP "Amusements/Games")
# Whichever package gives the command: the distributions package it differently.
set(CPACK_RPM_PACKAGE_REQUIRES /usr/bin/luit)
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
# The release's source archive is made by the quillmoor_source_archive target
# (SourceArchiveTarget.cmake).
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build/" "/out/")
# What .gitattributes keeps out of the release's source archive (export-ignore) stays out of it too.
if(git_lists_files)
  execute_process(
    COMMAND ${GIT_PROGRAM} -C ${PROJECT_SOURCE_DIR} ls-files -- ":(attr:export-ignore)"
    OUTPUT_VARIABLE not_exported OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  string(REPLACE "\n" ";" not_exported "${not_exported}")
  foreach(path ${not_exported})
    # Each character that a regular expression reads apart, escaped once for the expression and
    # once for the configuration file that CPack reads it from.
    string(REGEX REPLACE "([][.+*?^$(){}|\\])" "\\\\\\\\\\1" path "${path}")
    list(APPEND CPACK_SOURCE_IGNORE_FILES "/${path}$")
  endforeach()
endif()

# The archives are packed again by PackageOwnership.cmake with the tools that the build found.
set(CPACK_QUILLMOOR_TAR ${QUILLMOOR_TAR})
set(CPACK_QUILLMOOR_GZIP ${QUILLMOOR_GZIP})

configure_file(${PROJECT_SOURCE_DIR}/cmake/CPackProjectConfig.cmake.in
               ${PROJECT_BINARY_DIR}/CPackProjectConfig.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/CPackProjectConfig.cmake)
include(CPack)
