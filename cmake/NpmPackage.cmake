# Run by cpack's External generator (CPACK_EXTERNAL_PACKAGE_SCRIPT) on the staged install tree of
# the WebAssembly build: npm packs it into quillmoor-VERSION.tgz, which cpack then copies out with
# its .sha256. npm gives every entry the same time and modes, so the bytes depend on the files alone.
if(NOT CPACK_QUILLMOOR_NPM)
  message(FATAL_ERROR "The npm package is packed by npm, which is not installed")
endif()
file(GLOB_RECURSE manifest LIST_DIRECTORIES false "${CPACK_TEMPORARY_DIRECTORY}/package.json")
list(LENGTH manifest found)
if(NOT found EQUAL 1)
  message(FATAL_ERROR "The staged tree holds ${found} package.json: ${manifest}")
endif()
cmake_path(GET manifest PARENT_PATH staged)
execute_process(
  COMMAND ${CPACK_QUILLMOOR_NPM} pack --silent --pack-destination ${CPACK_TOPLEVEL_DIRECTORY}
  WORKING_DIRECTORY ${staged}
  OUTPUT_VARIABLE packed
  OUTPUT_STRIP_TRAILING_WHITESPACE
  RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "npm pack failed in ${staged}")
endif()
set(CPACK_EXTERNAL_BUILT_PACKAGES ${CPACK_TOPLEVEL_DIRECTORY}/${packed})
