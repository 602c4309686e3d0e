# Cross-compiles for 64-bit Windows with Debian's mingw-w64 (g++-mingw-w64-x86-64), against the
# older C runtime, msvcrt.dll, which every Windows since XP carries.
set(QUILLMOOR_MINGW_TRIPLE x86_64-w64-mingw32)
set(QUILLMOOR_MINGW_SUFFIX -posix)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
