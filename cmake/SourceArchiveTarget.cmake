# The release's source archive: the files that git tracks and exports, under quillmoor-VERSION/,
# owned by root, with the modes that git records and the release's time, in a fixed order, so that
# any builder makes the same bytes. Outside a git checkout (in an unpacked source archive) there is
# no list of tracked files, and no source archive to make.
find_program(GIT_PROGRAM git)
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
if(git_lists_files AND QUILLMOOR_TAR AND QUILLMOOR_GZIP)
  set(source_archive ${PROJECT_BINARY_DIR}/${PROJECT_NAME}-${PROJECT_VERSION}.tar.gz)
  add_custom_target(
    quillmoor_source_archive ALL
    COMMAND
      ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DARCHIVE=${source_archive}
      -DPREFIX=${PROJECT_NAME}-${PROJECT_VERSION} -DRELEASE_EPOCH=${QUILLMOOR_RELEASE_EPOCH}
      -DGIT=${GIT_PROGRAM} -DTAR=${QUILLMOOR_TAR} -DGZIP=${QUILLMOOR_GZIP} -P
      ${PROJECT_SOURCE_DIR}/cmake/SourceArchive.cmake
    BYPRODUCTS ${source_archive} ${source_archive}.sha256
    COMMENT "Packing the source archive ${PROJECT_NAME}-${PROJECT_VERSION}.tar.gz"
    VERBATIM)
elseif(QUILLMOOR_PACKAGE_LAYOUT AND NOT EXISTS ${PROJECT_SOURCE_DIR}/.git)
  message(STATUS "Not a git checkout: the packages leave out the source archive")
endif()

