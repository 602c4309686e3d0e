# Cross-compiles for 64-bit Windows with Debian's mingw-w64 for the Universal C Runtime
# (g++-mingw-w64-ucrt64, Debian 13 on), the C runtime of Windows 10 and later, of MSVC and of
# MSYS2's default environment.
set(QUILLMOOR_MINGW_TRIPLE x86_64-w64-mingw32ucrt)
set(QUILLMOOR_MINGW_SUFFIX "")
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
