# Shared by the toolchain files for 64-bit Windows: cross-compiles with Debian's mingw-w64 and runs
# what it builds under wine. The including file sets QUILLMOOR_MINGW_TRIPLE, the compilers' prefix,
# and QUILLMOOR_MINGW_SUFFIX, the suffix that names the compilers of the POSIX thread model (empty
# where it is the only one). The POSIX thread model gives the standard library the std::mutex that
# GoogleTest needs; the program itself uses no threads and so needs no threads library.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER ${QUILLMOOR_MINGW_TRIPLE}-gcc${QUILLMOOR_MINGW_SUFFIX})
set(CMAKE_CXX_COMPILER ${QUILLMOOR_MINGW_TRIPLE}-g++${QUILLMOOR_MINGW_SUFFIX})
set(CMAKE_RC_COMPILER ${QUILLMOOR_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${QUILLMOOR_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Lets CMake and CTest run what it builds for Windows when wine is at hand, through one wine
# prefix kept in the build tree.
find_program(WINE_PROGRAM NAMES wine)
if(WINE_PROGRAM)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh
                                    ${CMAKE_BINARY_DIR}/wine-prefix)
endif()
