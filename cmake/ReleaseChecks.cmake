# The metadata and the man page stay plain files that validators and man can read in the tree,
# so the release they name is checked against the project's here.
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/${QUILLMOOR_APP_ID}.metainfo.xml release_line REGEX "<release ")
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

